#!/usr/bin/env bash
# The example board at work: a call comes in from John Doe's office number
# (an alias of his account in the phone list), the modem's Caller ID block
# lands at the end of the mailer log, and vantryp, run as the mailer's event
# script would run it, identifies John and logs him in by name and password:
# the event script then runs the batch file with sh, and the BBS (a stand-in
# that shows its arguments) is started with John's login keystrokes. Last,
# the same call on the same board set up for a command processor
# (vantry-cmd.cfg) shows the command file form.
#
# The board is copied into a scratch directory first (examples/run/ in a
# source tree, a fresh temporary directory for an installed copy), so the
# files under examples/ stay as they are. Works from any directory, on any
# day: `vcid ring` stamps the call with the current time. It ends with the
# report of the board's activity log, `vcid report`.
set -euo pipefail

examples="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$examples")"

if [ -f "$root/CMakeLists.txt" ]; then
  # A source tree: build the two programs first (in build/, or in the
  # directory VANTRY_BUILD_DIR names).
  # Installs what is missing first, or says what to install.
  "$root/tools/prerequisites" demo
  build="${VANTRY_BUILD_DIR:-$root/build}"
  case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
  mkdir -p "$build"
  quietly() {
    if ! "$@" > "$build/demo-build.log" 2>&1; then
      tail -n 40 "$build/demo-build.log" >&2
      echo "demo: the build failed (the whole output: $build/demo-build.log)" >&2
      exit 1
    fi
  }
  if [ ! -f "$build/CMakeCache.txt" ]; then
    echo "configuring the build in $build"
    quietly cmake -S "$root" -B "$build" -G Ninja
  fi
  echo "building vantryp and vcid"
  quietly cmake --build "$build" --target vantryp vcid
  vantryp="$build/vantryp"
  vcid="$build/vcid"
  run="$examples/run"
  rm -rf "$run"
  mkdir -p "$run"
else
  # An installed copy: the programs are on the PATH.
  vantryp="$(command -v vantryp)"
  vcid="$(command -v vcid)"
  run="$(mktemp -d "${TMPDIR:-/tmp}/vantry-demo.XXXXXX")"
fi

cp "$examples/vantry.cfg" "$examples/vantry-cmd.cfg" "$examples/ttyS0.cfg" \
  "$examples/PhoneList.txt" \
  "$examples/Mailer.log" "$examples/users.csv" "$examples/stand-in-bbs" "$run/"
cd "$run"

step() { printf '\n===== %s =====\n' "$*"; }

step "vcid mkusers users.csv User.Bbs"
"$vcid" mkusers users.csv User.Bbs

step "vcid ring 905-555-9999 --name \"JOHN DOE\" -C vantry.cfg"
"$vcid" ring 905-555-9999 --name "JOHN DOE" -C vantry.cfg

step "vantryp -Cvantry.cfg (in $run)"
# The about box is drawn in code page 437, which the program shows in UTF-8
# when the locale's character set is UTF-8.
set +e
"$vantryp" -Cvantry.cfg 2>&1
code=$?
set -e
printf '\nExit code (the Verdict): %s\n' "$code"

show() {
  step "$1"
  if [ -f "$1" ]; then sed 's/\r$//' "$1"; else echo "(not written)"; fi
}
show LoadBBS.sh
show CID.DAT
show Vantry.log

if [ "$code" -ne 1 ]; then
  echo "demo: expected Verdict 1 (auto-login with password), got $code" >&2
  exit 1
fi

# What the mailer's event script does next for a human caller.
step "sh LoadBBS.sh"
bbs="$(sh LoadBBS.sh)"
printf '%s\n' "$bbs"
case "$bbs" in
  *"[-jJohn Doe;Y;DOEJOHN7;]"*) ;;
  *)
    echo "demo: the BBS was not started with John Doe's keystrokes" >&2
    exit 1
    ;;
esac

step "vantryp -Cvantry-cmd.cfg: the same call, the batch file for CMD"
set +e
"$vantryp" -Cvantry-cmd.cfg > /dev/null 2>&1
code=$?
set -e
printf 'Exit code (the Verdict): %s\n' "$code"
show LoadBBS.CMD
if [ "$code" -ne 1 ]; then
  echo "demo: expected Verdict 1 from vantry-cmd.cfg, got $code" >&2
  exit 1
fi

# The same board answering on a modem port through mgetty: vcid answer,
# mgetty's login program, is given the call as mgetty gives it (the port
# and the Caller ID in the environment, the caller's line as standard
# input and output); it logs the Caller ID block to the port's mailer log,
# screens the call with ttyS0.cfg and hands the line to the BBS.
step "DEVICE=ttyS0 CALLER_ID=9055559999 CALLER_NAME=\"JOHN DOE\" CONNECT=33600 vcid answer ."
call="$(DEVICE=ttyS0 CALLER_ID=9055559999 CALLER_NAME="JOHN DOE" CONNECT=33600 \
  CALL_DATE="$(date +%m%d)" CALL_TIME="$(date +%H%M)" "$vcid" answer .)"
printf '%s\n' "$call"
case "$call" in
  *"[-jJohn Doe;Y;DOEJOHN7;]"*) ;;
  *)
    echo "demo: vcid answer did not start the BBS with John Doe's keystrokes" >&2
    exit 1
    ;;
esac
show ttyS0.mailer.log

step "vcid report -C vantry.cfg"
"$vcid" report -C vantry.cfg
