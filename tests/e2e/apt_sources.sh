# scripts/apt-sources, which tells `make fresh-check` the machine's Debian mirror: both apt formats,
# with the entries apt itself would skip (deb-src, disabled stanzas, comments, other file endings).
set -u
SOURCE_DIR=$2
apt=$(mktemp -d)
trap 'rm -rf "$apt"' EXIT
mkdir "$apt/sources.list.d"

cat >"$apt/sources.list" <<'EOF'
# deb http://commented.example/debian bookworm main
deb http://one.example/debian bookworm main contrib   # trailing comment
deb-src http://one.example/debian bookworm main
deb [arch=amd64] http://opts.example/debian bookworm-updates main
deb [ arch=amd64 signed-by=/usr/share/keyrings/k.gpg ] http://spaced.example/debian bookworm-security main
deb
EOF
cat >"$apt/sources.list.d/extra.list" <<'EOF'
deb http://extra.example/debian trixie main
EOF
echo 'deb http://ignored.example/debian bookworm main' >"$apt/sources.list.d/off.list.disabled"
cat >"$apt/sources.list.d/debian.sources" <<'EOF'
Types: deb
# a comment inside the stanza
URIs: http://a.example/debian http://b.example/debian
Suites: bookworm
 bookworm-updates
Components: main  non-free-firmware
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

types: deb deb-src
uris: http://lower.example/debian-security
suites: bookworm-security
components: main

Types: deb-src
URIs: http://src-only.example/debian
Suites: bookworm
Components: main

Types: deb
URIs: http://disabled.example/debian
Suites: bookworm
Components: main
Enabled: no
EOF
printf 'Types: deb\nURIs: http://ignored.example/debian\nSuites: bookworm\nComponents: main\n' \
  >"$apt/sources.list.d/off.sources.disabled-by-someone"

expected='http://one.example/debian bookworm main contrib
http://opts.example/debian bookworm-updates main
http://spaced.example/debian bookworm-security main
http://extra.example/debian trixie main
http://a.example/debian bookworm main non-free-firmware
http://a.example/debian bookworm-updates main non-free-firmware
http://b.example/debian bookworm main non-free-firmware
http://b.example/debian bookworm-updates main non-free-firmware
http://lower.example/debian-security bookworm-security main'

got=$(bash "$SOURCE_DIR/scripts/apt-sources" "$apt") || { echo "FAIL: apt-sources exited with $?" >&2; exit 1; }
if [ "$got" != "$expected" ]; then
  echo "FAIL: apt-sources printed:" >&2
  diff <(echo "$expected") <(echo "$got") >&2
  exit 1
fi

# An apt folder with no sources at all prints nothing and succeeds.
empty=$(mktemp -d)
got=$(bash "$SOURCE_DIR/scripts/apt-sources" "$empty"); status=$?
rm -rf "$empty"
[ "$status" = 0 ] && [ -z "$got" ] || { echo "FAIL: an empty apt folder gave exit $status and '$got'" >&2; exit 1; }
echo "apt-sources: both formats read, and what apt skips left out"
