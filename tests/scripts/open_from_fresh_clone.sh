#!/usr/bin/env bash
# The README's first command as a new user runs it: scripts/open with no
# arguments in a fresh clone of SOURCE (its last commit), in a new folder,
# with nothing of the caller's session around it (no display, no prefix, no
# build folder of its own yet). It must write the sample's picture, or,
# while no renderer starts, end with the hint that the README documents.
# Usage: open_from_fresh_clone.sh SOURCE
set -euo pipefail
source=$(realpath "${1:?usage: open_from_fresh_clone.sh SOURCE}")
work=$(mktemp -d --tmpdir objfmt-fresh-clone-XXXXXX)
trap 'rm -rf "$work"' EXIT

git clone --quiet "$source" "$work/clone"
mkdir "$work/user"
cd "$work/user"
status=0
# The caller's cap on build jobs alone goes through: it shares the machine.
env -i PATH="$PATH" HOME="$HOME" TMPDIR="${TMPDIR:-/tmp}" ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL="$CMAKE_BUILD_PARALLEL_LEVEL"} \
  "$work/clone/scripts/open" >"$work/out" 2>"$work/err" || status=$?

fail() {
  echo "FAIL: $*" >&2
  echo "--- exit status $status; standard output:" >&2
  cat "$work/out" >&2
  echo "--- standard error:" >&2
  cat "$work/err" >&2
  exit 1
}

[ -f "$work/clone/build/win32/CMakeCache.txt" ] || fail "the clone's own build folder was not made"
[ -f "$work/clone/build/win32/wineprefix/system.reg" ] || fail "the clone's own Wine prefix was not made"

hint="objhost: read continue failed: errCannotRead (-30501) (the file could not be read, or the renderer did not start: --layer takes the scene as a 3D layer without rows)"
if [ "$status" -eq 0 ]; then
  # "wrote NAME (W x H)", NAME as objhost was given it: here, in the user's folder.
  line=$(grep -E '^wrote .+ \([0-9]+ x [0-9]+\)$' "$work/out" | tail -n 1) || fail "no 'wrote' line"
  name=${line#wrote }
  name=${name% (*}
  size=${line##* (}
  size=${size%)}
  [ "$name" = still_life.png ] || fail "the picture is named '$name', not after the sample"
  [ -f "$name" ] || fail "$name was not written"
  # The signature, then IHDR's width and height, big-endian, at bytes 16 to 23.
  [ "$(head -c 8 "$name" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$name is no PNG"
  read -r width height < <(od -An -j16 -N8 -tu1 "$name" |
    awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
  [ "$width x $height" = "$size" ] || fail "$name is $width x $height, not the $size it names"
  [ "$size" = "1024 x 1024" ] || fail "without a display the sample opens at 1024 x 1024, not $size"
else
  [ "$status" -eq 1 ] || fail "ended with $status"
  [ "$(tail -n 1 "$work/err")" = "$hint" ] || fail "did not end with the hint"
  [ -z "$(ls -A)" ] || fail "a failed open left files behind: $(ls -A)"
fi
echo "open from a fresh clone: exit status $status"
