# What the screen shows when the pop-up menu and a test meet: a command chosen from the menu with the
# stylus, and a menu or dialog opened while the 3D test runs, compared exactly with the same screens
# without the other (virtual clock, raw dumps): neither may leave the other covered.
source "$(dirname "$0")/batch_common.bash" "$@"

# The pop-up above the menu bar (rows 86-293): Display Test at rows 88-106, Results Summary at
# rows 190-208. The button that opens it is at the left of the bar.
MENU_BUTTON='tap 30 307'
BAND_FIRST=26 BAND_LAST=293  # the rows the summary's rings redraw
ROW_BYTES=480

# same_rows A B FIRST LAST: the two raw screens hold the same pixels in rows FIRST..LAST.
same_rows() {
  cmp -s -i "$(($3 * ROW_BYTES)):$(($3 * ROW_BYTES))" -n "$((($4 + 1 - $3) * ROW_BYTES))" "$1" "$2"
}

# run_script NAME LINES...: runs the lines as a script that ends by dumping the screen to $WORK/NAME.rgb565,
# its frames dumped under $WORK/NAME-frames.
run_script() {
  local name=$1
  shift
  printf '%s\n' "$@" "dump $WORK/$name.rgb565" >"$WORK/$name.txt"
  expect_status 0 timeout 120 "$QUORVANE" script --device-root "$ROOT" --clock virtual \
    --dump-frames "$WORK/$name-frames" "$WORK/$name.txt"
}
frames() { find "$WORK/$1-frames" -type f | wc -l; }

# The summary's last frame stays on the screen: chosen from the menu, the window beneath the menu is
# repainted before the summary runs, not over its last frame after it. A 2D test repaints the main
# window itself when it starts and ends, so it shows the same either way.
while read -r name command item; do
  run_script "$name-alone" "menu $command" idle
  run_script "$name-menu" "$MENU_BUTTON" 'wait 100' "tap 30 $item" 'wait 100' idle
  # The tap chose the test: it drew as many frames as the command alone.
  [ "$(frames "$name-menu")" = "$(frames "$name-alone")" ] ||
    fail "$name from the menu drew $(frames "$name-menu") frames, alone $(frames "$name-alone")"
  same_rows "$WORK/$name-alone.rgb565" "$WORK/$name-menu.rgb565" "$BAND_FIRST" "$BAND_LAST" ||
    fail "$name chosen from the menu shows other pixels in rows $BAND_FIRST-$BAND_LAST than $name alone"
done <<'CASES'
summary 40016 200
display 40006 95
CASES

# A menu or dialog opened while the 3D test runs is covered by the test's frames; when the test gives
# the screen back it is shown again on top, exactly as it shows without the test.
while read -r name open; do
  run_script "$name-alone" "$open" 'wait 1000'
  run_script "$name-over-3d" 'menu 40014' "$open" 'wait 1000'
  cmp -s "$WORK/$name-alone.rgb565" "$WORK/$name-over-3d.rgb565" ||
    fail "$name opened during the 3D test is not shown again when the test ends"
done <<'CASES'
menu tap 30 307
about ctrl a
CASES
compare_golden about.rgb565 "$WORK/about-over-3d.rgb565"

# The menu left open over the 3D test still takes its taps: one outside it closes it, and the screen
# is the main window's again, as after the test alone.
run_script after-3d 'menu 40014' 'wait 1000'
run_script closed-after-3d 'menu 40014' "$MENU_BUTTON" 'wait 1000' 'tap 200 60' 'wait 100'
cmp -s "$WORK/after-3d.rgb565" "$WORK/closed-after-3d.rgb565" ||
  fail "a tap outside the menu left open over the 3D test did not leave the screen of the test alone"

finish
