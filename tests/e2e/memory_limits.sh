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

# Memory that runs out while the model loads is a failed run, never a smaller bull passed off as the
# result: under every limit the 3D test either draws exactly the frames it draws without one, or ends
# with one line and status 1 and writes no results.
expect_status 0 "$QUORVANE" bench --device-root "$ROOT" --clock virtual --frame-hashes --json "$WORK/whole.json" 3d
hashes() { json_eval "$1" "' '.join(d['frame_hashes']['3d'])"; }
whole=$(hashes "$WORK/whole.json")
loading=0
for megabytes in 50 60 70 80 90 100 120; do
  rm -f "$WORK/limited.json"
  limited "$megabytes" "$QUORVANE" bench --device-root "$ROOT" --clock virtual --frame-hashes --json "$WORK/limited.json" 3d
  case $status in
    0) [ "$(hashes "$WORK/limited.json")" = "$whole" ] || fail "$megabytes MB: exit 0 with other frames than without a limit" ;;
    1)
      [ "$(wc -l <"$WORK/err")" = 1 ] && grep -q '^quorvane: ' "$WORK/err" || fail "$megabytes MB, 3d: not one line: $(cat "$WORK/err")"
      [ ! -e "$WORK/limited.json" ] || fail "$megabytes MB, 3d: a failed run wrote its results"
      grep -q '^quorvane: out of memory while loading \\Program Files\\Quorvane\\bull.3ds$' "$WORK/err" && loading=$((loading + 1))
      ;;
    *) fail "$megabytes MB, 3d: exit $status: $(head -c 300 "$WORK/err")" ;;
  esac
done
echo "limits at which loading the model ran out of memory: $loading"
finish
