# `quorvane bench`: seven summary lines with real scores, JSON and CSV beside them, nothing left over.
source "$(dirname "$0")/batch_common.bash" "$@"

expect_status 0 "$QUORVANE" bench --device-root "$ROOT" --progress never --json "$WORK/r.json" --csv "$WORK/r.csv"
patterns=(
  '^Results on portrait565 \(1 run\)$'
  '^Score \(summary screen\) +Precise \(wall clock\)( +CPU time)?$'
  '^Integer test: >?[0-9]+\.[0-9]{2} fps'"$PRECISE"'$'
  '^Float test: >?[0-9]+\.[0-9]{3} fps'"$PRECISE"'$'
  '^Display test: >?[0-9]+\.[0-9]{2} fps'"$PRECISE"'$'
  '^Flicker: >?[0-9]+\.[0-9]{2} fps No Flick'"$PRECISE"'$'
  '^3D test: >?[0-9]+\.[0-9] fps'"$PRECISE"'$'
  '^Mem\. and CPU score: >?[0-9]+\.[0-9]'"$PRECISE"'$'
  '^Real Float test: >?[0-9]+\.[0-9]'"$PRECISE"'$'
)
[ "$(wc -l <"$WORK/out")" = 9 ] || fail "the table is not nine lines: $(cat "$WORK/out")"
for i in "${!patterns[@]}"; do
  line=$(sed -n "$((i + 1))p" "$WORK/out")
  [[ $line =~ ${patterns[$i]} ]] || fail "line $((i + 1)) '$line' does not match ${patterns[$i]}"
done
for key in display float integer flicker 3d mem_cpu real_float; do
  grep -q "\"$key\": \"" "$WORK/r.json" || fail "r.json has no results.$key"
done
[ "$(json_eval "$WORK/r.json" 'd["device"]["name"]')" = portrait565 ] || fail "r.json does not name the profile"
# The document names its kind and version, and the machine, build and front end that made it.
[ "$(json_eval "$WORK/r.json" '" ".join([d["schema"], d["context"]["front_end"], d["context"]["clock"],
                                        d["context"]["display_profile"]])')" = "quorvane-results/2 native real portrait565" ] ||
  fail "r.json's schema or context: $(json_eval "$WORK/r.json" 'd.get("schema"), d.get("context")')"
[ "$(json_eval "$WORK/r.json" 'd["context"]["program"]["version"] == d["version"] and d["context"]["host"]["os"] != ""')" = True ] ||
  fail "r.json's context does not name the program or the OS"
# Every score has a finite, positive precise value beside its tick-based one.
[ "$(json_eval "$WORK/r.json" 'all(len(s["precise"]["values"]) == 1 and s["precise"]["min"] > 0 and len(s["values"]) == 1
                                   for s in d["scores"].values())')" = True ] || fail "a score has no precise value"
# Each test ran alone, after the previous one had finished: its own timed stretches, in order.
for stretches in 'display 1' 'float 2' 'integer 1' 'flicker 1' '3d 2' 'summary 0'; do
  set -- $stretches
  got=$(json_eval "$WORK/r.json" "len(d['timings']['$1'][0])")
  [ "$got" = "$2" ] || fail "$1 should have $2 timed stretches, not $got"
done
[ "$(wc -l <"$WORK/r.csv")" = 8 ] || fail "r.csv is not a header and seven rows"
[ -z "$(find "$WORK" -name '*.tmp-*')" ] || fail "temporary files were left behind"

# JSON alone on stdout; the table moves to stderr. The Flicker question answered Yes.
expect_status 0 "$QUORVANE" bench --device-root "$ROOT" --json - flicker
head -c1 "$WORK/out" | grep -q '{' || fail "--json - did not put the JSON alone on stdout"
grep -q '^Flicker: ' "$WORK/err" || fail "--json - did not move the table to stderr"
expect_status 0 "$QUORVANE" bench --device-root "$ROOT" --flicker-answer yes flicker
grep -Eq '^Flicker: >?[0-9.]+ fps Flickers'"$PRECISE"'$' "$WORK/out" || fail "--flicker-answer yes: $(grep Flicker "$WORK/out")"

# Several runs: statistics after the exact text, a baseline comparison, another profile.
expect_status 0 "$QUORVANE" bench --device-root "$ROOT" -r 2 -w 1 --baseline "$WORK/r.json" --device rotated565 integer
grep -Eq '^Results on rotated565 \(2 runs after 1 warm-up\)$' "$WORK/out" || fail "no rotated565 header: $(head -1 "$WORK/out")"
grep -Eq '^Integer test: >?[0-9.]+ fps +[0-9.]+ fps ± +[0-9.]+ %  \[ *[0-9.]+ … +[0-9.]+\]( +[0-9.]+ fps)?$' "$WORK/out" ||
  fail "no statistics: $(grep Integer "$WORK/out")"
grep -q '^Compared with .*r.json (portrait565), precise medians:$' "$WORK/out" || fail "no baseline heading"
grep -Eq '^  Integer test: [0-9.]+ x baseline \([0-9.]+ -> [0-9.]+ fps\)$' "$WORK/out" || fail "no baseline ratio"
# A file written before precise scores existed: compared by its tick values, said once.
expect_status 0 "$QUORVANE" bench --device-root "$ROOT" --baseline "$SOURCE_DIR/tests/frontend/fixtures/results-before-precise.json" integer
grep -q '^  The baseline has no precise scores (an older file): comparing tick-based medians.$' "$WORK/out" ||
  fail "the older baseline is not named as such: $(cat "$WORK/out")"
grep -Eq '^  Integer test: [0-9.]+ x baseline \(1112\.7 -> [0-9.]+ fps\)$' "$WORK/out" || fail "no ratio to the older baseline"
# Five runs or more: the interval of the median instead of the spread, and a line that says what the
# range of 5 runs covers.
expect_status 0 "$QUORVANE" bench --device-root "$ROOT" --clock virtual --runs 5 integer
grep -Eq '^Score \(summary screen, last run\) +Precise \(virtual clock\): median \[95 % interval\]' "$WORK/out" ||
  fail "no interval heading: $(head -2 "$WORK/out")"
grep -Eq '^Integer test: >?[0-9.]+ fps'"$PRECISE"'$' "$WORK/out" && grep -q '^Integer test: .* fps \[' "$WORK/out" ||
  fail "no interval: $(grep Integer "$WORK/out")"
grep -q '^With 5 runs an interval is the range: it holds the median with 93.8 % probability (6 runs: 95 %).$' \
  "$WORK/out" || fail "no coverage line: $(cat "$WORK/out")"
# A file of the first format (camelCase keys, no schema): compared by its precise medians.
expect_status 0 "$QUORVANE" bench --device-root "$ROOT" --baseline "$SOURCE_DIR/tests/frontend/fixtures/results-v1.json" integer
grep -q '^Compared with .*results-v1.json (portrait565), precise medians:$' "$WORK/out" || fail "the v1 baseline: $(cat "$WORK/out")"
grep -Eq '^  Integer test: [0-9.]+ x baseline \(2709\.7 -> [0-9.]+ fps\)$' "$WORK/out" || fail "no ratio to the v1 baseline"

finish
