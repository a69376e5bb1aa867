# `make package`'s .deb, made by cpack from this build tree and checked unpacked by scripts/check-package:
# the program, its device root, the desktop entry and the icons are there, and the unpacked program
# finds its own device root and runs bench. A package without its device root is refused by the check.
source "$(dirname "$0")/batch_common.bash" "$@"

build=$(dirname "$QUORVANE")
arch=$(dpkg --print-architecture)
cpack --config "$build/CPackConfig.cmake" -B "$WORK/packages" >"$WORK/cpack.log" 2>&1 ||
  fail "cpack failed: $(tail -n 3 "$WORK/cpack.log")"
deb=$(ls "$WORK"/packages/quorvane_*_"$arch".deb 2>/dev/null)
[ -f "$deb" ] || fail "cpack wrote no quorvane_VERSION_$arch.deb: $(ls "$WORK/packages")"

if [ -f "$deb" ]; then
  expect_status 0 "$SOURCE_DIR/scripts/check-package" "$deb"
  dpkg-deb -f "$deb" Depends | grep -q 'libsdl2-2.0-0' || fail "the package does not depend on SDL2's library"

  # The same package without its device root: the check must say so, and fail.
  mkdir "$WORK/broken"
  dpkg-deb -R "$deb" "$WORK/broken/tree"
  rm -rf "$WORK/broken/tree/usr/share/quorvane"
  dpkg-deb -b "$WORK/broken/tree" "$WORK/broken/quorvane.deb" >/dev/null
  expect_status 1 "$SOURCE_DIR/scripts/check-package" "$WORK/broken/quorvane.deb"
  grep -q 'lacks the bull or the font' "$WORK/err" || fail "a package without its device root passed: $(cat "$WORK/err")"
fi
finish
