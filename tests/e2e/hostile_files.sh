# Hostile inputs and outputs through the real program: the exit status says what happened (1 a file
# could not be read or written, 2 bad usage), in one line; outputs keep links, streams and devices as
# they are; a reader creates nothing in the device root.
source "$(dirname "$0")/batch_common.bash" "$@"

one_line() {
  [ "$(wc -l <"$WORK/err")" = 1 ] || fail "not one line on stderr for $1: $(cat "$WORK/err")"
  grep -q "$2" "$WORK/err" || fail "$1: no '$2' in: $(cat "$WORK/err")"
}

# Scripts that are no script: a folder, no standard input, endless input, an endless line.
expect_status 2 "$QUORVANE" script --device-root "$ROOT" "$WORK"
one_line "a folder" "is a folder, not a file"
expect_status 2 "$QUORVANE" script --device-root "$ROOT" - <&-
one_line "closed stdin" "standard input is closed"
expect_status 2 "$QUORVANE" script --device-root "$ROOT" /dev/zero
one_line "/dev/zero" "is larger than 4 MiB"
{ echo idle; head -c 10000 /dev/zero | tr '\0' 9; echo; } >"$WORK/long.txt"
expect_status 2 "$QUORVANE" script --device-root "$ROOT" "$WORK/long.txt"
one_line "a long line" "line 2: longer than 4096 bytes"
# A missing script is a file that cannot be read: 1, as for every input.
expect_status 1 "$QUORVANE" script --device-root "$ROOT" "$WORK/no-such-script.txt"
one_line "a missing script" "No such file or directory"
# What the user typed comes back escaped and short.
printf 'menu %s\n' "$(head -c 4000 /dev/zero | tr '\0' 7)" >"$WORK/words.txt"
expect_status 2 "$QUORVANE" script --device-root "$ROOT" "$WORK/words.txt"
one_line "a huge number" "'7777777777777777777777777777777777777777\.\.\.' is not a menu ID"
[ "$(wc -c <"$WORK/err")" -lt 300 ] || fail "the error line is $(wc -c <"$WORK/err") bytes"
printf 'key \033[2J\n' >"$WORK/escape.txt"
expect_status 2 "$QUORVANE" script --device-root "$ROOT" "$WORK/escape.txt"
one_line "an escape sequence" "unknown key '\\\\x1b\[2J'"
! grep -q $'\033' "$WORK/err" || fail "a raw escape character reached stderr"
# A NUL would cut a file name short ("a" written for "a\0b.png"): the line is bad, and nothing is written.
printf 'shot %s\0b.png\n' "$WORK/a" >"$WORK/nul.txt"
expect_status 2 "$QUORVANE" script --device-root "$ROOT" --clock virtual - <"$WORK/nul.txt"
one_line "a NUL in a file name" "standard input: line 1: holds a NUL byte"
[ ! -e "$WORK/a" ] || fail "a script line with a NUL wrote $WORK/a"
# Paths given on the command line or in the environment come back escaped, on one line.
for given in $'x\e]0;pwned\a' $'x\ny'; do
  expect_status 1 "$QUORVANE" bench --device-root "$given" integer
  one_line "device root $(printf %q "$given")" 'device root "x\\\(x1b\]0;pwned\\x07\|ny\)" does not exist'
  ! grep -q $'[\033\a]' "$WORK/err" || fail "a raw control character reached stderr: $(printf %q "$given")"
done

# Baselines follow the same rule as scripts, checked before anything runs: one that cannot be read is
# 1; a folder, endless input, or a file that holds no results is 2. Its texts come back escaped.
printf '{"device": 3' >"$WORK/cut.json"
echo '{}' >"$WORK/empty.json"
echo '{"scores": {"integer": {"median": "fast"}}}' >"$WORK/no-numbers.json"
printf '%s' '{"device": {"name": "a\u0000b\u001b[2Jc"}, "scores": {"integer": {"median": 100}}}' >"$WORK/odd.json"
echo '{"schema": "other-tool/1", "scores": {"integer": {"median": 100}}}' >"$WORK/other.json"
echo '{"schema": "quorvane-results/9", "scores": {"integer": {"median": 100}}}' >"$WORK/newer.json"
baselines=(
  "1|$WORK/no-such.json|No such file or directory"
  "2|$WORK|is a folder, not a file"
  "2|/dev/zero|is larger than 4 MiB"
  "2|$WORK/cut.json|parse error"
  "2|$WORK/empty.json|it holds no results"
  "2|$WORK/no-numbers.json|it holds no results"
  "2|$WORK/other.json|not a Quorvane results file (its schema is other-tool/1)"
  "2|$WORK/newer.json|written by a newer Quorvane (quorvane-results/9)"
)
for row in "${baselines[@]}"; do
  IFS='|' read -r want file message <<<"$row"
  expect_status "$want" "$QUORVANE" bench --device-root "$ROOT" --baseline "$file" summary
  one_line "--baseline $file" "$message"
  [ ! -s "$WORK/out" ] || fail "--baseline $file was refused only after the run"
done
expect_status 0 "$QUORVANE" bench --device-root "$ROOT" --clock virtual --baseline "$WORK/odd.json" integer
grep -q '^Compared with .*odd.json (a\\x00b\\x1b\[2Jc):$' "$WORK/out" || fail "the baseline's name: $(grep Compared "$WORK/out")"
grep -q '^  Real Float test: ' "$WORK/out" || fail "the comparison was cut short: $(cat "$WORK/out")"
! grep -q $'\033' "$WORK/out" || fail "a raw escape character reached the table"

# mesh-info reads and never writes: no cowskin.tga appears in a root without one, and lost output fails.
mkdir -p "$WORK/root/Program Files/Quorvane"
BULL="$ROOT/Program Files/Quorvane/bull.3ds"
expect_status 0 "$QUORVANE" mesh-info --device-root "$WORK/root" "$BULL"
[ -z "$(ls -A "$WORK/root/Program Files/Quorvane")" ] || fail "mesh-info created $(ls "$WORK/root/Program Files/Quorvane")"
"$QUORVANE" mesh-info --device-root "$ROOT" "$BULL" >/dev/full 2>"$WORK/err"
[ $? = 1 ] || fail "mesh-info > /dev/full did not exit 1"
one_line "mesh-info > /dev/full" "cannot write the output: No space left on device"

# Outputs: a link to a file stays a link, a FIFO gets the bytes, /dev/null stays a device; a folder is
# refused before the run.
mkdir -p "$WORK/data"
echo old >"$WORK/data/results.json"
ln -s data/results.json "$WORK/link.json"
mkfifo "$WORK/fifo.csv"
cat "$WORK/fifo.csv" >"$WORK/from-fifo.csv" &
reader=$!
expect_status 0 "$QUORVANE" bench --device-root "$ROOT" --progress never --clock virtual \
  --json "$WORK/link.json" --csv "$WORK/fifo.csv" summary
wait "$reader"
[ -L "$WORK/link.json" ] || fail "the link was replaced"
grep -q '"results"' "$WORK/data/results.json" || fail "the link's target was not written"
[ -p "$WORK/fifo.csv" ] || fail "the FIFO was replaced"
[ -s "$WORK/from-fifo.csv" ] || fail "nothing came through the FIFO"
[ "$(ls "$WORK/data")" = results.json ] || fail "files left beside the target: $(ls "$WORK/data")"
expect_status 0 "$QUORVANE" bench --device-root "$ROOT" --progress never --clock virtual --json /dev/null summary
[ -c /dev/null ] || fail "/dev/null is no longer a device"
expect_status 1 "$QUORVANE" bench --device-root "$ROOT" --progress never --json "$WORK/data" summary
one_line "--json FOLDER" "it is a folder"

# Outputs refused before the run, not after it: a path of 4,094 bytes whose folder leaves no room for
# the temporary name beside it (1), and a file where the frame dumps will make a test's folder (2).
long=$WORK
while [ $((${#long} + 202 + 2)) -lt 4094 ]; do long=$long/$(printf 'd%.0s' $(seq 200)); done
long=$long/$(printf 'e%.0s' $(seq $((4094 - ${#long} - 3))))
mkdir -p "$long"
[ ${#long} = 4092 ] || fail "the long folder is ${#long} bytes"
expect_status 1 "$QUORVANE" bench --device-root "$ROOT" --clock virtual --json "$long/r" integer
one_line "a 4,094-byte --json path" "File name too long"
[ ! -s "$WORK/out" ] || fail "a 4,094-byte --json path was refused only after the run"
expect_status 2 "$QUORVANE" bench --device-root "$ROOT" --clock virtual --dump-frames "$WORK/frames" \
  --json "$WORK/frames/display" display
one_line "--json DIR/display" "^quorvane: --json and --dump-frames both write $WORK/frames/display$"
[ ! -s "$WORK/out" ] || fail "--json DIR/display was refused only after the run"

# A file size limit (ulimit -f) fails the write that passes it, in one line, exit 1, and leaves no
# temporary file: results, frame dumps and a script's shot alike.
mkdir -p "$WORK/limited"
limited() { bash -c 'ulimit -f 2; exec "$@"' limited "$@"; }
echo "shot $WORK/limited/a.png" >"$WORK/shot.txt"
for command in "bench --json $WORK/limited/r.json integer" "bench --dump-frames $WORK/limited/frames integer" \
  "script $WORK/shot.txt"; do
  # shellcheck disable=SC2086 # the command's words
  expect_status 1 limited "$QUORVANE" $command --device-root "$ROOT" --clock virtual
  one_line "ulimit -f 2: $command" "File too large"
  [ -z "$(find "$WORK/limited" -name '*.tmp-*')" ] || fail "ulimit -f 2: $command left $(find "$WORK/limited" -name '*.tmp-*')"
done
[ ! -e "$WORK/limited/r.json" ] && [ ! -e "$WORK/limited/a.png" ] || fail "ulimit -f 2 left a partial file"
finish
