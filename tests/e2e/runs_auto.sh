# --runs auto: it stops on its own and says which scores reached the target and which missed it. On
# the virtual clock every run is alike, so it stops after the least runs (5) with every score within
# the target; on the real clock with a time limit of 1 s it stops once the 5 runs are made (or the
# target is reached first). Only the shape of the output is asserted, never how long anything took.
# Then the CPU-time score beside a CPU hog: reported for the display test, and never below the
# wall-time one by more than the clocks' granularity (CPU time over a stretch is at most its wall time).
source "$(dirname "$0")/batch_common.bash" "$@"

# check_json FILE PYTHON: runs PYTHON with `doc` the JSON document and `table` the last command's
# standard output; an AssertionError fails the test.
check_json() {
  python3 - "$1" "$2" "$WORK/out" <<'PY' || fail "$1: $2"
import json, sys
doc = json.load(open(sys.argv[1]))
table = open(sys.argv[3]).read()
exec(sys.argv[2])
PY
}

expect_status 0 "$QUORVANE" bench --device-root "$ROOT" --clock virtual --runs auto --json "$WORK/virtual.json" integer flicker
grep -Eq '^Runs: auto, stopped after 5 runs in [0-9.]+ s \(every score within the target\); within ±1 % of the median: integer, flicker$' "$WORK/out" \
  || fail "virtual clock: no line that every score reached the target: $(tail -2 "$WORK/out")"
check_json "$WORK/virtual.json" '
a = doc["auto"]
assert doc["runs"] == 5, doc["runs"]
assert a["stopped"] == "target" and a["target_pct"] == 1 and a["max_time_s"] == 60, a
assert a["reached"] == ["integer", "flicker"] and a["missed"] == [], a
assert len(doc["scores"]["integer"]["precise"]["values"]) == 5'

expect_status 0 "$QUORVANE" bench --device-root "$ROOT" --runs auto --target 0.1 --max-time 1 --warmup 1 \
  --json "$WORK/real.json" integer flicker
check_json "$WORK/real.json" '
a = doc["auto"]
assert doc["runs"] >= 5 and doc["warmup"] == 1, doc["runs"]
assert a["target_pct"] == 0.1 and a["max_time_s"] == 1, a
assert sorted(a["reached"] + a["missed"]) == ["flicker", "integer"], a
if a["stopped"] == "max_time":
    assert a["missed"] and a["elapsed_s"] >= 1, a
else:
    assert a["stopped"] == "target" and not a["missed"], a
line = table.splitlines()[-1]
want = "; missed: " + ", ".join(a["missed"]) if a["missed"] else "(every score within the target)"
assert line.startswith("Runs: auto, stopped after %d runs in " % doc["runs"]) and want in line, line'
if grep -q '"max_time"' "$WORK/real.json"; then
  grep -q '^Runs: auto, .*(the 1 s limit); within ±0.1 % of the median: .*; missed: ' "$WORK/out" \
    || fail "real clock: the table does not say which scores missed: $(tail -1 "$WORK/out")"
fi
# The progress line counts the runs without a total.
expect_status 0 "$QUORVANE" bench --device-root "$ROOT" --clock virtual --runs auto --progress always integer
grep -q 'run 5 (auto): integer (1/1)' "$WORK/err" || fail "no 'run 5 (auto)' in the progress: $(tr '\r' '\n' <"$WORK/err" | tail -3)"
grep -q 'run 6 (auto)' "$WORK/err" && fail "a sixth run on the virtual clock"

# The CPU-time score beside a CPU hog this test starts (and ends, by its id).
bash -c 'while :; do :; done' &
hog=$!
expect_status 0 "$QUORVANE" bench --device-root "$ROOT" --runs 5 --json "$WORK/hog.json" display
kill "$hog"
wait "$hog" 2>/dev/null
check_json "$WORK/hog.json" '
score = doc["scores"]["display"]
wall, cpu = score["precise"]["values"], score["cpu"]["values"]
assert len(wall) == 5 and len(cpu) == 5, (wall, cpu)
# The CPU time of a stretch is at most its wall time, so each run s CPU-time rate is at least its
# wall-time rate; 2 % allow for the two clocks being read a moment apart.
for w, c in zip(wall, cpu):
    assert c >= w * 0.98, (w, c)'
grep -q 'CPU' "$WORK/out" || fail "the table has no CPU-time column: $(head -3 "$WORK/out")"

exit $((failures > 0))
