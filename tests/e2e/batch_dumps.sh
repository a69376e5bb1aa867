# Frame dumps: one file per GXEndDraw, counted per test from 0001, raw or PNG; only the first run.
source "$(dirname "$0")/batch_common.bash" "$@"

expect_status 0 "$QUORVANE" bench --device-root "$ROOT" --clock virtual --runs 2 --dump-frames "$WORK/raw" --screenshot "$WORK/end.png" summary
count=$(find "$WORK/raw/summary" -name '*.rgb565' | wc -l)
[ "$count" = 119 ] || fail "the summary dumped $count frames, wanted 119 (the snapshot and 118 animation frames)"
[ -f "$WORK/raw/summary/0001.rgb565" ] && [ -f "$WORK/raw/summary/0119.rgb565" ] || fail "frames not numbered 0001-0119"
[ "$(stat -c %s "$WORK/raw/summary/0001.rgb565")" = 153600 ] || fail "a raw frame is not 153,600 bytes"
head -c8 "$WORK/end.png" | cmp -s - <(printf '\211PNG\r\n\032\n') || fail "--screenshot is not a PNG"

# The summary's last frame does not depend on the scores it shows when nothing has run ("N/A yet").
compare_golden summary-last.rgb565 "$WORK/raw/summary/0119.rgb565"

# A folder that holds an earlier run's frames (here a longer run's, up to 0340) is refused before the
# run, so that no stale frame is left among the new ones; --replace-frames removes those frames first,
# and only those: the folder then holds this run's frames and whatever else was put there.
for n in $(seq 120 340); do printf 'stale' >"$WORK/raw/summary/$(printf %04d "$n").rgb565"; done
echo notes >"$WORK/raw/summary/notes.txt"
expect_status 1 "$QUORVANE" bench --device-root "$ROOT" --clock virtual --dump-frames "$WORK/raw" summary
grep -qx "quorvane: cannot dump frames into $WORK/raw/summary: it holds 340 frame files of an earlier run (remove them, or add --replace-frames)" \
  "$WORK/err" || fail "a used dump folder: $(cat "$WORK/err")"
[ ! -s "$WORK/out" ] || fail "a used dump folder was refused only after the run"
[ "$(find "$WORK/raw/summary" -name '*.rgb565' | wc -l)" = 340 ] || fail "the refused run touched the folder"
expect_status 0 "$QUORVANE" bench --device-root "$ROOT" --clock virtual --dump-frames "$WORK/raw" --replace-frames \
  --json "$WORK/replaced.json" summary
[ "$(find "$WORK/raw/summary" -name '*.rgb565' | wc -l)" = "$(json_eval "$WORK/replaced.json" 'd["frame_dumps"]["frames"]')" ] ||
  fail "--replace-frames: $(find "$WORK/raw/summary" -name '*.rgb565' | wc -l) frames in the folder for a run of 119"
[ -f "$WORK/raw/summary/notes.txt" ] || fail "--replace-frames removed a file that is no frame"
compare_golden summary-last.rgb565 "$WORK/raw/summary/0119.rgb565"

# --frame-hashes: the hash of every frame the dumps hold, in drawing order (first run only), as the
# hasher of the golden lists computes it from the files; and nothing is dumped for it.
expect_status 0 "$QUORVANE" bench --device-root "$ROOT" --clock virtual --runs 2 --frame-hashes --json "$WORK/hashes.json" float summary
expect_status 0 "$QUORVANE" bench --device-root "$ROOT" --clock virtual --dump-frames "$WORK/h" float summary
for test in float summary; do
  json_eval "$WORK/hashes.json" "'\\n'.join(d['frame_hashes']['$test'])" >"$WORK/ours.txt"
  "$QUORVANE_FRAME_HASH" "$WORK/h/$test/"*.rgb565 >"$WORK/theirs.txt"
  cmp -s "$WORK/ours.txt" "$WORK/theirs.txt" || fail "$test: --frame-hashes differs from the dumped frames' hashes"
  grep -qvE '^[0-9a-f]{16}$' "$WORK/ours.txt" && fail "$test: a hash is not 16 lower-case hex digits"
done
[ "$(json_eval "$WORK/hashes.json" "sorted(d['frame_hashes'])")" = "['float', 'summary']" ] || fail "frame_hashes has other tests"
expect_status 0 "$QUORVANE" bench --device-root "$ROOT" --clock virtual --json "$WORK/plain.json" float
[ "$(json_eval "$WORK/plain.json" "'frame_hashes' in d")" = False ] || fail "frame_hashes without --frame-hashes"

# The results may go into the dumps' folder, which the run makes before it checks its outputs.
expect_status 0 "$QUORVANE" bench --device-root "$ROOT" --dump-frames "$WORK/png" --dump-format png --json "$WORK/png/r.json" summary
[ "$(find "$WORK/png/summary" -name "*.png" | wc -l)" = 119 ] || fail "PNG dumps missing"
[ "$(json_eval "$WORK/png/r.json" 'd["frame_dumps"]["frames"]')" = 119 ] || fail "no results beside the dumps"
finish
