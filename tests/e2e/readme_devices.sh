# The README's block of display profiles is exactly what `quorvane --list-devices` prints, so a
# profile added to the program cannot be missing from it.
source "$(dirname "$0")/batch_common.bash" "$@"

readme_matches "## Display profiles" "$QUORVANE" --list-devices
finish
