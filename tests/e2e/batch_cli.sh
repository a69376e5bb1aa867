# The command line's errors: one clear line and exit 2 for bad usage, exit 1 for an unwritable output;
# the informational options exit 0.
source "$(dirname "$0")/batch_common.bash" "$@"

bad_usage() {
  expect_status 2 "$QUORVANE" "$@"
  [ "$(wc -l <"$WORK/err")" = 1 ] || fail "not one line on stderr for: $* -> $(cat "$WORK/err")"
  [ ! -s "$WORK/out" ] || fail "stdout not empty for: $*"
}
bad_usage --bogus
bad_usage bench --runs 0
bad_usage bench --runs x
# --runs auto's target and time limit: only with it, and only in their range and form.
for args in "--target 1" "--max-time 5" "--runs 3 --target 1" "--runs 5 --max-time 5" "--runs autox" "--runs Auto" \
            "--runs auto --target 0" "--runs auto --target 0.05" "--runs auto --target 51" "--runs auto --target x" \
            "--runs auto --target .5" "--runs auto --target 1." "--runs auto --target -1" "--runs auto --target 1e0" \
            "--runs auto --target nan" "--runs auto --target=" "--runs auto --max-time 0" "--runs auto --max-time 1.5" \
            "--runs auto --max-time 3601" "--runs auto --max-time"; do
  # shellcheck disable=SC2086 # the words of each case
  bad_usage bench $args
done
bad_usage bench sprites
bad_usage bench --device nothing
bad_usage bench --scale 3
bad_usage script
printf '[1, 2]' >"$WORK/list.json"
bad_usage bench --baseline "$WORK/list.json"
printf 'idle\nmenu 40006\nfly away\n' >"$WORK/bad.txt"
bad_usage script --device-root "$ROOT" "$WORK/bad.txt"
grep -q 'line 3' "$WORK/err" || fail "the bad script line is not named: $(cat "$WORK/err")"

expect_status 1 "$QUORVANE" bench --device-root "$ROOT" --json "$WORK/missing/r.json" summary
grep -q 'cannot write' "$WORK/err" || fail "unwritable output: $(cat "$WORK/err")"
expect_status 1 "$QUORVANE" bench --device-root "$WORK/no-root" summary

# A full disk, where a small tmpfs can be mounted (root in a container): one line, exit 1, no file.
mkdir -p "$WORK/full"
if mount -t tmpfs -o size=64k tmpfs "$WORK/full" 2>/dev/null; then
  dd if=/dev/zero of="$WORK/full/filler" bs=4k count=16 2>/dev/null
  expect_status 1 "$QUORVANE" bench --device-root "$ROOT" --json "$WORK/full/r.json" summary
  grep -q 'cannot write .*r.json: No space left on device' "$WORK/err" || fail "full disk: $(cat "$WORK/err")"
  [ -z "$(ls "$WORK/full" | grep -v filler)" ] || fail "full disk left files: $(ls "$WORK/full")"
  umount "$WORK/full"
else
  echo "full-disk case skipped (cannot mount a tmpfs here)"
fi

expect_status 0 "$QUORVANE" --help
grep -q '^KEYS$' "$WORK/out" || fail "--help has no KEYS section"
expect_status 0 "$QUORVANE" --version
grep -Eq '^quorvane [0-9]+\.[0-9]+\.[0-9]+$' "$WORK/out" || fail "--version: $(cat "$WORK/out")"
expect_status 0 "$QUORVANE" --list-devices
# Every profile it lists is one --device takes (the README's block is the list: e2e.readme_devices).
[ "$(wc -l <"$WORK/out")" -ge 2 ] || fail "--list-devices: $(cat "$WORK/out")"
for name in $(awk '{ print $1 }' "$WORK/out"); do
  "$QUORVANE" --device "$name" --list-devices >/dev/null 2>&1 || fail "--device refuses $name, which --list-devices lists"
done
expect_status 0 "$QUORVANE" --list-keys
[ -s "$WORK/out" ] || fail "--list-keys printed nothing"

# Without a usable display the window command says so in exactly one line of its own (no library's
# complaint before it) and runs the bench instead. An X display nobody serves: no socket, no lock.
absent=90
while [ -e "/tmp/.X11-unix/X$absent" ] || [ -e "/tmp/.X$absent-lock" ]; do absent=$((absent + 1)); done
mkdir -m 700 "$WORK/run"
while IFS='|' read -r environment line; do
  # shellcheck disable=SC2086 # the environment's words are meant to be split
  expect_status 0 env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER $environment \
    "$QUORVANE" --device-root "$ROOT"
  # (A sanitizer build adds its warning that its scores do not show the program's speed.)
  [ "$(grep -v '^quorvane: warning: This is a Debug build' "$WORK/err")" = "quorvane: $line; running \`quorvane bench\` instead" ] ||
    fail "without a display ($environment): $(cat "$WORK/err")"
  grep -q '^Real Float test: ' "$WORK/out" || fail "the fallback printed no results ($environment)"
done <<EOF
DISPLAY=:$absent SDL_VIDEODRIVER=dummy|no display (SDL's video driver is dummy)
XDG_RUNTIME_DIR=$WORK/run|no display (neither DISPLAY nor WAYLAND_DISPLAY is set)
DISPLAY=:$absent|cannot open the display :$absent (x11 not available)
DISPLAY=:$absent XDG_RUNTIME_DIR=$WORK/run|cannot open the display :$absent (x11 not available)
WAYLAND_DISPLAY=wayland-$absent|no display (WAYLAND_DISPLAY names no path and XDG_RUNTIME_DIR is not set)
WAYLAND_DISPLAY=wayland-$absent XDG_RUNTIME_DIR=$WORK/run|cannot open the display wayland-$absent (wayland not available)
DISPLAY=:$absent WAYLAND_DISPLAY=wayland-$absent XDG_RUNTIME_DIR=$WORK/run|cannot open the display :$absent (SDL fell back to its offscreen driver)
EOF
finish
