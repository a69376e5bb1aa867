# The 3D engine from the command line: `quorvane mesh-info` on the installed bull and on files that are
# not meshes, `quorvane bench 3d`, and the frames of a 3D run driven by a script.
source "$(dirname "$0")/batch_common.bash" "$@"

BULL="$ROOT/Program Files/Quorvane/bull.3ds"
expect_status 0 "$QUORVANE" mesh-info --device-root "$ROOT" "$BULL"
read -r word1 vertices word2 faces <"$WORK/out"
[ "$word1 $word2" = "vertices faces" ] || fail "first line: $(head -1 "$WORK/out")"
[ "$(wc -l <"$WORK/out")" = $((1 + vertices + faces)) ] || fail "not one line per vertex and face"
[ "$faces" -gt 1000 ] || fail "only $faces faces"
awk -v v="$vertices" '
  NR > 1 && NR <= 1 + v && !($1 == "v" && NF == 4) { bad = 1 }
  NR > 1 + v && !($1 == "f" && NF == 13 && $2 < v && $3 < v && $4 < v && $9 >= 0 && $9 <= 262144) { bad = 1 }
  END { exit bad }' "$WORK/out" || fail "a v or f line is not as the engine holds it"

expect_status 1 "$QUORVANE" mesh-info --device-root "$ROOT" "$WORK/missing.3ds"
grep -q "cannot read" "$WORK/err" || fail "no reason for the unreadable file"
expect_status 2 "$QUORVANE" mesh-info --device-root "$ROOT" "$WORK"
grep -q "is a folder, not a file" "$WORK/err" || fail "a folder as the mesh: $(cat "$WORK/err")"
head -c 4096 /dev/urandom >"$WORK/noise.3ds"
expect_status 0 "$QUORVANE" mesh-info --device-root "$ROOT" "$WORK/noise.3ds"
printf 'MM\377\377\377\377=' >"$WORK/short.3ds"
expect_status 0 "$QUORVANE" mesh-info --device-root "$ROOT" "$WORK/short.3ds"
[ "$(cat "$WORK/out")" = "vertices 0 faces 0" ] || fail "a malformed main chunk gave: $(head -1 "$WORK/out")"

expect_status 0 "$QUORVANE" bench --device-root "$ROOT" --progress never --json "$WORK/r.json" 3d
grep -Eq '^3D test: >?[0-9]+\.[0-9] fps'"$PRECISE"'$' "$WORK/out" || fail "3D line: $(grep 3D "$WORK/out")"
grep -Eq '^Mem\. and CPU score: >?[0-9]+\.[0-9]'"$PRECISE"'$' "$WORK/out" || fail "Mem. and CPU line: $(grep Mem "$WORK/out")"

# With the virtual clock no time passes inside a frame: snapshot, loading text, 252 frames, restore.
printf 'menu 40014\nidle\n' >"$WORK/run.txt"
expect_status 0 "$QUORVANE" script --clock virtual --device-root "$ROOT" --dump-frames "$WORK/frames" "$WORK/run.txt"
[ "$(find "$WORK/frames/3d" -name '*.rgb565' -size 153600c | wc -l)" = 255 ] || fail "not 255 frames of the 3D run"

finish
