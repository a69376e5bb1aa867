# `quorvane script` through the explorer: each screen checked against values worked out by hand from
# the pattern formulas and the tree (virtual clock, so the tree's ticks come exactly every 5 ms), and
# the way back to idle giving back the very screen of the first C.
source "$(dirname "$0")/batch_common.bash" "$@"

# pixel FILE X Y: the 16-bit pixel (x, y) of a raw frame dump, as an unsigned number.
pixel() {
  od -An -tu2 -j $((($3 * 240 + $2) * 2)) -N2 "$1" | tr -d ' '
}

# expect_pixel FILE X Y WANT
expect_pixel() {
  local got
  got=$(pixel "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "$(basename "$1") pixel ($2, $3) is $got, wanted $4"
}

cat >"$WORK/session.txt" <<SCRIPT
idle
dump $WORK/start.rgb565
key c        # squares at (0, 0), shift 0
idle
dump $WORK/squares.rgb565
key c        # product pattern
key up       # ... moved to (0, -10)
idle
dump $WORK/product.rgb565
key b        # shift 1
key c        # XOR pattern at (0, -10), shift 1
idle
dump $WORK/xor.rgb565
key c        # the tree: one tick after 5 ms
wait 5
dump $WORK/tree.rgb565
key down     # trunk 55 from the next tick on
wait 5
dump $WORK/tree2.rgb565
key c        # back to idle
idle
dump $WORK/end.rgb565
SCRIPT
expect_status 0 "$QUORVANE" script --device-root "$ROOT" --clock virtual "$WORK/session.txt"

# Squares: x^2 OR y^2.
expect_pixel "$WORK/squares.rgb565" 3 4 25
expect_pixel "$WORK/squares.rgb565" 0 0 0
expect_pixel "$WORK/squares.rgb565" 239 319 $(((239 * 239 | 319 * 319) & 65535))
# Product at (0, -10): (X * Y) AND X, with Y = y - 10.
expect_pixel "$WORK/product.rgb565" 3 15 3
expect_pixel "$WORK/product.rgb565" 7 17 1
# XOR at (0, -10) shifted left by 1: 2 * (X XOR Y); at row 0 Y is -10.
expect_pixel "$WORK/xor.rgb565" 5 13 12
expect_pixel "$WORK/xor.rgb565" 0 0 $(((-10 * 2) & 65535))
# The tree mode's first tick: squares at (1, -9) shifted right by 6 under the trunk of 60 pixels
# growing up from (120, 280) in MakeColor (255, 200, 200) = 0xF9C8.
expect_pixel "$WORK/tree.rgb565" 0 0 $(((1 | 81) >> 6))
expect_pixel "$WORK/tree.rgb565" 120 280 63944
expect_pixel "$WORK/tree.rgb565" 120 221 63944
expect_pixel "$WORK/tree.rgb565" 120 281 $(((121 * 121 | 272 * 272) >> 6))
# The second tick: origin (2, -8), trunk 55 (its top at row 225; row 221 belongs to no branch).
expect_pixel "$WORK/tree2.rgb565" 0 0 $(((4 | 64) >> 6))
expect_pixel "$WORK/tree2.rgb565" 120 225 63944
expect_pixel "$WORK/tree2.rgb565" 120 223 $(((122 * 122 | 215 * 215) >> 6))
# Leaving the tree puts the first C's screen back.
cmp -s "$WORK/start.rgb565" "$WORK/end.rgb565" || fail "the screen after the explorer is not the one before it"
cmp -s "$WORK/start.rgb565" "$WORK/squares.rgb565" && fail "the squares pattern did not appear"
finish
