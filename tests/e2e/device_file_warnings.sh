# The device files the 3D test needs, when they cannot be used: bench, script and mesh-info warn on
# every run and say why; the run itself still ends with 0. The handheld stays as it is: a missing file
# is created empty, and the next run warns that it is empty. mesh-info creates nothing.
source "$(dirname "$0")/batch_common.bash" "$@"

DATA="Program Files/Quorvane"
printf 'menu 40014\nidle\n' >"$WORK/3d.txt"

# warns_every_way ROOT PATTERN: bench and script both print a warning matching PATTERN, and the JSON
# lists the problem.
warns_every_way() {
  local root=$1 pattern=$2
  expect_status 0 "$QUORVANE" bench --device-root "$root" --clock virtual --json "$WORK/r.json" 3d
  grep -Eq "^quorvane: warning: the device file $pattern, in device root " "$WORK/err" ||
    fail "bench in $(basename "$root"): no '$pattern' in: $(cat "$WORK/err")"
  json_eval "$WORK/r.json" '"\n".join(p["path"] + " " + p["problem"] for p in d["device_file_problems"])' |
    grep -Eq "$pattern" || fail "r.json of $(basename "$root") does not list '$pattern'"
  expect_status 0 "$QUORVANE" script --device-root "$root" --clock virtual "$WORK/3d.txt"
  grep -Eq "^quorvane: warning: the device file $pattern, in device root " "$WORK/err" ||
    fail "script in $(basename "$root"): no '$pattern' in: $(cat "$WORK/err")"
}

# new_root NAME: a copy of the device root to break.
new_root() {
  cp -r "$ROOT" "$WORK/$1"
  echo "$WORK/$1"
}

BULL='\\Program Files\\Quorvane\\bull\.3ds'
TEXTURE='\\Program Files\\quorvane\\cowskin\.tga'

# A healthy root: not a word.
expect_status 0 "$QUORVANE" bench --device-root "$ROOT" --clock virtual 3d
! grep -q warning "$WORK/err" || fail "a healthy root warned: $(cat "$WORK/err")"

root=$(new_root no-folder)
rm -rf "$root/Program Files"
warns_every_way "$root" "$BULL is missing \(its folder \\\\Program Files does not exist\)"

root=$(new_root folder)
rm "$root/$DATA/bull.3ds" && mkdir "$root/$DATA/bull.3ds"
warns_every_way "$root" "$BULL is a folder"

root=$(new_root link-out)
mv "$root/$DATA/bull.3ds" "$WORK/outside.3ds" && ln -s "$WORK/outside.3ds" "$root/$DATA/bull.3ds"
warns_every_way "$root" "$BULL leads outside the device root"

root=$(new_root empty-texture)
: >"$root/$DATA/cowskin.tga"
warns_every_way "$root" "$TEXTURE is empty"

if [ "$(id -u)" != 0 ]; then
  root=$(new_root unreadable)
  chmod 000 "$root/$DATA/bull.3ds"
  warns_every_way "$root" "$BULL cannot be opened: Permission denied"
fi

# Missing: created empty by the first run, and empty on every later one, which still warns.
root=$(new_root missing)
rm "$root/$DATA/bull.3ds"
expect_status 0 "$QUORVANE" bench --device-root "$root" --clock virtual --json "$WORK/m.json" 3d
grep -Eq "$BULL was missing \(created empty\)" "$WORK/err" || fail "first run: $(cat "$WORK/err")"
json_eval "$WORK/m.json" 'd["missing_files"]' | grep -q 'bull.3ds' || fail "m.json does not list the missing mesh"
[ -f "$root/$DATA/bull.3ds" ] && [ ! -s "$root/$DATA/bull.3ds" ] || fail "the missing mesh was not created empty"
warns_every_way "$root" "$BULL is empty"

# Out of descriptors: some limit between a few and a dozen makes an open fail, and it is named.
emfile=0
for limit in 5 6 7 8 9 10 11 12; do
  (ulimit -n "$limit" && exec "$QUORVANE" bench --device-root "$ROOT" --clock virtual 3d) >"$WORK/out" 2>"$WORK/err"
  status=$?
  [ "$status" = 0 ] || [ "$status" = 1 ] || fail "with $limit descriptors: exit $status: $(cat "$WORK/err")"
  grep -q "warning: the device file .* cannot be opened: Too many open files" "$WORK/err" && emfile=1
done
[ "$emfile" = 1 ] || fail "no run out of descriptors was warned about"

# mesh-info reads the texture too: warned when it is missing, and not created.
root=$(new_root no-texture)
rm "$root/$DATA/cowskin.tga"
expect_status 0 "$QUORVANE" mesh-info --device-root "$root" "$ROOT/$DATA/bull.3ds"
grep -Eq "^quorvane: warning: the device file $TEXTURE is missing, in device root " "$WORK/err" ||
  fail "mesh-info: no warning for the missing texture: $(cat "$WORK/err")"
[ ! -e "$root/$DATA/cowskin.tga" ] || fail "mesh-info created the texture"
finish
