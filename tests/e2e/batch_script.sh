# `quorvane script`: the About dialog and a run of hardware keys, compared exactly with goldens
# (virtual clock, so the task bar's clock always reads 12:00).
source "$(dirname "$0")/batch_common.bash" "$@"

cat >"$WORK/about.txt" <<SCRIPT
# Ctrl+A opens About; let it draw, then keep the screen twice.
ctrl a
wait 200
dump $WORK/about.rgb565
shot $WORK/about.png
SCRIPT
expect_status 0 "$QUORVANE" script --device-root "$ROOT" --clock virtual "$WORK/about.txt"
[ "$(stat -c %s "$WORK/about.rgb565" 2>/dev/null)" = 153600 ] || fail "about.rgb565 is not one raw frame"
head -c8 "$WORK/about.png" | cmp -s - <(printf '\211PNG\r\n\032\n') || fail "about.png is not a PNG"
compare_golden about.rgb565 "$WORK/about.rgb565"

# The same script from standard input gives the same screen.
sed "s#$WORK/about#$WORK/stdin#" "$WORK/about.txt" >"$WORK/stdin.txt"
expect_status 0 "$QUORVANE" script --device-root "$ROOT" --clock virtual - <"$WORK/stdin.txt"
cmp -s "$WORK/about.rgb565" "$WORK/stdin.rgb565" || fail "the script from stdin drew another screen"

cat >"$WORK/keys.txt" <<SCRIPT
key c        # the explorer's squares pattern
key right
key right
key down
key a
idle
dump $WORK/keys-squares.rgb565
key c        # product pattern
key c        # XOR pattern
key c        # the tree, animated by a 5 ms timer: 'idle' would wait for ever, 'wait' runs 20 ticks
key up
key left
wait 100
dump $WORK/keys-tree.rgb565
key c        # back to the main window
idle
SCRIPT
expect_status 0 "$QUORVANE" script --device-root "$ROOT" --clock virtual "$WORK/keys.txt"
compare_golden keys-squares.rgb565 "$WORK/keys-squares.rgb565"
compare_golden keys-tree.rgb565 "$WORK/keys-tree.rgb565"

# `idle` returns while the About dialog waits for its answer: a dialog or message box waiting for the
# user counts as idle. (The timeout only turns a hang into a failure; the script takes a second.)
cat >"$WORK/idle.txt" <<SCRIPT
ctrl a
wait 100
idle
dump $WORK/idle-about.rgb565
SCRIPT
expect_status 0 timeout 300 "$QUORVANE" script --device-root "$ROOT" --clock virtual "$WORK/idle.txt"
compare_golden about.rgb565 "$WORK/idle-about.rgb565"

# A menu command is a choice from the menu: one that finds the About dialog open is not run (it would
# open another About inside the first, without bound), as Ctrl+A is not; the script ends as the same
# keys would, and says once how many were not run. 20,000 lines: the screen of one About, exit 0.
yes 'menu 40003' | head -n 20000 >"$WORK/abouts.txt"
printf 'wait 100\nidle\ndump %s\n' "$WORK/abouts.rgb565" >>"$WORK/abouts.txt"
expect_status 0 timeout 300 "$QUORVANE" script --device-root "$ROOT" --clock virtual "$WORK/abouts.txt"
compare_golden about.rgb565 "$WORK/abouts.rgb565"
[ "$(cat "$WORK/err")" = "quorvane: $WORK/abouts.txt: 19999 menu commands were not run: a menu, message box or dialog was open" ] ||
  fail "20,000 About commands: not the one line that counts the dropped ones: $(head -c 300 "$WORK/err")"

# The commands that close the program (Exit, Ctrl+Q's 1) close it with About open: the 'idle' after
# them finds the program ended, whether it ends while line 4 waits or before line 4 begins.
for command in 40007 1; do
  printf 'menu 40003\nidle\nmenu %s\nidle\n' "$command" >"$WORK/close.txt"
  expect_status 1 timeout 60 "$QUORVANE" script --device-root "$ROOT" --clock virtual "$WORK/close.txt"
  grep -Eq 'line 4: the program (ended while waiting for it to be idle|has already ended)$' "$WORK/err" ||
    fail "menu $command with About open did not close the program: $(head -c 300 "$WORK/err")"
done

# The Start key closes the program; a script may end that way.
printf 'key start\n' >"$WORK/start.txt"
expect_status 0 "$QUORVANE" script --device-root "$ROOT" "$WORK/start.txt"
finish
