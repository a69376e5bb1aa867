# Shared by the batch end-to-end tests (sourced; not a test itself).
# Usage in a test: source "$(dirname "$0")/batch_common.bash" "$@"
set -u
QUORVANE=$1
SOURCE_DIR=$2
ROOT="$SOURCE_DIR/device"
GOLDEN_DIR="$SOURCE_DIR/tests/golden"
WORK=$(mktemp -d)
trap 'umount "$WORK"/* 2>/dev/null; rm -rf "$WORK"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# expect_status WANT COMMAND...: runs COMMAND, its stdout in $WORK/out, stderr in $WORK/err.
expect_status() {
  local want=$1
  shift
  "$@" >"$WORK/out" 2>"$WORK/err"
  local got=$?
  if [ "$got" != "$want" ]; then
    fail "exit $got, wanted $want: $*"
    sed 's/^/  stderr: /' "$WORK/err" >&2
  fi
}

# readme_matches HEADING COMMAND...: the first fenced block under README.md's line HEADING must be
# exactly what COMMAND prints (without its lines' leading two-space indent), so that the README
# cannot restate the program's own list otherwise.
readme_matches() {
  local heading=$1
  shift
  local readme listed
  readme=$(awk -v heading="$heading" '$0 == heading { found = 1; next }
                                      found && /^```/ { if (inside) exit; inside = 1; next }
                                      inside { print }' "$SOURCE_DIR/README.md")
  listed=$("$@" | sed 's/^  //')
  [ -n "$readme" ] || fail "no block found under '$heading' in README.md"
  [ "$readme" = "$listed" ] || fail "README.md's block under '$heading' differs from $*:
$(diff <(echo "$readme") <(echo "$listed"))"
}

# compare_golden NAME FILE: FILE must equal tests/golden/NAME.gz byte for byte.
# QUORVANE_UPDATE_GOLDEN=1 rewrites the golden instead; a missing golden fails.
compare_golden() {
  local golden="$GOLDEN_DIR/$1.gz"
  if [ "${QUORVANE_UPDATE_GOLDEN:-0}" = 1 ]; then
    gzip -9n <"$2" >"$golden"
    echo "updated $golden"
  elif [ ! -f "$golden" ]; then
    fail "missing golden $golden (make it with QUORVANE_UPDATE_GOLDEN=1)"
  elif ! gzip -dc "$golden" | cmp -s - "$2"; then
    fail "$2 differs from the golden $golden"
  fi
}

# What the results table puts after a score's text: its precise value and unit; with 2 to 4 runs the
# spread (coefficient of variation) and the range, with 5 or more the interval of the median and the
# outliers; then the CPU-time score where there is one.
PRECISE=' +[0-9]+\.[0-9]+ (fps|pts)( ± +[0-9]+\.[0-9] %  \[ *[0-9]+\.[0-9]+ … +[0-9]+\.[0-9]+\]| \[ *[0-9]+\.[0-9]+, +[0-9]+\.[0-9]+\]( [0-9]+ outliers?)?)?( +[0-9]+\.[0-9]+ (fps|pts))?'

# json_eval FILE EXPR: prints the Python expression EXPR over the JSON document `d` read from FILE.
json_eval() {
  python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); print(eval(sys.argv[2]))' "$1" "$2"
}

# with_xvfb COMMAND...: runs COMMAND on an X server of its own, started for it and ended after it. Xvfb
# picks a free display itself (-displayfd), so tests running side by side never take the same one.
# Returns COMMAND's status, or 1 when Xvfb does not start.
with_xvfb() {
  local display_file="$WORK/xvfb.display" xvfb status
  : >"$display_file"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>"$WORK/xvfb.log" &
  xvfb=$!
  # A minute: a bound for a hang, far above the second Xvfb takes on a busy machine.
  for _ in $(seq 600); do [ -s "$display_file" ] && break; sleep 0.1; done
  if [ ! -s "$display_file" ]; then
    echo "Xvfb did not start: $(head -c 300 "$WORK/xvfb.log")" >&2
    kill "$xvfb" 2>/dev/null
    return 1
  fi
  DISPLAY=":$(head -n1 "$display_file")" "$@"
  status=$?
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  return "$status"
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
  fi
  echo ok
  exit 0
}
