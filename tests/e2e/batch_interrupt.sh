# An interrupted bench stops within a second, exits 130 (SIGINT) or 143 (SIGTERM), leaves no file.
source "$(dirname "$0")/batch_common.bash" "$@"

for signal in INT TERM; do
  want=$([ $signal = INT ] && echo 130 || echo 143)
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
  [ $elapsed_ms -le 1000 ] || fail "SIG$signal: stopping took $elapsed_ms ms"
  [ ! -e "$out/r.json" ] && [ ! -e "$out/r.csv" ] || fail "SIG$signal left a results file"
  [ -z "$(find "$out" -name '*.tmp-*')" ] || fail "SIG$signal left temporary files"
  partial=$(find "$out/frames" -type f ! -size 153600c)
  [ -z "$partial" ] || fail "SIG$signal left partial frames: $partial"
done
finish
