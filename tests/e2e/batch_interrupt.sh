# An interrupted bench stops at once, exits 130 (SIGINT), 143 (SIGTERM) or 129 (SIGHUP, the terminal
# closed), leaves no file. "At once" is judged against the work left, not the clock's second the README
# promises on an idle machine: the rest of 50 runs takes minutes, and stopping must take a small part of
# that even on a loaded machine.
source "$(dirname "$0")/batch_common.bash" "$@"
STOP_LIMIT_MS=20000

declare -A wanted=([INT]=130 [TERM]=143 [HUP]=129)
for signal in INT TERM HUP; do
  want=${wanted[$signal]}
  out="$WORK/$signal"
  mkdir -p "$out"
  "$QUORVANE" bench --device-root "$ROOT" --runs 50 --json "$out/r.json" --csv "$out/r.csv" \
    --dump-frames "$out/frames" >"$WORK/out" 2>"$WORK/err" &
  pid=$!
  sleep 2
  kill -$signal $pid
  start=$(date +%s%N)
  wait $pid
  status=$?
  elapsed_ms=$((($(date +%s%N) - start) / 1000000))
  [ $status = $want ] || fail "SIG$signal: exit $status, wanted $want"
  # Said by the clean-up, which a process the signal killed never reaches (its status looks the same).
  grep -qx 'quorvane: interrupted' "$WORK/err" || fail "SIG$signal: no clean-up: $(cat "$WORK/err")"
  echo "SIG$signal: stopped in $elapsed_ms ms"
  [ $elapsed_ms -le $STOP_LIMIT_MS ] || fail "SIG$signal: stopping took $elapsed_ms ms"
  [ ! -e "$out/r.json" ] && [ ! -e "$out/r.csv" ] || fail "SIG$signal left a results file"
  [ -z "$(find "$out" -name '*.tmp-*')" ] || fail "SIG$signal left temporary files"
  partial=$(find "$out/frames" -type f ! -size 153600c)
  [ -z "$partial" ] || fail "SIG$signal left partial frames: $partial"
done
finish
