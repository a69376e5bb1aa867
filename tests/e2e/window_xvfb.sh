#!/usr/bin/env bash
# The desktop window on a private X server (Xvfb on a free display), driven by xdotool like a person,
# and checked by screenshots of the window (ImageMagick's `import`) against the headless program's
# own screenshot of the same state (`quorvane script` ... `shot`). At --scale 1 the window's pixels are
# the screen's pixels, so the images must be equal, pixel for pixel.
#
# What only a real window can get wrong: the first frame never shown, keys or clicks routed to the
# wrong place, stale or miscoloured frames, the letterbox and click mapping of a resized window, the
# window manager's close request, and the exit code on the way out.
#
# Usage: bash window_xvfb.sh QUORVANE_BINARY SOURCE_DIR. Skips (exit 0) only when Xvfb is missing.
set -uo pipefail
bin=$1
src=$2

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: Xvfb is not installed, so the window cannot be tested (scripts/install-deps installs it)"
  exit 0
fi
for tool in xdotool import compare convert python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is missing (scripts/install-deps installs it)"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-window.XXXXXX")
app=""
xvfb=""
# How long any one step may take before it counts as hung. Far more than a step needs, even on a busy
# machine (two CPU hogs beside the suite): a bound for a hang, not a speed.
LIMIT=60
# within SECONDS INTERVAL COMMAND...: runs COMMAND every INTERVAL seconds until it succeeds (status 0),
# or, once SECONDS have passed, gives up (status 1).
within() {
  local end=$((SECONDS + $1)) interval=$2
  shift 2
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep "$interval"
  done
}
ended() { ! kill -0 "$1" 2>/dev/null; }
# stop PID: ends a process of the test, by force when it does not end within five seconds of being
# asked (an X server that is still starting up may not, and the suite must not hang on it).
stop() {
  kill "$1" 2>/dev/null || return 0
  within 5 0.1 ended "$1" || kill -9 "$1" 2>/dev/null
}
# The files of the single-instance claim of the device root $1 (named by the FNV-1a hash of its
# canonical path, in the user's claim folder: /run/user/<uid>/quorvane or /tmp/quorvane-<uid>).
claim_files() {
  local hash
  hash=$(python3 -c 'import os, sys
h = 14695981039346656037
for b in os.path.realpath(sys.argv[1]).encode():
    h = ((h ^ b) * 1099511628211) % 2**64
print("%016x" % h)' "$1")
  echo "/run/user/$(id -u)/quorvane/$hash".* "/tmp/quorvane-$(id -u)/$hash".*
}
cleanup() {
  [ -n "$app" ] && stop "$app"
  [ -n "$xvfb" ] && stop "$xvfb"
  wait 2>/dev/null
  # The lock file outlives the copies (the kernel's lock on it decides, not the file): ours goes.
  # shellcheck disable=SC2046 # a list of paths
  rm -f $(claim_files "$work/device")
  rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/shots"
# A device root of the test's own: the single-instance claim is per user and device root, so this
# run's copies meet neither a person's copy nor another run of this test (the asan preset's, say).
cp -r "$src/device" "$work/device"
# Under the sanitizer preset: SDL 2.26 opens the session bus and cannot close libdbus's own memory at
# exit; that one leak is libdbus's, not ours.
echo "leak:libdbus-1.so" >"$work/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp"
export QUORVANE_DEVICE_ROOT=$work/device
unset WAYLAND_DISPLAY

# start_xvfb [WxH]: a private X server on a free display (again after a test has killed the last one),
# its screen 1280 x 1024 unless WxH is given.
start_xvfb() {
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  within "$LIMIT" 0.1 test -s "$work/display" || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
}
start_xvfb

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# reference NAME ACTIONS...: the headless program's screen after the script lines ACTIONS.
reference() {
  local name=$1
  shift
  { printf '%s\n' "$@"; echo "shot $work/ref-$name.png"; } >"$work/ref-$name.script"
  "$bin" script "$work/ref-$name.script" >"$work/ref-$name.log" 2>&1 ||
    { fail "the reference script $name failed"; cat "$work/ref-$name.log"; }
}

# start_window [OPTION]...: starts the windowed program and waits for its window.
start_window() {
  "$bin" --scale 1 --capture-dir "$work/shots" "$@" >"$work/app.out" 2>"$work/app.err" &
  app=$!
  find_window
}

# find_window: waits for the window of the program started as $app and gives it the keyboard.
find_window() {
  wid=$(timeout "$LIMIT" xdotool search --sync --onlyvisible --name '^Quorvane$' 2>/dev/null | head -n1)
  if [ -z "$wid" ]; then
    fail "no window titled Quorvane appeared"
    cat "$work/app.err"
    return 1
  fi
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  # Keys go where the pointer is when there is no window manager: keep it inside the window.
  xdotool mousemove --window "$wid" 5 5
}

# same A.png B.png: the two screens are equal, pixel for pixel, except the task bar's clock (its minute
# may turn between the window's state and the headless reference).
same() {
  convert "$1" -fill black -draw "rectangle 180,0 239,25" "$work/same-a.png" &&
    convert "$2" -fill black -draw "rectangle 180,0 239,25" "$work/same-b.png" &&
    [ "$(compare -metric AE "$work/same-a.png" "$work/same-b.png" null: 2>&1)" = "0" ]
}

# snap: the window's pixels into $work/win.png (bounded: `import` must not hang the suite).
snap() { timeout "$LIMIT" import -window "$wid" "$work/win.png" 2>/dev/null; }

# settled: the window has shown one picture at this call and the three before it (kept in
# $work/settle.png, counted in $same_snaps).
settled() {
  snap || return 1
  if [ -f "$work/settle.png" ] && [ "$(compare -metric AE "$work/win.png" "$work/settle.png" null: 2>&1)" = "0" ]; then
    same_snaps=$((same_snaps + 1))
  else
    cp "$work/win.png" "$work/settle.png"
    same_snaps=0
  fi
  [ "$same_snaps" -ge 3 ]
}
# settles_apart_from NAME: waits until the window no longer shows the picture $work/NAME.png (what it
# showed before the last key or click), then until it has shown one picture for a second and a half
# (an animation has ended and a box waits for its answer: frames come many times a second while one
# runs, however busy the machine); the picture is left in $work/win.png.
differs_from() { snap && [ "$(compare -metric AE "$work/win.png" "$1" null: 2>&1)" != "0" ]; }
settles_apart_from() {
  rm -f "$work/settle.png"
  same_snaps=0
  within "$LIMIT" 0.25 differs_from "$work/$1.png" && within "$LIMIT" 0.5 settled && return 0
  fail "the window did not move on from $1 and settle"
  return 1
}

# one_line FILE WHAT: FILE holds exactly one line, and it contains WHAT.
one_line() {
  [ "$(wc -l <"$1")" = 1 ] && grep -q "$2" "$1" || { fail "expected one line with '$2' on stderr, got:"; cat "$1"; }
}

# shows NAME [SCALE]: waits until the window shows the reference image NAME. With SCALE the window is
# larger than the screen: the picture is cut out of the letterbox and sampled down first.
shows() {
  local name=$1 scale=${2:-1} w h x y end=$((SECONDS + LIMIT))
  while [ "$SECONDS" -lt "$end" ]; do
    if snap; then
      if [ "$scale" = 1 ]; then
        cp "$work/win.png" "$work/win-screen.png"
      else
        read -r w h < <(identify -format "%w %h" "$work/win.png")
        x=$(((w - 240 * scale) / 2))
        y=$(((h - 320 * scale) / 2))
        convert "$work/win.png" -crop "$((240 * scale))x$((320 * scale))+$x+$y" +repage -sample 240x320! \
          "$work/win-screen.png"
      fi
      same "$work/win-screen.png" "$work/ref-$name.png" && return 0
    fi
    sleep 0.25
  done
  fail "the window does not show '$name'"
  kept=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-window-failed.XXXXXX")
  cp "$work/win.png" "$kept/$name-actual.png" 2>/dev/null
  cp "$work/ref-$name.png" "$kept/$name-expected.png" 2>/dev/null
  echo "  kept the window's and the expected image in $kept"
  return 1
}

# finish EXPECTED_STATUS WHAT: waits for the program to end and checks its exit code.
finish() {
  local status=""
  if ! within "$LIMIT" 0.1 ended "$app"; then
    fail "$2: the program is still running"
    kill "$app"
  fi
  wait "$app"
  status=$?
  app=""
  [ "$status" = "$1" ] || { fail "$2: exit code $status, expected $1"; cat "$work/app.err"; }
}

# The window manager's close request (WM_DELETE_WINDOW), as a close button sends it; sent by hand
# because Xvfb runs no window manager.
close_request() {
  python3 - "$1" <<'EOF'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]
display = x.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
event = Event()
event.client.type = 33  # ClientMessage
event.client.display = display
event.client.window = int(sys.argv[1])
event.client.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.client.format = 32
event.client.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XSendEvent(display, event.client.window, 0, 0, ctypes.byref(event))
x.XFlush.argtypes = [ctypes.c_void_p]
x.XFlush(display)
EOF
}

# The menu bar's button sits at the bottom left of the screen (menu bar rows 294-319); the menu opens
# above it with "Display Test" as its first item.
button_x=30
button_y=306
item_x=40
item_y=97
flicker_y=154  # the fourth item, "Flickering Test" (19 pixels per item)

reference start "idle"
reference about "ctrl a" "wait 500"
reference menu "tap $button_x $button_y" "wait 500"
reference display "menu 40006" "idle"

# 1. Start-up shows the screen; Ctrl+A opens About; Esc closes it; Esc again (Start) ends with 0.
if start_window; then
  shows start
  xdotool key ctrl+a && shows about
  xdotool key Escape && shows start
  # F1 lays the key map over the screen: light text in the handheld's font on a dark veil. The next key
  # only takes it away.
  xdotool key F1
  veiled() {
    snap || return 1
    mean=$(convert "$work/win.png" -colorspace Gray -format "%[fx:mean]" info:)
    light=$(convert "$work/win.png" -colorspace Gray -threshold 80% -format "%[fx:mean]" info:)
    python3 -c "import sys; sys.exit(0 if $mean < 0.3 and $light > 0.01 else 1)"
  }
  within "$LIMIT" 0.25 veiled || fail "F1 showed no key map (mean grey ${mean:-?}, light share ${light:-?})"
  xdotool key space && shows start
  # F12 saves what the handheld shows, numbered, and says where.
  xdotool key F12
  within "$LIMIT" 0.25 grep -q "quorvane-0001.png" "$work/app.out"
  grep -q "$work/shots/quorvane-0001.png" "$work/app.out" || fail "F12 did not report $work/shots/quorvane-0001.png"
  if [ -f "$work/shots/quorvane-0001.png" ]; then
    # The handheld's own copy and the window agree exactly, the clock included.
    snap && [ "$(compare -metric AE "$work/shots/quorvane-0001.png" "$work/win.png" null: 2>&1)" = "0" ] ||
      fail "the F12 screenshot is not what the window shows"
  else
    fail "F12 saved no file"
  fi
  # A second copy brings the first forward and ends at once with 0, showing no window of its own.
  "$bin" --scale 1 >"$work/second.out" 2>&1 </dev/null
  second=$?
  [ "$second" = "0" ] || { fail "a second copy ended with $second"; cat "$work/second.out"; }
  [ "$(xdotool search --onlyvisible --name '^Quorvane$' | wc -l)" = "1" ] || fail "the second copy left a window"
  xdotool key Escape
  finish 0 "Esc (the Start key)"
fi

# 2. The menu by stylus and by keyboard. A tap on the menu bar's button opens the menu as the headless
#    tap does; a tap on "Display Test" opens that test's Info box, which Enter answers, and the test
#    runs to its end. Then F10, Down, Enter must open the same box (the first item), and the close
#    request of the window manager ends the program as "Exit" does.
if start_window; then
  shows start
  xdotool mousemove --window "$wid" "$button_x" "$button_y" click 1 && shows menu
  xdotool mousemove --window "$wid" "$item_x" "$item_y" click 1
  settles_apart_from ref-menu && cp "$work/win.png" "$work/ref-box.png"
  xdotool mousemove --window "$wid" 5 5 key Return && shows display
  xdotool key F10 Down Return && shows box
  xdotool key Return && shows display
  # 3. The window manager's close button ends the program as "Exit" does.
  close_request "$wid"
  finish 0 "the close request"
fi

# 4. A resized window letterboxes the screen at a whole scale, and clicks land through the bars.
if start_window; then
  shows start
  xdotool windowmove --sync "$wid" 0 0 2>/dev/null
  xdotool windowsize --sync "$wid" 600 700 2>/dev/null || xdotool windowsize "$wid" 600 700
  shows start 2
  read -r w h < <(identify -format "%w %h" "$work/win.png")
  x=$(((w - 480) / 2))
  y=$(((h - 640) / 2))
  bars=$(convert "$work/win.png" -fill black -draw "rectangle $x,$y $((x + 479)),$((y + 639))" -format "%[max]" info:)
  [ "$bars" = "0" ] || fail "the bars around the screen are not black"
  xdotool mousemove --window "$wid" $((x + 2 * button_x)) $((y + 2 * button_y)) click 1 && shows menu 2
  xdotool key Escape && shows start 2
  xdotool key Escape
  finish 0 "Esc in a resized window"
fi

# 5. Keys typed at full speed (no delay at all between them) are each decided by the handheld when it
#    gets to them: "F10 Down Down Down Down Return" opens the menu and chooses its fourth item, the
#    Flickering Test, whose Info box is the one a tap on that item shows.
if start_window; then
  shows start
  xdotool mousemove --window "$wid" "$button_x" "$button_y" click 1 && shows menu
  xdotool mousemove --window "$wid" "$item_x" "$flicker_y" click 1
  xdotool mousemove --window "$wid" 5 5
  settles_apart_from ref-menu && cp "$work/win.png" "$work/ref-flickerbox.png"
  # Enter runs the test; it ends asking whether the screen flickered, which Esc answers No.
  xdotool key Return && settles_apart_from ref-flickerbox && xdotool key Escape && shows start
  xdotool key --delay 0 F10 Down Down Down Down Return && shows flickerbox
  xdotool key Return && settles_apart_from ref-flickerbox && xdotool key Escape && shows start
  xdotool key Escape
  finish 0 "Esc after the Flickering Test"
fi

# 6. F12 when the screenshot cannot be written (every write fails as on a full disk: a file-size limit
#    of 0, its signal ignored) leaves no file behind, says so on stderr and in the window's title.
#    Its output goes through pipes, which the limit does not touch.
mkfifo "$work/out.fifo" "$work/err.fifo"
cat <"$work/out.fifo" >"$work/app.out" &
cat <"$work/err.fifo" >"$work/app.err" &
(
  trap '' XFSZ
  ulimit -f 0
  exec "$bin" --scale 1 --capture-dir "$work/shots" >"$work/out.fifo" 2>"$work/err.fifo"
) &
app=$!
if find_window; then
  shows start
  rm -f "$work/shots"/*
  xdotool key F12
  within "$LIMIT" 0.25 grep -q "screenshot not saved" "$work/app.err"
  grep -q "screenshot not saved" "$work/app.err" || fail "a failed F12 was not reported on stderr"
  [ -z "$(ls -A "$work/shots")" ] || fail "a failed F12 left files: $(ls -A "$work/shots")"
  # The title changes on the window's own thread, a moment after the line on stderr; it stays 4 s.
  titled() { xdotool getwindowname "$wid" | grep -q "screenshot not saved"; }
  within "$LIMIT" 0.1 titled || fail "the title does not tell of the failed F12"
  xdotool key Escape
  finish 0 "Esc after a failed F12"
fi

# 7. F12 pressed 300 times as fast as xdotool types: the shots are written one at a time by one thread
#    beside the window's own, those the queue cannot take are refused with a line, and nothing is
#    left running or waiting at exit. The shots taken are numbered without a gap, skipping the name
#    a file already holds, which stays as it was.
threads() { awk '/^Threads:/ {print $2}' "/proc/$1/status" 2>/dev/null; }
if start_window; then
  shows start
  rm -f "$work/shots"/*
  echo keep >"$work/shots/quorvane-0003.png"
  before=$(threads "$app")
  (while kill -0 "$app" 2>/dev/null; do threads "$app"; sleep 0.05; done) >"$work/threads" &
  sampler=$!
  presses=()
  for _ in $(seq 300); do presses+=(F12); done
  xdotool key --delay 2 "${presses[@]}"
  xdotool key Escape
  finish 0 "Esc after 300 fast F12"
  wait "$sampler"
  peak=$(sort -n "$work/threads" | tail -n1)
  # The window's own threads, and one writer: hundreds when every press kept a thread of its own.
  [ -n "$before" ] && [ -n "$peak" ] && [ "$peak" -le $((before + 1)) ] ||
    fail "F12 made threads pile up: ${before:-?} before the presses, ${peak:-?} at most while they came"
  saved=$(grep -c "screenshot saved to" "$work/app.out")
  refused=$(grep -c "screenshot not saved: the 8 before it are still being written" "$work/app.err")
  echo "300 fast F12: $saved saved, $refused refused, threads $before before and at most $peak while they came"
  other=$(grep -v "screenshot not saved: the 8 before it are still being written" "$work/app.err")
  [ -z "$other" ] || fail "unexpected lines on stderr after fast F12: $(head -n3 <<<"$other")"
  [ "$saved" -ge 1 ] && [ $((saved + refused)) -le 300 ] ||
    fail "300 fast F12: $saved saved and $refused refused"
  expected=$(seq "$((saved + 1))" | grep -vx 3 | head -n "$saved" | xargs printf 'quorvane-%04d.png\n')
  [ "$(ls "$work/shots" | grep -vx 'quorvane-0003.png')" = "$expected" ] ||
    fail "the $saved fast F12 shots are not numbered from 1 without a gap: $(ls "$work/shots" | tr '\n' ' ')"
  [ "$(sed -n 's|.*screenshot saved to .*/||p' "$work/app.out" | sort)" = "$expected" ] ||
    fail "the lines of the saved shots do not name each file once"
  [ "$(cat "$work/shots/quorvane-0003.png")" = keep ] || fail "a fast F12 replaced quorvane-0003.png"
fi

# 8. A window destroyed by another client while the explorer's tree animates: one line, the handheld
#    stopped, status 1.
if start_window; then
  shows start
  xdotool key c c c c
  sleep 1
  xdotool windowclose "$wid"
  finish 1 "the window destroyed from outside"
  one_line "$work/app.err" "the window was lost.*the handheld was stopped"
fi

# 9. The X server goes away under a window run, and under `bench --window`: one line, the handheld
#    stopped, status 1; the bench writes no results.
if start_window; then
  shows start
  xdotool key c c c c
  sleep 1
  stop "$xvfb"
  finish 1 "the X server gone under the window"
  one_line "$work/app.err" "the display was lost.*the handheld was stopped"
fi
start_xvfb
# Enough runs that the bench is still going when the window has been found.
"$bin" bench --window --runs 100 --json "$work/lost.json" display integer >"$work/app.out" 2>"$work/app.err" &
app=$!
if find_window; then
  stop "$xvfb"
  finish 1 "the X server gone under bench --window"
  one_line "$work/app.err" "the display was lost.*the handheld was stopped"
  [ ! -e "$work/lost.json" ] || fail "bench --window wrote results after losing the display"
fi
xvfb=""

# 10. --rotate for a landscape screen (a 640 x 480 display): the window shows the turned screen (upright
#     again, it equals the headless screen), at scale 1 in 320 x 240 and at scale 2 in 640 x 480; a tap
#     lands on the screen pixel under it, and the arrows turn with the picture: turned right (90), the
#     person's Left is the screen's Down. (Full screen needs a window manager, which Xvfb lacks: that it
#     picks the largest whole scale is the viewport's unit test.)
start_xvfb 640x480
reference menu-down "tap $button_x $button_y" "wait 500" "key down" "wait 500"
# shows_turned NAME DEGREES SCALE: waits until the window, at SCALE and turned back by DEGREES
# clockwise, shows the reference NAME.
shows_turned() {
  local name=$1 back=$2 scale=$3 end=$((SECONDS + LIMIT))
  while [ "$SECONDS" -lt "$end" ]; do
    if snap && [ "$(identify -format "%wx%h" "$work/win.png")" = "$((320 * scale))x$((240 * scale))" ]; then
      convert "$work/win.png" -sample 320x240! -rotate "$back" "$work/win-screen.png"
      same "$work/win-screen.png" "$work/ref-$name.png" && return 0
    fi
    sleep 0.25
  done
  fail "the window turned by $((360 - back)) at scale $scale does not show '$name'"
  return 1
}
if start_window --rotate 90; then
  shows_turned start 270 1
  # The menu button at screen (x, y) is at picture (319 - y, x) turned right.
  xdotool mousemove --window "$wid" $((319 - button_y)) "$button_x" click 1 && shows_turned menu 270 1
  xdotool mousemove --window "$wid" 300 5 key Left && shows_turned menu-down 270 1
  xdotool key Escape Escape
  finish 0 "Esc in a window turned right"
fi
if start_window --rotate 270 --scale 2; then
  shows_turned start 90 2
  # Turned left, screen (x, y) is at picture (y, 239 - x).
  xdotool mousemove --window "$wid" $((2 * button_y)) $((2 * (239 - button_x))) click 1 && shows_turned menu 90 2
  xdotool mousemove --window "$wid" 5 5 key Right && shows_turned menu-down 90 2
  xdotool key Escape Escape
  finish 0 "Esc in a window turned left"
fi
stop "$xvfb"
xvfb=""
for bad in 45 -90 360 "" 90x; do
  "$bin" --rotate "$bad" >"$work/bad.out" 2>"$work/bad.err"
  status=$?
  [ "$status" = 2 ] || fail "--rotate '$bad' ended with $status, expected 2"
  one_line "$work/bad.err" "rotate.*is not 0, 90 or 270"
done

[ "$failures" = 0 ] && echo "window tests passed"
[ "$failures" = 0 ]
