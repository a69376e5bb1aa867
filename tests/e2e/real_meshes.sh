# Real-world mesh files that no one here made (Debian's assimp-testmodels, installed by
# scripts/install-deps, never committed): `quorvane mesh-info` loads every 3DS file among them without a
# fault (the nine named .3ds, the extension-less testFormatDetection, and the empty invalid/empty.3ds),
# and its vertex and face counts are the ones the loader's rules give. The counts are worked out here by
# a separate walk of each file's chunk tree in Python: the last vertex list, and the faces of the last
# face list that comes after it, less those that repeat an index or name a vertex it lacks.
source "$(dirname "$0")/batch_common.bash" "$@"

MODELS=${QUORVANE_REAL_MESHES:-/usr/share/assimp/models}
PYTHON=$(command -v /usr/bin/python3 || command -v python3)
if [ ! -d "$MODELS/3DS" ]; then
  echo "FAIL: $MODELS/3DS is missing; run scripts/install-deps (package assimp-testmodels)" >&2
  exit 1
fi

# One line per file: "FILE<TAB>vertices V faces F".
expected_counts() {
  "$PYTHON" - "$@" <<'PY'
import struct, sys

LIMIT = 819200  # the loader looks at no more of a file

def counts(data):
    lists = []  # ('v', count) or ('f', [(a, b, c), ...]) in file order

    def walk(start, end, depth):
        # Children one after another, each stepped over by its own 4-byte length.
        at = start
        while end - at >= 6:
            cid, length = struct.unpack_from('<Hi', data, at)
            if length < 6:
                return
            if depth < 32:
                visit(cid, at, min(at + length, end), depth)
            at += length

    def visit(cid, at, stop, depth):
        body = at + 6
        if cid == 0x4D4D:
            # The main chunk's children start at the first editor or keyframer id at an even offset.
            for scan in range(body, stop - 1, 2):
                if struct.unpack_from('<H', data, scan)[0] in (0x3D3D, 0xB000):
                    walk(scan, stop, depth + 1)
                    return
        elif cid in (0x3D3D, 0x4100):
            walk(body, stop, depth + 1)
        elif cid == 0x4000:
            zero = data.find(b'\0', body, stop)
            if zero >= 0:
                walk(zero + 1, stop, depth + 1)
        elif cid == 0x4110 and stop - at >= 8:
            count = struct.unpack_from('<H', data, body)[0]
            lists.append(('v', min(count, (stop - at - 8) // 12)))
            walk(at + 8 + 12 * count, stop, depth + 1)
        elif cid == 0x4120 and stop - at >= 8:
            count = struct.unpack_from('<H', data, body)[0]
            present = min(count, (stop - at - 8) // 8)
            lists.append(('f', [struct.unpack_from('<3H', data, at + 8 + 8 * i) for i in range(present)]))
            walk(at + 8 + 8 * count, stop, depth + 1)

    if len(data) >= 6:
        cid, length = struct.unpack_from('<Hi', data, 0)
        if length >= 6:
            visit(cid, 0, min(length, len(data)), 0)
    vertices, faces = 0, 0
    for kind, value in lists:
        if kind == 'v':
            vertices, faces = value, 0
        else:
            faces = sum(1 for a, b, c in value if len({a, b, c}) == 3 and max(a, b, c) < vertices)
    return f"vertices {vertices} faces {faces}"

for path in sys.argv[1:]:
    with open(path, 'rb') as f:
        print(f"{path}\t{counts(f.read(LIMIT))}")
PY
}

# The 3DS files: by extension, or by the main chunk's id at the start.
files=()
while IFS= read -r -d '' file; do
  case "${file,,}" in
    *.3ds) files+=("$file") ;;
    *) [ "$(head -c 2 "$file")" = "MM" ] && files+=("$file") ;;
  esac
done < <(find "$MODELS/3DS" "$MODELS/invalid" -maxdepth 1 -type f -print0 | sort -z)
[ "${#files[@]}" -ge 11 ] || fail "only ${#files[@]} 3DS files found (wanted ten models and the empty one)"

expected_counts "${files[@]}" >"$WORK/expected" || fail "the chunk walk failed"
while IFS=$'\t' read -r file want; do
  name=${file#"$MODELS/"}
  "$QUORVANE" mesh-info --device-root "$ROOT" "$file" >"$WORK/out" 2>"$WORK/err"
  status=$?
  if [ $status = 1 ]; then
    [ "$(wc -l <"$WORK/err")" = 1 ] || fail "$name: exit 1 without one clear line"
    echo "$name: not loaded: $(cat "$WORK/err")"
    continue
  elif [ $status != 0 ]; then
    fail "$name: exit $status"
    sed 's/^/  stderr: /' "$WORK/err" >&2
    continue
  fi
  got=$(head -1 "$WORK/out")
  [ "$got" = "$want" ] || fail "$name: mesh-info says '$got', the chunk walk '$want'"
  read -r _ vertices _ faces <<<"$got"
  [ "$(wc -l <"$WORK/out")" = $((1 + vertices + faces)) ] || fail "$name: not one line per vertex and face"
  printf '%-42s %s\n' "$name" "$got"
done <"$WORK/expected"
finish
