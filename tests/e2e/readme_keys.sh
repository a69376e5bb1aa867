# The README's key block is exactly what `quorvane --list-keys` prints (without its indent), so the
# two cannot drift apart.
source "$(dirname "$0")/batch_common.bash" "$@"

readme=$(awk '/^### Keys of the window/ { found = 1; next }
              found && /^```/ { if (inside) exit; inside = 1; next }
              inside { print }' "$SOURCE_DIR/README.md")
listed=$("$QUORVANE" --list-keys | sed 's/^  //')
[ -n "$readme" ] || fail "no key block found in README.md"
[ "$readme" = "$listed" ] || fail "README.md's key block differs from --list-keys:
$(diff <(echo "$readme") <(echo "$listed"))"
finish
