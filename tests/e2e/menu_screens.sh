# What the screen shows after a command chosen from the pop-up menu with the stylus, compared exactly
# with the same command sent alone (virtual clock, raw dumps): the menu must leave nothing behind.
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

finish
