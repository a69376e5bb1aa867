# Soak: the program's resident memory stays flat once the first runs have made what it keeps for good
# (the screen snapshot, the 3D test's image, canvas, mesh and texture). Two workloads, each run short
# and long, whose peaks of resident memory (the kernel's own high-water mark, so the figure is exact
# however busy the machine is) must stay within SOAK_SLACK_KB (default 1024) of each other:
#  - `quorvane bench` on the virtual clock, --runs 2 and --runs 20 (the first run's peak is below the
#    second's: it loads what every later run reuses);
#  - a script that opens and closes the menu, the About dialog and both message boxes, 250 and 1,000
#    times; it must end on the bare main window.
# The figures are printed (in KB) for the record.
source "$(dirname "$0")/batch_common.bash" "$@"
SLACK=${SOAK_SLACK_KB:-1024}

# Under AddressSanitizer freed memory waits in a quarantine of its own, so resident memory grows by
# design there; leaks in that build are LeakSanitizer's to find.
if ldd "$QUORVANE" 2>/dev/null | grep -q 'libasan'; then
  echo "soak: skipped for a build with AddressSanitizer"
  exit 0
fi

# peak_rss NAME COMMAND...: runs COMMAND (stdout to $WORK/NAME.out, stderr to $WORK/NAME.err) and
# prints its peak resident memory in KB and its exit status.
peak_rss() {
  python3 - "$WORK/$1" "${@:2}" <<'EOF'
import resource, subprocess, sys
with open(sys.argv[1] + ".out", "wb") as out, open(sys.argv[1] + ".err", "wb") as err:
    status = subprocess.call(sys.argv[2:], stdout=out, stderr=err)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, status)
EOF
}

# --- bench, 2 and 20 runs ----------------------------------------------------------------------
read -r short status < <(peak_rss bench2 "$QUORVANE" bench --device-root "$ROOT" --clock virtual --runs 2)
[ "$status" = 0 ] || fail "bench --runs 2 exited $status: $(head -c 300 "$WORK/bench2.err")"
read -r long status < <(peak_rss bench20 "$QUORVANE" bench --device-root "$ROOT" --clock virtual --runs 20)
[ "$status" = 0 ] || fail "bench --runs 20 exited $status: $(head -c 300 "$WORK/bench20.err")"
echo "soak bench: peak RSS over 2 runs ${short} KB, over 20 runs ${long} KB"
[ $((long - short)) -le "$SLACK" ] || fail "bench RSS grew by $((long - short)) KB after the second run"

# --- menu, About and message boxes, 250 and 1,000 times each ------------------------------------
# rounds N: the script of N rounds, then a dump of the screen it ends on.
rounds() {
  for _ in $(seq "$1"); do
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
  echo "dump $WORK/end-$1.rgb565"
}
printf 'idle\ndump %s\n' "$WORK/start.rgb565" >"$WORK/start.txt"
"$QUORVANE" script --device-root "$ROOT" --clock virtual "$WORK/start.txt" >/dev/null 2>&1 || fail "the start-screen script failed"
for n in 250 1000; do
  rounds "$n" >"$WORK/soak-$n.txt"
  read -r "peak_$n" status < <(peak_rss "script$n" "$QUORVANE" script --device-root "$ROOT" --clock virtual "$WORK/soak-$n.txt")
  [ "$status" = 0 ] || { fail "the soak script of $n rounds exited $status"; sed 's/^/  stderr: /' "$WORK/script$n.err" >&2; }
  cmp -s "$WORK/start.rgb565" "$WORK/end-$n.rgb565" ||
    fail "the script of $n rounds did not end on the bare main window (a dialog or menu left open?)"
done
echo "soak script: peak RSS over 250 rounds ${peak_250} KB, over 1,000 rounds ${peak_1000} KB"
[ $((peak_1000 - peak_250)) -le "$SLACK" ] || fail "script RSS grew by $((peak_1000 - peak_250)) KB after 250 rounds"
finish
