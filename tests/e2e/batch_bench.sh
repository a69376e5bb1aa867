# `quorvane bench`: seven summary lines with real scores, JSON and CSV beside them, nothing left over.
source "$(dirname "$0")/batch_common.bash" "$@"

expect_status 0 "$QUORVANE" bench --device-root "$ROOT" --progress never --json "$WORK/r.json" --csv "$WORK/r.csv"
patterns=(
  '^Results on portrait565 \(1 run\)$'
  '^Integer test: >?[0-9]+\.[0-9]{2} fps$'
  '^Float test: >?[0-9]+\.[0-9]{3} fps$'
  '^Display test: >?[0-9]+\.[0-9]{2} fps$'
  '^Flicker: >?[0-9]+\.[0-9]{2} fps No Flick$'
  '^3D test: >?[0-9]+\.[0-9] fps$'
  '^Mem\. and CPU score: >?[0-9]+\.[0-9]$'
  '^Real Float test: >?[0-9]+\.[0-9]$'
)
[ "$(wc -l <"$WORK/out")" = 8 ] || fail "the table is not eight lines: $(cat "$WORK/out")"
for i in "${!patterns[@]}"; do
  line=$(sed -n "$((i + 1))p" "$WORK/out")
  [[ $line =~ ${patterns[$i]} ]] || fail "line $((i + 1)) '$line' does not match ${patterns[$i]}"
done
for key in display float integer flicker 3d mem_cpu real_float; do
  grep -q "\"$key\": \"" "$WORK/r.json" || fail "r.json has no results.$key"
done
grep -q '"name": "portrait565"' "$WORK/r.json" || fail "r.json does not name the profile"
# Each test ran alone, after the previous one had finished: its own timed stretches, in order.
for stretches in 'display 1' 'float 2' 'integer 1' 'flicker 1' '3d 2' 'summary 0'; do
  set -- $stretches
  line=$(grep "^    \"$1\": \[\[" "$WORK/r.json")
  [ "$(grep -o '"precise_ms": [0-9.e+-]*' <<<"$line" | wc -l)" = "$2" ] || fail "$1 should have $2 timed stretches: $line"
done
[ "$(wc -l <"$WORK/r.csv")" = 8 ] || fail "r.csv is not a header and seven rows"
[ -z "$(find "$WORK" -name '*.tmp-*')" ] || fail "temporary files were left behind"

# JSON alone on stdout; the table moves to stderr. The Flicker question answered Yes.
expect_status 0 "$QUORVANE" bench --device-root "$ROOT" --json - flicker
head -c1 "$WORK/out" | grep -q '{' || fail "--json - did not put the JSON alone on stdout"
grep -q '^Flicker: ' "$WORK/err" || fail "--json - did not move the table to stderr"
expect_status 0 "$QUORVANE" bench --device-root "$ROOT" --flicker-answer yes flicker
grep -Eq '^Flicker: >?[0-9.]+ fps Flickers$' "$WORK/out" || fail "--flicker-answer yes: $(grep Flicker "$WORK/out")"

# Several runs: statistics after the exact text, a baseline comparison, another profile.
expect_status 0 "$QUORVANE" bench --device-root "$ROOT" -r 2 -w 1 --baseline "$WORK/r.json" --device rotated565 integer
grep -Eq '^Results on rotated565 \(2 runs after 1 warm-up\)$' "$WORK/out" || fail "no rotated565 header: $(head -1 "$WORK/out")"
grep -Eq '^Integer test: >?[0-9.]+ fps +median [0-9.]+  min [0-9.]+  max [0-9.]+  stddev [0-9.]+$' "$WORK/out" ||
  fail "no statistics: $(grep Integer "$WORK/out")"
grep -Eq '^  Integer test: [0-9.]+ x baseline' "$WORK/out" || fail "no baseline ratio"

# A device file the run needed was missing: the run still ends, with a warning naming it.
cp -r "$ROOT" "$WORK/root"
find "$WORK/root" -iname 'bull.3ds' -delete
expect_status 0 "$QUORVANE" bench --device-root "$WORK/root" --json "$WORK/m.json" 3d
grep -qi 'warning: the device file .*bull.3ds was missing' "$WORK/err" || fail "no warning for the missing mesh: $(cat "$WORK/err")"
grep -qi '"missing_files": \[".*bull.3ds"' "$WORK/m.json" || fail "m.json does not list the missing mesh"
finish
