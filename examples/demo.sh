#!/usr/bin/env bash
# Builds vantryp and runs it on the example setup the way a front-end
# mailer's event batch would: a call has just come in, its Caller ID block
# stands at the end of the mailer log, and the program decides what the BBS
# batch file does with the caller.
#
# The setup is copied into examples/run/ (rebuilt on every run), so the
# files under examples/ stay as they are. Works from any directory.
set -euo pipefail

examples="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$examples")"
build="$root/build"
run="$examples/run"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja
fi
cmake --build "$build" --target vantryp

rm -rf "$run"
mkdir -p "$run"
cp "$examples/vantry.cfg" "$examples/PhoneList.txt" "$run/"

# The mailer log: the history of earlier calls, then the block of the call
# at hand, stamped now. One reading of the clock gives every field, so the
# stamp and the Caller ID date and time agree even at a minute's turn.
read -r day month clock mmdd hhmm < <(LC_ALL=C date '+%d %b %H:%M:%S %m%d %H%M')
stamp="  $day $month $clock MAX "
{
  cat "$examples/Mailer.log"
  printf '%s RING\n' "$stamp"
  printf '%s DATE = %s\n' "$stamp" "$mmdd"
  printf '%s TIME = %s\n' "$stamp" "$hhmm"
  printf '%s NMBR = 4165551234\n' "$stamp"
  printf '%s NAME = JOHN DOE\n' "$stamp"
  printf '+%s CONNECT 28800/ARQ/V34/LAPM/V42BIS\n' "${stamp:1}"
} | sed 's/$/\r/' > "$run/Mailer.log"

show() {
  printf '\n===== %s =====\n' "$1"
  if [ -f "$run/$1" ]; then
    sed 's/\r$//' "$run/$1"
  else
    echo "(not written)"
  fi
}

echo "===== vantryp -Cvantry.cfg (in $run) ====="
# The about box is drawn in code page 437; shown here in UTF-8.
to_utf8() {
  if command -v iconv > /dev/null; then iconv -f CP437 -t UTF-8; else cat; fi
}
set +e
(cd "$run" && "$build/vantryp" -Cvantry.cfg 2>&1) | to_utf8
code=${PIPESTATUS[0]}
set -e
printf '\nExit code (the Verdict): %s\n' "$code"

show LoadBBS.CMD
show CID.DAT
show Vantry.log
