# Other display profiles: screenshots and frame dumps are in screen order whatever the frame buffer's
# layout, so the rotated and inverted handhelds show exactly the portrait goldens.
source "$(dirname "$0")/batch_common.bash" "$@"

for device in rotated565 inverted565; do
  printf 'ctrl a\nwait 200\ndump %s\n' "$WORK/about-$device.rgb565" >"$WORK/about.txt"
  expect_status 0 "$QUORVANE" script --device "$device" --device-root "$ROOT" --clock virtual "$WORK/about.txt"
  gzip -dc "$GOLDEN_DIR/about.rgb565.gz" | cmp -s - "$WORK/about-$device.rgb565" || fail "$device: About differs from portrait"

  expect_status 0 "$QUORVANE" bench --device "$device" --device-root "$ROOT" --clock virtual --dump-frames "$WORK/$device" summary
  grep -q "^Results on $device " "$WORK/out" || fail "$device: the table does not name the profile"
  last=$(ls "$WORK/$device/summary" | sort | tail -1)
  gzip -dc "$GOLDEN_DIR/summary-last.rgb565.gz" | cmp -s - "$WORK/$device/summary/$last" ||
    fail "$device: the summary's last frame ($last) differs from portrait"
done
# Only where y_pitch is above 0 does the summary take a snapshot (one more frame).
[ "$(ls "$WORK/rotated565/summary" | wc -l)" = 119 ] || fail "rotated565: not 119 frames"
[ "$(ls "$WORK/inverted565/summary" | wc -l)" = 118 ] || fail "inverted565: not 118 frames"

# 5-5-5 pixels: the shell's colours round differently, so the summary has a golden of its own.
expect_status 0 "$QUORVANE" bench --device portrait555 --device-root "$ROOT" --clock virtual --dump-frames "$WORK/555" summary
compare_golden summary-last-555.rgb565 "$WORK/555/summary/$(ls "$WORK/555/summary" | sort | tail -1)"

expect_status 0 "$QUORVANE" bench --device portrait555 --device-root "$ROOT" --json "$WORK/555.json" integer
[ "$(json_eval "$WORK/555.json" 'd["device"]')" = "{'name': 'portrait555', 'x_pitch': 2, 'y_pitch': 480, 'format': '5-5-5'}" ] ||
  fail "the JSON does not name portrait555: $(json_eval "$WORK/555.json" 'd["device"]')"
# Every test, on every profile, runs to its end (under the asan preset this is the sanitizer's run).
for device in $("$QUORVANE" --list-devices | awk '{ print $1 }'); do
  expect_status 0 "$QUORVANE" bench --device "$device" --device-root "$ROOT" --clock virtual
  [ "$(grep -c -E '^(Integer test|Float test|Display test|Flicker|3D test|Mem. and CPU score|Real Float test): ' "$WORK/out")" = 7 ] ||
    fail "$device: the full bench did not print seven results"
  grep -q 'N/A yet' "$WORK/out" && fail "$device: a score was left unset"
done
finish
