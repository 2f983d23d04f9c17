#!/usr/bin/env bash
# Builds the pinned Maximus BBS once per build tree, for the rig's cases:
#
#   build_maximus.sh RIG_DIR TARBALL PROBE_SOURCE
#
# RIG_DIR (inside the build tree) receives the unpacked source (src/), the
# installed board that every case copies (pristine/), the build log, the
# record offsets of this Maximus (record-offsets.txt) and, when all went
# well, the marker "built". Maximus writes its install prefix into its
# configuration and its library paths, so it is installed with the prefix
# RIG_DIR/board, the path at which every case later runs its own copy.
#
# Exits 0 when Maximus is ready, 77 (skipped) when this machine cannot
# build it (the reason is printed and kept in RIG_DIR/skip-reason), and 1
# on a failure. With VANTRY_MAXIMUS_REQUIRED=1, as in CI, a machine that
# cannot build it is a failure too.
set -uo pipefail

if [ $# -ne 3 ]; then
  echo "usage: build_maximus.sh RIG_DIR TARBALL PROBE_SOURCE" >&2
  exit 2
fi
rig="$1"
tarball="$2"
probe="$3"

# The source this rig is pinned to.
readonly MAXIMUS_SHA256=654bc326a739148447bad043ccf48a46fce1c4b5dbb088c42c53c3176cfc2c79
readonly MAXIMUS_DIR=maximus-f91b101

mkdir -p "$rig"
exec 9> "$rig/.build.lock"
flock 9

skip() {
  printf '%s\n' "$*" > "$rig/skip-reason"
  echo "Maximus rig skipped: $*"
  if [ "${VANTRY_MAXIMUS_REQUIRED:-0}" = 1 ]; then
    echo "VANTRY_MAXIMUS_REQUIRED=1: the rig must run here" >&2
    exit 1
  fi
  exit 77
}

fail() {
  printf 'Maximus build failed: %s\n' "$*" > "$rig/skip-reason"
  echo "Maximus build failed: $*" >&2
  if [ -f "$rig/build.log" ]; then
    echo "--- last lines of $rig/build.log:" >&2
    tail -n 30 "$rig/build.log" >&2
  fi
  exit 1
}

if [ -f "$rig/built" ] && [ -d "$rig/pristine" ]; then
  echo "Maximus already built in $rig"
  exit 0
fi
rm -f "$rig/built" "$rig/skip-reason"

for tool in tmux bison gcc make tar sha256sum flock; do
  command -v "$tool" > /dev/null || skip "no $tool (apt-get install tmux bison build-essential)"
done
if [ ! -f /usr/include/ncurses.h ] && [ ! -f /usr/include/curses.h ]; then
  skip "no curses headers (apt-get install libncurses-dev)"
fi
if [ ! -f "$tarball" ]; then
  skip "no Maximus source at \"$tarball\" (set VANTRY_MAXIMUS_SOURCE)"
fi
if ! echo "$MAXIMUS_SHA256  $tarball" | sha256sum --check --status; then
  fail "\"$tarball\" is not the pinned source (sha256 differs)"
fi

src="$rig/src"
board="$rig/board"
log="$rig/build.log"
rm -rf "$src" "$board" "$rig/pristine"
mkdir -p "$src"
: > "$log"

echo "Building Maximus from $tarball (log: $log)"
started=$SECONDS
tar -xzf "$tarball" -C "$src" || fail "cannot unpack \"$tarball\""
maxsrc="$src/$MAXIMUS_DIR"
[ -d "$maxsrc" ] || fail "\"$tarball\" holds no $MAXIMUS_DIR"

# Maximus's own build asks questions when it finds a terminal: give it none.
(
  cd "$maxsrc" &&
    nice -n 19 ./configure --prefix="$board" &&
    nice -n 19 make build &&
    mkdir -p "$board/etc" &&
    : > "$board/etc/user.bbs" &&
    nice -n 19 make install
) < /dev/null >> "$log" 2>&1 || fail "configure, make build or make install"

for program in max silt; do
  [ -x "$board/bin/$program" ] || fail "no $board/bin/$program after make install"
done

# A fresh board lacks the message bases of the areas a new caller starts
# in (1 and 2): Maximus stops at "Invalid current message area" without
# them. make install creates the echo area's empty Squish base; the others
# start as copies of it.
empty_base="$board/spool/msgbase/muffin"
[ -f "$empty_base.sqd" ] && [ -f "$empty_base.sqi" ] ||
  fail "make install created no empty message base ($empty_base.sqd)"
bases="$(awk '
  tolower($1) == "msgarea" { area = $2 }
  tolower($1) == "path" && (area == "1" || area == "2") { print $2 }
' "$board/etc/msgarea.ctl")"
[ -n "$bases" ] || fail "no paths of message areas 1 and 2 in etc/msgarea.ctl"
for base in $bases; do
  mkdir -p "$board/$(dirname "$base")"
  cp "$empty_base.sqd" "$board/$base.sqd"
  cp "$empty_base.sqi" "$board/$base.sqi"
done

# Where this compiler puts the user record's fields, with the flags
# Maximus is built with.
includes=()
for dir in unix/include slib msgapi btree max prot mex; do
  includes+=("-I$maxsrc/$dir")
done
gcc -DUNIX -funsigned-bitfields "${includes[@]}" -o "$rig/record_offsets" \
  "$probe" >> "$log" 2>&1 || fail "cannot compile $probe"
"$rig/record_offsets" > "$rig/record-offsets.txt" ||
  fail "record_offsets did not run"

# The installed tree as every case starts from it.
mv "$board" "$rig/pristine" || fail "cannot keep the installed board"
touch "$rig/built"
echo "Maximus built and installed in $((SECONDS - started)) s"
echo "User record of this build:"
cat "$rig/record-offsets.txt"
