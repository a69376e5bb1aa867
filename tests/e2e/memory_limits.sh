# Under a small address-space limit (ulimit -v), every command ends in order: it succeeds, or it says
# in one line that memory or threads ran out and exits 1. Never an abort, whichever thread it hits.
source "$(dirname "$0")/batch_common.bash" "$@"

# limited MB COMMAND...: runs COMMAND with at most MB megabytes of address space, like expect_status
# but recording the status in $status.
limited() {
  local megabytes=$1
  shift
  (ulimit -v $((megabytes * 1024)) && exec timeout 120 "$@") >"$WORK/out" 2>"$WORK/err"
  status=$?
}

# Sanitizer builds reserve terabytes of shadow memory up front and cannot start under any such limit.
limited 400 "$QUORVANE" --version
if [ "$status" != 0 ]; then
  echo "skipped: this build cannot run under an address-space limit (a sanitizer build?)"
  finish
fi

printf 'menu 40014\nidle\nctrl a\nwait 100\nshot %s\n' "$WORK/shot.png" >"$WORK/script.txt"
BULL="$ROOT/Program Files/Quorvane/bull.3ds"
commands=(
  "bench --device-root $(printf %q "$ROOT") --clock virtual"
  "script --device-root $(printf %q "$ROOT") --clock virtual $(printf %q "$WORK/script.txt")"
  "mesh-info --device-root $(printf %q "$ROOT") $(printf %q "$BULL")"
)
window=0
command -v Xvfb >/dev/null && window=1
refused=0
for megabytes in 20 30 40 60 80 120; do
  # Below what the shared libraries need, the dynamic loader itself refuses, before the program runs.
  limited "$megabytes" "$QUORVANE" --version
  if [ "$status" = 127 ]; then
    echo "$megabytes MB: too little for the dynamic loader ($(head -c 100 "$WORK/err"))"
    continue
  fi
  runs=("${commands[@]}")
  [ "$window" = 1 ] && runs+=("window")
  for run in "${runs[@]}"; do
    if [ "$run" = window ]; then
      # The limit applies to the program, not to the X server started for it.
      (with_xvfb bash -c 'ulimit -v $1 && exec timeout 120 "$2" bench --device-root "$3" --window integer summary' \
        _ $((megabytes * 1024)) "$QUORVANE" "$ROOT") >"$WORK/out" 2>"$WORK/err"
      status=$?
    else
      eval "limited $megabytes \"\$QUORVANE\" $run"
    fi
    case $status in
      0) ;;
      1)
        refused=$((refused + 1))
        [ "$(wc -l <"$WORK/err")" = 1 ] && grep -q '^quorvane: ' "$WORK/err" ||
          fail "$megabytes MB, ${run%% *}: not one line: $(cat "$WORK/err")"
        ;;
      *) fail "$megabytes MB, ${run%% *}: exit $status: $(head -c 300 "$WORK/err")" ;;
    esac
  done
done
[ "$refused" -gt 0 ] || fail "no limit was small enough to be refused: the test shows nothing"
finish
