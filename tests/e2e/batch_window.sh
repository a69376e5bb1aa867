# `quorvane bench --window` under Xvfb: the runner drives the program while the window shows it, and
# prints the same table.
source "$(dirname "$0")/batch_common.bash" "$@"

if ! command -v Xvfb >/dev/null; then
  echo "Xvfb is missing (scripts/install-deps installs it)" >&2
  exit 1
fi
# Under the sanitizer preset, leak checking is off for this one run: the X and D-Bus libraries SDL loads
# keep allocations from unloaded modules that LeakSanitizer cannot name. The runner's own code is
# leak-checked by every headless run.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
expect_status 0 with_xvfb "$QUORVANE" bench --device-root "$ROOT" --window --screenshot "$WORK/end.png" integer summary
grep -q "running without a window" "$WORK/err" && fail "the window did not open: $(cat "$WORK/err")"
grep -Eq '^Integer test: >?[0-9]+\.[0-9]{2} fps'"$PRECISE"'$' "$WORK/out" || fail "no Integer score: $(cat "$WORK/out" "$WORK/err")"
[ "$(grep -c ': N/A yet$' "$WORK/out")" = 6 ] || fail "the other six scores should not be set"
head -c8 "$WORK/end.png" | cmp -s - <(printf '\211PNG\r\n\032\n') || fail "--screenshot is not a PNG"
finish
