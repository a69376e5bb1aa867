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

# The results may go into the dumps' folder, which the run makes before it checks its outputs.
expect_status 0 "$QUORVANE" bench --device-root "$ROOT" --dump-frames "$WORK/png" --dump-format png --json "$WORK/png/r.json" summary
[ "$(find "$WORK/png/summary" -name "*.png" | wc -l)" = 119 ] || fail "PNG dumps missing"
[ "$(json_eval "$WORK/png/r.json" 'd["frameDumps"]["frames"]')" = 119 ] || fail "no results beside the dumps"
finish
