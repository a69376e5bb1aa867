# Standard output that cannot take what a command prints (a full device, a closed descriptor, a pipe
# whose reader is gone): the command says so in one line and exits 1, and a bench run still writes
# every file it was asked for. A closed standard output never lends its number to one of those files.
source "$(dirname "$0")/batch_common.bash" "$@"

# to_sink SINK COMMAND...: runs COMMAND with its standard output on SINK (full, closed, pipe: a pipe
# already closed at its reading end, so there is no race with a reader), stderr in $WORK/err.
to_sink() {
  local sink=$1
  shift
  case $sink in
    full) "$@" >/dev/full 2>"$WORK/err" ;;
    closed) "$@" >&- 2>"$WORK/err" ;;
    # Python ignores SIGPIPE, but starts the program with the default action, as a shell does.
    pipe) python3 -c 'import os, subprocess, sys
r, w = os.pipe()
os.close(r)
sys.exit(subprocess.call(sys.argv[1:], stdout=w))' "$@" 2>"$WORK/err" ;;
  esac
  status=$?
}

declare -A why=([full]='No space left on device' [closed]='closed|Bad file descriptor' [pipe]='Broken pipe')
BULL="$ROOT/Program Files/Quorvane/bull.3ds"
for sink in full closed pipe; do
  for command in --help --version --list-keys --list-devices mesh-info bench; do
    rm -f "$WORK/r.json" "$WORK/r.csv"
    case $command in
      mesh-info) to_sink "$sink" "$QUORVANE" mesh-info --device-root "$ROOT" "$BULL" ;;
      bench) to_sink "$sink" "$QUORVANE" bench --device-root "$ROOT" --clock virtual --progress never \
        --json "$WORK/r.json" --csv "$WORK/r.csv" display summary ;;
      *) to_sink "$sink" "$QUORVANE" "$command" ;;
    esac
    [ "$status" = 1 ] || fail "$command to $sink: exit $status"
    [ "$(wc -l <"$WORK/err")" = 1 ] && grep -Eq "^quorvane: .*(${why[$sink]})" "$WORK/err" ||
      fail "$command to $sink: not one line saying '${why[$sink]}': $(cat "$WORK/err")"
    if [ "$command" = bench ]; then
      # The files are whole, and the table went to none of them.
      json_eval "$WORK/r.json" 'd["tests"]' >/dev/null || fail "bench to $sink: r.json is not JSON"
      [ "$(wc -l <"$WORK/r.csv")" = 8 ] && head -1 "$WORK/r.csv" | grep -q '^device,score,' ||
        fail "bench to $sink: r.csv is not the CSV: $(head -2 "$WORK/r.csv")"
    fi
  done
done

# With --json -, standard output holds the JSON: losing it is the failure; the CSV is still written.
rm -f "$WORK/r.csv"
to_sink pipe "$QUORVANE" bench --device-root "$ROOT" --clock virtual --json - --csv "$WORK/r.csv" summary
[ "$status" = 1 ] || fail "--json - to a closed pipe: exit $status"
grep -q '^quorvane: cannot write to standard output: Broken pipe$' "$WORK/err" || fail "--json - lost: $(cat "$WORK/err")"
[ -s "$WORK/r.csv" ] || fail "--json - to a closed pipe lost the CSV"

# Standard output by another name (/dev/stdout, /dev/fd/1, the file it is redirected to) holds the JSON
# or the CSV alone, as with -: the table goes to stderr, never into the same stream.
for name in /dev/stdout /dev/fd/1 "$WORK/stdout.txt"; do
  for option in --json --csv; do
    "$QUORVANE" bench --device-root "$ROOT" --clock virtual --progress never $option "$name" integer \
      >"$WORK/stdout.txt" 2>"$WORK/err"
    status=$?
    [ "$status" = 0 ] || fail "$option $name: exit $status: $(cat "$WORK/err")"
    if [ $option = --json ]; then
      json_eval "$WORK/stdout.txt" 'd["tests"]' >/dev/null || fail "$option $name: standard output is not the JSON alone"
    else
      [ "$(wc -l <"$WORK/stdout.txt")" = 8 ] && head -1 "$WORK/stdout.txt" | grep -q '^device,score,' ||
        fail "$option $name: standard output is not the CSV alone: $(head -3 "$WORK/stdout.txt")"
    fi
    grep -q '^Results on portrait565' "$WORK/err" || fail "$option $name: the table did not go to stderr"
  done
done

# A script prints nothing to standard output, so a closed one is no failure.
printf 'wait 10\n' >"$WORK/wait.txt"
to_sink closed "$QUORVANE" script --device-root "$ROOT" --clock virtual "$WORK/wait.txt"
[ "$status" = 0 ] || fail "script with stdout closed: exit $status: $(cat "$WORK/err")"
finish
