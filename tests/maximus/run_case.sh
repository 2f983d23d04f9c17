#!/usr/bin/env bash
# One case of the Maximus rig: a fresh board, its users, a call rung into
# the mailer log, vantryp run on it, and the batch file it wrote run under
# tmux as the mailer would run it; then Maximus's screen and its own log
# are checked against the case's row in cases.txt.
#
#   run_case.sh RIG_DIR VANTRYP VCID CASES_FILE CASE_NAME
#
# RIG_DIR is the directory build_maximus.sh filled. Exits 0 when the case
# passed, 1 when it failed and 77 (skipped) when there is no Maximus to run
# (unless VANTRY_MAXIMUS_REQUIRED=1). Every wait is bounded: Maximus waits
# at its prompts for ever, so a missing screen fails the case after
# WAIT_SECONDS, and Maximus is always ended with SIGKILL.
#
# Row format, fields separated by "|", blanks around them ignored:
#   name | users | call | settings | verdict | keystrokes | screen | then
# users:      "mkusers" (users.csv written with vcid mkusers --record 468),
#             "maximus" (maximus-users.txt, each user created by a first
#             logon in Maximus itself, which stores the password as a digest),
#             "signup" (users.csv as for "mkusers", then each user of
#             maximus-signups.txt signed up through Maximus's new-user logon
#             on that board, at the level Maximus gives a new caller)
#             or "none" (the board's empty user file)
# call:       the arguments of vcid ring
# settings:   configuration lines added to the rig's (",") ; "-KEY" drops a
#             line of the base configuration
# verdict:    vantryp's exit code
# keystrokes: the argument after LOAD_BBS on the batch file's command line,
#             "none" for a command line without one, "hangup" for a batch
#             file that starts nothing
# screen:     "prompt:TEXT" (the cursor's line shows TEXT), "login:NAME"
#             (Maximus logged NAME in) or "hangup" (the batch file ended
#             without starting Maximus)
# then:       what the caller types next and what must follow, as
#             "KEYS => screen" steps separated by " && "; "-" for none
set -uo pipefail

if [ $# -ne 5 ]; then
  echo "usage: run_case.sh RIG_DIR VANTRYP VCID CASES_FILE CASE_NAME" >&2
  exit 2
fi
absolute() { case "$1" in /*) printf '%s' "$1" ;; *) printf '%s/%s' "$PWD" "$1" ;; esac; }
rig="$(absolute "$1")"
vantryp="$(absolute "$2")"
vcid="$(absolute "$3")"
cases="$(absolute "$4")"
name="$5"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

readonly WAIT_SECONDS=30
readonly POLL_SECONDS=0.2

if [ ! -f "$rig/built" ]; then
  reason="$(cat "$rig/skip-reason" 2> /dev/null || echo "Maximus was not built")"
  echo "Maximus rig skipped: $reason"
  [ "${VANTRY_MAXIMUS_REQUIRED:-0}" = 1 ] && exit 1
  exit 77
fi

trim() {
  local text="$1"
  text="${text#"${text%%[![:space:]]*}"}"
  printf '%s' "${text%"${text##*[![:space:]]}"}"
}

row="$(awk -F'|' -v want="$name" '
  /^[ \t]*#/ || NF < 8 { next }
  { key = $1; gsub(/^[ \t]+|[ \t]+$/, "", key); if (key == want) { print; exit } }
' "$cases")"
if [ -z "$row" ]; then
  echo "no case \"$name\" in $cases" >&2
  exit 1
fi
IFS='|' read -r _ users call settings verdict keystrokes screen then <<< "$row"
users="$(trim "$users")"
call="$(trim "$call")"
settings="$(trim "$settings")"
verdict="$(trim "$verdict")"
keystrokes="$(trim "$keystrokes")"
screen="$(trim "$screen")"
then="$(trim "$then")"

# Every case runs on the same board path (Maximus knows its prefix), one
# case at a time.
exec 8> "$rig/.board.lock"
flock 8

board="$rig/board"
work="$rig/cases/$name"
rm -rf "$board" "$work"
mkdir -p "$work"
cp -a "$rig/pristine" "$board" || { echo "cannot copy the pristine board" >&2; exit 1; }
max_log="$board/log/max.log"
# Maximus's log holds what this case did, and nothing else.
rm -f "$max_log"

sock="vcid-rig-$$"
tmux_conf="$work/tmux.conf"
printf 'set -g remain-on-exit on\nset -g history-limit 5000\n' > "$tmux_conf"
T() { tmux -L "$sock" -f "$tmux_conf" "$@"; }

# Ends whatever runs in the pane (Maximus may ignore SIGTERM) and the
# rig's tmux server.
stop_pane() {
  local pid
  pid="$(T display-message -p -t rig '#{pane_pid}' 2> /dev/null)"
  if [ -n "$pid" ]; then kill -KILL -- "-$pid" 2> /dev/null; fi
  T kill-server 2> /dev/null
}
trap stop_pane EXIT

screen_dump() {
  T capture-pane -p -t rig -S - 2> /dev/null | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
}

failed() {
  echo "FAILED: $*" >&2
  echo "--- screen:" >&2
  screen_dump >&2
  if [ -f "$board/log/max.log" ]; then
    echo "--- Maximus log:" >&2
    cat "$board/log/max.log" >&2
  fi
  exit 1
}

# Starts COMMAND in the board directory in a fresh tmux pane of 80x25.
start_pane() {
  T kill-server 2> /dev/null
  T new-session -d -s rig -x 80 -y 25 -c "$board" "$1" ||
    failed "tmux could not start \"$1\""
}

cursor_line() {
  local y
  y="$(T display-message -p -t rig '#{cursor_y}' 2> /dev/null)" || return
  T capture-pane -p -t rig -S "$y" -E "$y" 2> /dev/null
}

pane_dead() {
  [ "$(T display-message -p -t rig '#{pane_dead}' 2> /dev/null)" = 1 ]
}

# Waits until the cursor's line holds TEXT.
wait_prompt() {
  local text="$1" deadline=$((SECONDS + WAIT_SECONDS))
  while [ $SECONDS -lt $deadline ]; do
    case "$(cursor_line)" in *"$text"*) return 0 ;; esac
    if pane_dead; then failed "Maximus ended before showing \"$text\""; fi
    sleep "$POLL_SECONDS"
  done
  failed "no \"$text\" at the cursor within $WAIT_SECONDS s"
}

wait_dead() {
  local deadline=$((SECONDS + WAIT_SECONDS))
  while [ $SECONDS -lt $deadline ]; do
    pane_dead && return 0
    sleep "$POLL_SECONDS"
  done
  failed "the pane's command did not end within $WAIT_SECONDS s"
}

type_line() {
  T send-keys -t rig -l "$1" && T send-keys -t rig Enter
}

# Maximus logs "<name> calling" once the name is confirmed and "Given <n>
# min." once the password has been accepted. The log shows the name with
# each word capitalised ("Anne Mckay" for Anne McKay), so the name is
# compared without regard to case.
wait_login() {
  local who="$1" deadline=$((SECONDS + WAIT_SECONDS))
  while [ $SECONDS -lt $deadline ]; do
    if grep -qiF "MAX  $who calling" "$max_log" 2> /dev/null &&
      grep -qE 'MAX  Given [0-9]+ min\.' "$max_log" 2> /dev/null; then
      return 0
    fi
    if pane_dead; then failed "Maximus ended before logging $who in"; fi
    sleep "$POLL_SECONDS"
  done
  failed "Maximus did not log $who in within $WAIT_SECONDS s"
}

# Nobody is logged in while Maximus waits at a prompt.
no_login_yet() {
  if grep -qE 'MAX  Given [0-9]+ min\.' "$max_log" 2> /dev/null; then
    failed "Maximus logged a caller in: $(grep -E ' calling$' "$max_log")"
  fi
}

check_screen() {
  case "$1" in
    prompt:*)
      wait_prompt "${1#prompt:}"
      no_login_yet
      ;;
    login:*) wait_login "${1#login:}" ;;
    hangup)
      wait_dead
      [ -e "$max_log" ] && failed "Maximus was started"
      screen_dump | grep -qF "Hanging-up on private/rejected caller!" ||
        failed "the batch file did not say it hangs up"
      ;;
    *) echo "unknown screen check \"$1\"" >&2; exit 1 ;;
  esac
}

# A first logon in Maximus itself: name, city, phone and password typed at
# Maximus's prompts. Maximus stores the password as a digest. With "first"
# as the fifth argument Maximus runs with -c, as the board's first users
# sign up (at SysOp level); with "new" as a new caller of a board that has
# its users (at Maximus's logon level).
create_user_in_maximus() {
  local who="$1" city="$2" phone="$3" password="$4" how="$5" line deadline
  local create="-c "
  [ "$how" = new ] && create=""
  start_pane "bin/max etc/max ${create}-k -j-"
  wait_prompt "What is your name"
  type_line "$who"
  wait_prompt "[Y,n]?"
  type_line Y
  wait_prompt "city and state/province:"
  type_line "$city"
  wait_prompt "alias:"
  type_line ""
  wait_prompt "phone number"
  type_line "$phone"
  wait_prompt "password you wish to use:"
  type_line "$password"
  wait_prompt "re-enter your password"
  type_line "$password"
  # The terminal questions, the new user's screens, then the main menu.
  deadline=$((SECONDS + WAIT_SECONDS))
  while [ $SECONDS -lt $deadline ]; do
    line="$(cursor_line)"
    case "$line" in
      *"Select:"*) break ;;
      *"?=help]?"*) type_line N ;;
      *"Press ENTER"*) type_line "" ;;
    esac
    if pane_dead; then failed "Maximus ended during the first logon of $who"; fi
    sleep "$POLL_SECONDS"
  done
  case "$(cursor_line)" in
    *"Select:"*) ;;
    *) failed "no main menu after the first logon of $who" ;;
  esac
  type_line G
  wait_dead
  T kill-server 2> /dev/null
}

# The board's users.
case "$users" in
  mkusers | signup)
    "$vcid" mkusers --record 468 "$here/users.csv" "$board/etc/user.bbs.new" > /dev/null ||
      failed "vcid mkusers --record 468 failed"
    # Maximus rebuilds its name index when the record counts differ.
    mv "$board/etc/user.bbs.new" "$board/etc/user.bbs"
    rm -f "$board/etc/user.idx"
    ;;
esac
case "$users" in
  maximus | signup)
    signup_day="$(date +%F)"
    signups="$here/maximus-users.txt" how=first signup_level=100
    if [ "$users" = signup ]; then
      signups="$here/maximus-signups.txt" how=new
      # The level of the class Maximus's control file names for new callers.
      logon_class="$(awk 'tolower($1) == "logon" && tolower($2) == "level" { print $3; exit }' \
        "$board/etc/max.ctl")"
      signup_level="$(awk -v class="$logon_class" '
        tolower($1) == "access" { inside = (tolower($2) == tolower(class)) }
        inside && tolower($1) == "level" { print $2; exit }' "$board/etc/access.ctl")"
      [ -n "$signup_level" ] || failed "no level for the logon class \"$logon_class\""
    fi
    while IFS='|' read -r who city phone password; do
      case "$who" in '' | '#'*) continue ;; esac
      create_user_in_maximus "$(trim "$who")" "$(trim "$city")" \
        "$(trim "$phone")" "$(trim "$password")" "$how"
    done < "$signups"
    # The call's log starts afresh.
    rm -f "$max_log"
    ;;
  mkusers | none) ;;
  *) echo "unknown users \"$users\"" >&2; exit 1 ;;
esac

# The rig's configuration: the board's user file and Maximus started in
# local mode. "-j-" makes a local Maximus ask for the name as it asks a
# remote caller (otherwise it logs the sysop in); a keystroke argument
# after it replaces it.
config="$work/vantry.cfg"
{
  echo "VANTRYCIDLOG Vantry.log"
  echo "LOGLEVEL 5"
  echo "MAILERLOGFILE Mailer.log"
  echo "PHONELIST $here/PhoneList.txt"
  echo "USER_BBS $board/etc/user.bbs"
  echo "USER_BBS_RECORD 468"
  echo "BATCH LoadBBS.CMD"
  echo "OUTPUT CID.DAT"
  echo "LOAD_BBS bin/max etc/max -k -j-"
  echo "COUNTRY_CODE 1"
  echo "AREA_CODE 416"
  echo "AUTOLOGIN"
  echo "AUTOPASSWORD"
  echo "APW_KEYTOGGLE X"
} > "$config.base"
cp "$config.base" "$config"
if [ "$settings" != "-" ]; then
  IFS=',' read -r -a changes <<< "$settings"
  for change in "${changes[@]}"; do
    change="$(trim "$change")"
    case "$change" in
      -*) grep -v -i "^${change#-}\( \|\$\)" "$config" > "$config.tmp" && mv "$config.tmp" "$config" ;;
      *) echo "$change" >> "$config" ;;
    esac
  done
fi
rm -f "$config.base"

cd "$work" || exit 1

# The user file as Maximus wrote it, read with the 468-byte layout: every
# user signed up today, at SysOp level (the first users of a board made
# with -c) or at the logon level (new callers), with the password as a
# digest. Read with the 460-byte layout, vcid names the setting to use.
if [ "$users" = maximus ] || [ "$users" = signup ]; then
  "$vcid" users --csv -C vantry.cfg > users.csv 2> users.err ||
    failed "vcid users failed: $(cat users.err)"
  [ -s users.err ] && failed "vcid users with USER_BBS_RECORD 468: $(cat users.err)"
  while IFS='|' read -r who city phone password; do
    case "$who" in '' | '#'*) continue ;; esac
    awk -F, -v who="$(trim "$who")" -v city="$(trim "$city")" \
      -v phone="$(trim "$phone")" -v day1="$signup_day" -v day2="$(date +%F)" \
      -v level="$signup_level" '
      $2 == who && $3 == city && $4 == phone && ($6 == day1 || $6 == day2) &&
        $9 == level && $10 == "yes" { found = 1 }
      END { exit !found }' users.csv ||
      failed "vcid users does not read $(trim "$who") as Maximus wrote the record:
$(cat users.csv)"
  done < "$signups"
  grep -v -i '^USER_BBS_RECORD' vantry.cfg > vantry460.cfg
  "$vcid" users --csv -C vantry460.cfg > /dev/null 2> users460.err
  grep -qF "set USER_BBS_RECORD 468." users460.err ||
    failed "vcid users with 460-byte records gives no hint: $(cat users460.err)"
fi

# The call, and vantryp run on it as the mailer's event batch runs it.
read -r -a ring_args <<< "$call"
"$vcid" ring "${ring_args[@]}" -C vantry.cfg > ring.out 2>&1 ||
  failed "vcid ring ${call} failed: $(cat ring.out)"
"$vantryp" -Cvantry.cfg > vantryp.out 2>&1
code=$?
if [ "$code" != "$verdict" ]; then
  cat vantryp.out Vantry.log >&2
  failed "vantryp ended with $code, expected Verdict $verdict"
fi

# The batch file: its BBS command line, if any.
[ -f LoadBBS.CMD ] || failed "vantryp wrote no batch file"
command_line="$(tr -d '\r' < LoadBBS.CMD | grep -F 'bin/max' || true)"
case "$keystrokes" in
  hangup)
    [ -z "$command_line" ] || failed "the batch file starts the BBS: $command_line"
    ;;
  none)
    [ "$(trim "$command_line")" = "bin/max etc/max -k -j-" ] ||
      failed "expected the BBS started without keystrokes, got: $command_line"
    ;;
  *)
    [ "$(trim "$command_line")" = "bin/max etc/max -k -j- $keystrokes" ] ||
      failed "expected keystrokes $keystrokes, got: $command_line"
    ;;
esac

# The mailer runs the batch file with the system's command processor. The
# lines vantryp writes are "@ECHO off", ECHO lines and the command line;
# here each becomes its POSIX shell equivalent, the command line unchanged.
quote() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"; }
tr -d '\r' < LoadBBS.CMD | while IFS= read -r line; do
  stripped="$(trim "$line")"
  case "$stripped" in
    [@][Ee][Cc][Hh][Oo]\ [Oo][Ff][Ff]) ;;
    [Ee][Cc][Hh][Oo].) echo "echo" ;;
    [Ee][Cc][Hh][Oo]\ *) echo "echo $(quote "${stripped:5}")" ;;
    *) printf '%s\n' "$line" ;;
  esac
done > batch.sh
start_pane "sh $(quote "$work/batch.sh")"
check_screen "$screen"

# What the caller does next.
if [ "$then" != "-" ]; then
  steps="$then"
  while [ -n "$steps" ]; do
    step="${steps%% && *}"
    if [ "$step" = "$steps" ]; then steps=""; else steps="${steps#* && }"; fi
    keys="$(trim "${step%%=>*}")"
    expect="$(trim "${step#*=>}")"
    type_line "$keys"
    check_screen "$expect"
  done
fi

echo "PASSED: $name (Verdict $verdict)"
