# The four 2D screens through `quorvane bench`: every frame of the Display, Integer and Float schedules
# as dumped must match the golden per-frame hashes of the unit tests (the first and last dump of a test
# are its screen snapshot), the summary leaves its 118 frames after its snapshot, and the four slot
# texts have their formats.
source "$(dirname "$0")/batch_common.bash" "$@"

expect_status 0 "$QUORVANE" bench --device-root "$ROOT" --progress never --dump-frames "$WORK/d" \
  display float integer summary
grep -Eq '^Display test: >?[0-9]+\.[0-9]{2} fps'"$PRECISE"'$' "$WORK/out" || fail "display: $(grep Display "$WORK/out")"
grep -Eq '^Float test: >?[0-9]+\.[0-9]{3} fps'"$PRECISE"'$' "$WORK/out" || fail "float: $(grep 'Float test' "$WORK/out")"
grep -Eq '^Integer test: >?[0-9]+\.[0-9]{2} fps'"$PRECISE"'$' "$WORK/out" || fail "integer: $(grep Integer "$WORK/out")"
grep -Eq '^Real Float test: >?[0-9]+\.[0-9]'"$PRECISE"'$' "$WORK/out" || fail "real float: $(grep Real "$WORK/out")"

# hashes DIR FIRST COUNT: the 64-bit FNV-1a hash of each dumped frame, as the unit tests compute it.
hashes() {
  local files=() n
  for ((n = $2; n < $2 + $3; n++)); do files+=("$(printf '%s/%04d.rgb565' "$1" "$n")"); done
  if [ -n "${QUORVANE_FRAME_HASH:-}" ]; then
    "$QUORVANE_FRAME_HASH" "${files[@]}"
    return
  fi
  python3 - "${files[@]}" <<'PY'
import sys
for name in sys.argv[1:]:
    h = 14695981039346656037
    for b in open(name, "rb").read():
        h = ((h ^ b) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    print(f"{h:016x}")
PY
}

# check TEST FRAMES FIRST: the schedule's frames start at dump FIRST; one snapshot dump follows them.
check() {
  local total=$(($2 + $3))
  local count
  count=$(find "$WORK/d/$1" -name '*.rgb565' | wc -l)
  [ "$count" = "$total" ] || fail "$1 dumped $count frames, wanted $total"
  hashes "$WORK/d/$1" "$3" "$2" | cmp -s - "$GOLDEN_DIR/$1_frames.txt" || fail "$1 frames differ from $1_frames.txt"
}
check display 367 2
check integer 380 2
check float 10 3   # the snapshot, then the "Wait..." notice
count=$(find "$WORK/d/summary" -name '*.rgb565' | wc -l)
[ "$count" = 119 ] || fail "the summary dumped $count frames, wanted its snapshot and 118"
finish
