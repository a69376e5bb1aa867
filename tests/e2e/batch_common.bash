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

# What the results table puts after a score's text: its precise value and unit, and with several runs
# the spread (coefficient of variation) and the range.
PRECISE=' +[0-9]+\.[0-9]+ (fps|pts)( ± +[0-9]+\.[0-9] %  \[ *[0-9]+\.[0-9]+ … +[0-9]+\.[0-9]+\])?'

# json_eval FILE EXPR: prints the Python expression EXPR over the JSON document `d` read from FILE.
json_eval() {
  python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); print(eval(sys.argv[2]))' "$1" "$2"
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
  fi
  echo ok
  exit 0
}
