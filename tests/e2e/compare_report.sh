# quorvane compare and report through the real program: the verdicts of three pairs of files (the same
# runs twice, every precise value scaled by 0.8, and by 1.25), --fail-on-slower's status, and a table
# of bad inputs, each one line on stderr with its status and no page left behind.
source "$(dirname "$0")/batch_common.bash" "$@"

one_line() {
  [ "$(wc -l <"$WORK/err")" = 1 ] || fail "not one line on stderr for $1: $(cat "$WORK/err")"
  grep -q -- "$2" "$WORK/err" || fail "$1: no '$2' in: $(cat "$WORK/err")"
}

# A steady file by hand: 8 runs of every score within 1 % of each other, and copies scaled.
python3 - "$WORK" <<'PY'
import json, sys
work = sys.argv[1]
keys = ["display", "float", "integer", "flicker", "3d", "mem_cpu", "real_float"]
def doc(scale):
    scores = {}
    for n, key in enumerate(keys):
        values = [(1000 + 100 * n) * (1 + (i % 4 - 1.5) / 300) * scale for i in range(8)]
        scores[key] = {"unit": "fps", "values": values, "median": sorted(values)[4],
                       "precise": {"values": values, "median": sorted(values)[4]}}
    return {"schema": "quorvane-results/2", "version": "2.0.0", "runs": 8, "warmup": 0, "scores": scores,
            "context": {"front_end": "native", "program": {"build_type": "Release"},
                        "host": {"cpu_model": "CPU %s" % scale}, "display_profile": "portrait565", "clock": "real"}}
for name, scale in (("base", 1), ("slow", 0.8), ("fast", 1.25)):
    json.dump(doc(scale), open("%s/%s.json" % (work, name), "w"))
few = doc(1)
for s in few["scores"].values(): s["precise"]["values"] = s["precise"]["values"][:3]
json.dump(few, open(work + "/few.json", "w"))
PY

expect_status 0 "$QUORVANE" compare "$WORK/base.json" "$WORK/base.json"
[ "$(grep -c 'no significant change' "$WORK/out")" = 7 ] || fail "the same runs twice: $(cat "$WORK/out")"
expect_status 0 "$QUORVANE" compare "$WORK/base.json" "$WORK/slow.json"
[ "$(grep -Ec '^  .* 0\.800 \[.*\]  slower \(p' "$WORK/out")" = 7 ] || fail "scaled by 0.8: $(cat "$WORK/out")"
grep -q '^The contexts differ: CPU (A: CPU 1; B: CPU 0.8)$' "$WORK/out" || fail "the CPUs are not named: $(cat "$WORK/out")"
expect_status 3 "$QUORVANE" compare --fail-on-slower "$WORK/base.json" "$WORK/slow.json"
expect_status 0 "$QUORVANE" compare --fail-on-slower "$WORK/base.json" "$WORK/fast.json"
[ "$(grep -Ec '^  .* 1\.250 \[.*\]  faster \(p' "$WORK/out")" = 7 ] || fail "scaled by 1.25: $(cat "$WORK/out")"
# A noise threshold above the change turns the verdict into noise.
expect_status 0 "$QUORVANE" compare --noise 30 --fail-on-slower "$WORK/base.json" "$WORK/slow.json"
[ "$(grep -c 'no change within noise' "$WORK/out")" = 7 ] || fail "--noise 30: $(cat "$WORK/out")"
expect_status 0 "$QUORVANE" compare "$WORK/few.json" "$WORK/few.json"
grep -q 'not enough runs (3 and 3; the U test needs 4 on each side)' "$WORK/out" || fail "too few runs: $(cat "$WORK/out")"
# A version-1 file without a schema still reads, and a profile of its own is named, not refused.
expect_status 0 "$QUORVANE" compare "$SOURCE_DIR/tests/frontend/fixtures/results-v1.json" "$WORK/base.json"
grep -q 'A records no context (an older file)' "$WORK/out" || fail "the v1 file: $(cat "$WORK/out")"
# The page holds the verdicts; -o - writes it to standard output.
expect_status 0 "$QUORVANE" report "$WORK/base.json" "$WORK/slow.json" -o "$WORK/page.html"
grep -q '<td class=slower>slower' "$WORK/out" "$WORK/page.html" || fail "the page has no verdict"
expect_status 0 "$QUORVANE" report "$WORK/base.json" -o -
grep -q '^<!DOCTYPE html>' "$WORK/out" || fail "-o - wrote no page to standard output"

# Bad inputs: status | message | files...
printf 'not json' >"$WORK/text.json"
echo '{"schema": "other-tool/1", "scores": {"integer": {"median": 100}}}' >"$WORK/other.json"
echo '{}' >"$WORK/empty.json"
sed 's/"values": \[/"values": [-5, /' "$WORK/base.json" >"$WORK/negative.json"
sed 's/"values": \[/"values": ["NaN", /' "$WORK/base.json" >"$WORK/nan.json"
head -c 5000000 /dev/zero | tr '\0' ' ' >"$WORK/huge.json"
bad=(
  "1|No such file or directory|$WORK/none.json"
  "2|is a folder, not a file|$WORK"
  "2|parse error|$WORK/text.json"
  "2|not a Quorvane results file (its schema is other-tool/1)|$WORK/other.json"
  "2|it holds no results|$WORK/empty.json"
  "2|scores.display.values\[0\] is -5, not a positive number|$WORK/negative.json"
  "2|scores.display.values\[0\] is \"NaN\", not a positive number|$WORK/nan.json"
  "2|is larger than 4 MiB|$WORK/huge.json"
)
for row in "${bad[@]}"; do
  IFS='|' read -r want message file <<<"$row"
  expect_status "$want" "$QUORVANE" compare "$WORK/base.json" "$file"
  one_line "compare $file" "$message"
  rm -f "$WORK/bad.html"
  expect_status "$want" "$QUORVANE" report "$WORK/base.json" "$file" -o "$WORK/bad.html"
  one_line "report $file" "$message"
  [ ! -e "$WORK/bad.html" ] || fail "report $file left a page"
  [ -z "$(ls "$WORK" | grep '\.tmp-')" ] || fail "report $file left a temporary file"
done
# Bad usage: one line and 2.
for args in "compare $WORK/base.json" "compare a b c" "report $WORK/base.json" "compare --noise 99 a b" \
            "report $WORK/base.json -o $WORK/base.json" "bench --fail-on-slower integer" "compare - $WORK/base.json"; do
  expect_status 2 "$QUORVANE" $args
  one_line "$args" "quorvane: "
done
# A page that cannot be written is 1, with nothing left behind.
expect_status 1 "$QUORVANE" report "$WORK/base.json" -o "$WORK/no/such/folder/page.html"
one_line "an unwritable page" "page.html"
[ "$failures" = 0 ]
