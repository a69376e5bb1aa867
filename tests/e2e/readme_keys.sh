# The README's key block is exactly what `quorvane --list-keys` prints (without its indent), so the
# two cannot drift apart.
source "$(dirname "$0")/batch_common.bash" "$@"

readme_matches "### Keys of the window" "$QUORVANE" --list-keys
finish
