# Soak: the program's resident memory stays flat once the first run has made what it keeps for good
# (the screen snapshot, the 3D test's image, canvas, mesh and texture). Two workloads, sampled from
# outside through /proc/<pid>/status every 20 ms:
#  - `quorvane bench --runs 20` on the virtual clock: the peak of each run after the first must stay
#    within SOAK_SLACK_KB (default 1024) of the second run's peak;
#  - a script that opens and closes the menu, the About dialog and both message boxes 1,000 times:
#    the peak of its last quarter must stay within the same slack of its peak between the first tenth
#    and the first quarter, and it must end on the bare main window.
# The figures are printed (first run, second run and last run, in KB) for the record.
source "$(dirname "$0")/batch_common.bash" "$@"
SLACK=${SOAK_SLACK_KB:-1024}

# Under AddressSanitizer freed memory waits in a quarantine of its own, so resident memory grows by
# design there; leaks in that build are LeakSanitizer's to find.
if ldd "$QUORVANE" 2>/dev/null | grep -q 'libasan'; then
  echo "soak: skipped for a build with AddressSanitizer"
  exit 0
fi

# sample PID OUT: until PID ends, appends "<ms since start> <VmRSS KB> <last progress line>" to OUT.
sample() {
  local pid=$1 out=$2 rss line start now
  start=$(date +%s%N)
  while kill -0 "$pid" 2>/dev/null; do
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
    line=$(tail -n 1 "$WORK/progress" 2>/dev/null)
    now=$(date +%s%N)
    [ -n "$rss" ] && echo "$(((now - start) / 1000000)) $rss ${line:-start}" >>"$out"
    sleep 0.02
  done
}

# --- bench --runs 20 ---------------------------------------------------------------------------
: >"$WORK/progress"
"$QUORVANE" bench --device-root "$ROOT" --clock virtual --runs 20 --progress always \
  >"$WORK/bench.out" 2>"$WORK/progress" &
pid=$!
sample "$pid" "$WORK/bench.rss"
wait "$pid" || fail "bench --runs 20 exited $?"
# Peak per run, from the progress line current at each sample ("run K/20: test (i/n)").
awk '$3 == "run" { split($4, k, "/"); run = k[1] + 0; if ($2 > peak[run]) peak[run] = $2 }
     END { for (r = 1; r <= 20; ++r) print r, peak[r] + 0 }' "$WORK/bench.rss" >"$WORK/bench.peaks"
read -r _ first < <(sed -n 1p "$WORK/bench.peaks")
read -r _ second < <(sed -n 2p "$WORK/bench.peaks")
read -r _ last < <(sed -n 20p "$WORK/bench.peaks")
highest=$(awk 'NR > 1 && $2 > m { m = $2 } END { print m + 0 }' "$WORK/bench.peaks")
echo "soak bench: peak RSS run 1 ${first} KB, run 2 ${second} KB, run 20 ${last} KB, highest after run 1 ${highest} KB"
[ "$second" -gt 0 ] && [ "$last" -gt 0 ] || fail "no RSS samples in runs 2 and 20 ($(wc -l <"$WORK/bench.rss") samples)"
[ $((highest - second)) -le "$SLACK" ] || fail "bench RSS grew by $((highest - second)) KB after the second run"

# --- menu, About and message boxes, 1,000 times each -------------------------------------------
{
  for _ in $(seq 1000); do
    echo "tap 30 307"    # the menu bar's button opens the pop-up menu; a tap beside it closes it
    echo "tap 200 150"
    echo "tap 30 307"    # About through the menu, closed by the OK button in its caption
    echo "tap 35 263"
    echo "tap 219 37"
    echo "ctrl a"        # About through its accelerator
    echo "tap 219 37"
    echo "tap 30 307"    # the two message boxes through the menu, answered OK
    echo "tap 50 226"
    echo "tap 30 307"
    echo "tap 50 245"
  done
  echo "idle"
  echo "dump $WORK/end.rgb565"
} >"$WORK/soak.txt"
printf 'idle\ndump %s\n' "$WORK/start.rgb565" >"$WORK/start.txt"
"$QUORVANE" script --device-root "$ROOT" --clock virtual "$WORK/start.txt" >/dev/null 2>&1 || fail "the start-screen script failed"
: >"$WORK/progress"
"$QUORVANE" script --device-root "$ROOT" --clock virtual "$WORK/soak.txt" >"$WORK/script.out" 2>"$WORK/script.err" &
pid=$!
sample "$pid" "$WORK/script.rss"
wait "$pid" || { fail "the soak script exited $?"; sed 's/^/  stderr: /' "$WORK/script.err" >&2; }
samples=$(wc -l <"$WORK/script.rss")
read -r early late < <(awk -v n="$samples" '
  NR > n / 10 && NR <= n / 4 && $2 > e { e = $2 }
  NR > 3 * n / 4 && $2 > l { l = $2 }
  END { print e + 0, l + 0 }' "$WORK/script.rss")
echo "soak script: $samples samples over $(tail -1 "$WORK/script.rss" | cut -d' ' -f1) ms; peak RSS early ${early} KB, last quarter ${late} KB"
cmp -s "$WORK/start.rgb565" "$WORK/end.rgb565" || fail "the script did not end on the bare main window (a dialog or menu left open?)"
[ "$samples" -ge 20 ] || fail "too few RSS samples ($samples) to judge the script"
[ $((late - early)) -le "$SLACK" ] || fail "script RSS grew by $((late - early)) KB"
finish
