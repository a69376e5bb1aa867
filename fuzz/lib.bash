# Shared by fuzz/ci and fuzz/campaign (sourced): building the fuzz preset, the seed corpus of a run,
# the replay of every seed and regression file, and timed fuzzing of all the targets side by side.
# Layout: fuzz/corpus/<kind>/ committed seeds, fuzz/regressions/<kind>/ inputs that once failed,
# <kind> being 3ds, tga or font; target fuzz_<kind>, dictionary fuzz/<kind>.dict.
set -euo pipefail
FUZZ_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SOURCE_DIR=$(dirname "$FUZZ_DIR")
FUZZ_BUILD=${QUORVANE_FUZZ_BUILD:-$SOURCE_DIR/build/fuzz}
KINDS=(3ds tga font)
# Longest input a fuzzing run makes: the 3DS seeds that matter are small (the bull is 45 KB); a TGA
# must hold its 131,090 bytes; the device's fonts are about 18 KB.
declare -A MAX_LEN=([3ds]=65536 [tga]=131200 [font]=32768)
declare -A INSTALLED=([3ds]="$SOURCE_DIR/device/Program Files/Quorvane/bull.3ds"
                      [tga]="$SOURCE_DIR/device/Program Files/Quorvane/cowskin.tga"
                      [font]="$SOURCE_DIR/device/Windows/Fonts/QuorvaneSans.qbf")
REAL_MESHES=${QUORVANE_REAL_MESHES:-/usr/share/assimp/models}

build_fuzzers() {
  cd "$SOURCE_DIR"
  QUORVANE_FUZZ_DEPS=1 ./scripts/install-deps
  [ -f "$FUZZ_BUILD/build.ninja" ] || cmake --preset fuzz -B "$FUZZ_BUILD" >/dev/null
  cmake --build "$FUZZ_BUILD" --target fuzz_3ds fuzz_tga fuzz_font fuzz_seeds -- -j2 >/dev/null
}

# make_seeds DIR: DIR/<kind>/ gets every hand-made case (large ones included), the installed bull and
# skin, and for 3ds the real-world models; the committed seeds and regressions are added by the caller.
make_seeds() {
  local dir=$1
  "$FUZZ_BUILD/fuzz/fuzz_seeds" "$dir" >/dev/null
  cp "${INSTALLED[3ds]}" "$dir/3ds/installed-bull.3ds"
  cp "${INSTALLED[tga]}" "$dir/tga/installed-cowskin.tga"
  cp "${INSTALLED[font]}" "$dir/font/installed-regular.qbf"
  local model
  while IFS= read -r -d '' model; do
    case "${model,,}" in
      *.3ds) ;;
      *) [ "$(head -c 2 "$model")" = "MM" ] || continue ;;  # a 3DS file by its main chunk, whatever its name
    esac
    cp "$model" "$dir/3ds/real-$(basename "$(dirname "$model")")-$(basename "$model")"
  done < <(find "$REAL_MESHES/3DS" "$REAL_MESHES/invalid" -maxdepth 1 -type f -print0 2>/dev/null)
}

# replay KIND DIR...: every file in the folders through fuzz_KIND once; any fault fails.
replay() {
  local kind=$1
  shift
  local files=()
  local dir
  for dir in "$@"; do
    [ -d "$dir" ] || continue
    while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$dir" -type f ! -name '.*' ! -name README -print0 | sort -z)
  done
  local log
  log=$(mktemp)
  if ! "$FUZZ_BUILD/fuzz/fuzz_$kind" -rss_limit_mb=4096 "${files[@]}" >"$log" 2>&1; then
    tail -40 "$log" >&2
    echo "fuzz: replay of fuzz_$kind FAILED on $(grep -o 'Running: .*' "$log" | tail -1 | cut -d' ' -f2-)" >&2
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
  echo "fuzz: replayed ${#files[@]} files through fuzz_$kind, no fault"
}

# fuzz_all SECONDS WORK: every target at once for SECONDS each; new inputs go to WORK/new-<kind>
# (read with WORK/seeds-<kind>), logs to WORK/<kind>.log, crashes to WORK/crash-<kind>-*.
# Prints executions per second, total executions, coverage and the corpus growth of each.
fuzz_all() {
  local seconds=$1 work=$2
  local kind
  local -A pid
  for kind in "${KINDS[@]}"; do
    mkdir -p "$work/new-$kind"
    "$FUZZ_BUILD/fuzz/fuzz_$kind" -max_total_time="$seconds" -max_len="${MAX_LEN[$kind]}" \
      -dict="$FUZZ_DIR/$kind.dict" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$work/crash-$kind-" "$work/new-$kind" "$work/seeds-$kind" >"$work/$kind.log" 2>&1 &
    pid[$kind]=$!
  done
  local failed=0
  for kind in "${KINDS[@]}"; do
    if ! wait "${pid[$kind]}"; then failed=1; fi
    local execs rate cov units
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$kind.log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/$kind.log")
    units=$(sed -n 's/^stat::new_units_added: *//p' "$work/$kind.log")
    cov=$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$work/$kind.log" | tail -1 || true)
    local first
    first=$(grep -Eo 'INITED cov: [0-9]+ ft: [0-9]+' "$work/$kind.log" | head -1 | cut -d' ' -f2- || true)
    echo "fuzz: fuzz_$kind ${seconds}s: ${rate:-?} exec/s, ${execs:-?} executions; coverage ${first:-?} at start, ${cov:-?} at end; ${units:-0} new inputs"
  done
  local crash
  for crash in "$work"/crash-*; do
    [ -e "$crash" ] || continue
    failed=1
    echo "fuzz: FAILING INPUT $crash (add it under fuzz/regressions/<kind>/ with a test)" >&2
    grep -m1 -E 'ERROR: (AddressSanitizer|libFuzzer|UndefinedBehaviorSanitizer)|runtime error' "$work"/*.log >&2 || true
  done
  return $failed
}
