# The ARM targets refuse an architecture they do not know with one line and a non-zero status, before
# anything is installed or built: make cross, make cross-check and make package with ARCH=mips, two
# architectures at once, or none; and the scripts behind them (install-deps --cross, cross-check,
# cross-arch). The known ones come from the toolchain files cmake/cross-*.cmake.
source "$(dirname "$0")/batch_common.bash" "$@"

KNOWN='\(known: arm64 armhf\)'
# refused WANT_STATUS PATTERN COMMAND...: COMMAND, run from the source folder, ends with WANT_STATUS
# and says exactly one line on stderr, matching PATTERN.
refused() {
  local want=$1 pattern=$2
  shift 2
  expect_status "$want" bash -c 'cd "$0" && exec env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL "$@"' "$SOURCE_DIR" "$@"
  [ "$(wc -l <"$WORK/err")" = 1 ] && grep -Eq -- "$pattern" "$WORK/err" ||
    fail "$*: wanted one line matching '$pattern', got: $(cat "$WORK/err")"
}

refused 2 "\*\*\* make cross: ARCH=mips is not a known architecture $KNOWN" make cross ARCH=mips
refused 2 "\*\*\* make cross: needs ARCH=NAME $KNOWN" make cross
refused 2 "\*\*\* make cross-check: ARCH=arm64 armhf is not a known architecture" make cross-check 'ARCH=arm64 armhf'
refused 2 "\*\*\* make package: ARCH=mips is not a known architecture $KNOWN" make package ARCH=mips
refused 2 "^cross: no architecture given $KNOWN" ./scripts/install-deps --cross
refused 2 "^cross: unknown architecture mips $KNOWN" ./scripts/install-deps --cross mips
refused 2 "^cross: unknown architecture \.\./cross $KNOWN" ./scripts/cross-check ../cross
refused 2 "^cross-check: give one architecture $KNOWN" ./scripts/cross-check
refused 2 "^cross: no architecture given $KNOWN" ./scripts/cross-arch ''
[ ! -e "$SOURCE_DIR/build/cross-mips" ] || fail "make cross ARCH=mips left build/cross-mips"

# What the known ones run on: qemu-user pinned to the multiarch loader (cmake/cross.cmake).
[ "$(cd "$SOURCE_DIR" && scripts/cross-arch arm64 run)" = "qemu-aarch64 -L /" ] || fail "arm64 does not run on qemu-aarch64 -L /"
[ "$(cd "$SOURCE_DIR" && scripts/cross-arch armhf run)" = "qemu-arm -L /" ] || fail "armhf does not run on qemu-arm -L /"
finish
