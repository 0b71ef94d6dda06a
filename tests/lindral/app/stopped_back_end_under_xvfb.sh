#!/usr/bin/env bash
# The real program in the demo home, on an X server of its own with a window manager, while the
# back end stops (its stand-in, the automation server, gets SIGSTOP) and the program then calls
# it: the user opens the process browser's folder in the workplace tree. The program keeps
# serving its windows while it waits (a screen reader reads them), its not-responding prompt
# comes up with its text and buttons once the call has waited the prompt's delay, and SIGTERM
# while the prompt shows ends the program within a few seconds with exit code 0. No sanitizer
# reports on the program's run. Passes when each of these holds.
#   stopped_back_end_under_xvfb.sh <source dir> <build dir> <out dir>
# Runs itself again under xvfb-run -a and dbus-run-session (demo_home_under_xvfb.sh).
set -euo pipefail
# shellcheck source=demo_home_under_xvfb.sh
. "$(dirname "$0")/demo_home_under_xvfb.sh"
# shellcheck source=misbehaving_parties_kit.sh
. "$(dirname "$0")/misbehaving_parties_kit.sh"
set +e

# How long a back-end call waits before the user is asked (TevoMessageFilter's prompt delay).
prompt_delay_s=30

start_signed_on
sleep 1

# The back end's server: the process that owns an automation class's name on this session's
# (private) bus and runs the stand-in.
back_end=
for name in $(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.ListNames | grep -o "org\.lindral\.Com\.Class_[0-9A-Fa-f_]*"); do
    pid=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.GetConnectionUnixProcessID "$name" | grep -o '[0-9]\+' | tail -1)
    if [ -n "$pid" ] && grep -q standin "/proc/$pid/comm" 2>/dev/null; then
        back_end=$pid
        break
    fi
done
[ -n "$back_end" ] || fail "no back-end server on the session bus"

# The back end stops; the user opens the process browser's folder in the workplace tree (Home,
# Right, Down, Right), whose items the program asks the back end for.
if [ -n "$back_end" ]; then
    helpers+=("$back_end")
    kill -STOP "$back_end"
fi
focus_main_window
xdotool key Home Right
sleep 0.5
xdotool key Down Right
called=$SECONDS

# While the call waits, before the prompt, the program still serves its windows: a screen reader
# reads its main window and menu bar.
sleep 3
wait_until_shown waiting 10 'frame	Lindral( - .*)?' 'menu bar	' 'menu item	Tools' ||
    fail "the program does not serve its windows while the back-end call waits"

# The prompt, once the call has waited the prompt's delay.
wait_until_shown prompt $((prompt_delay_s + 60)) \
    'label	The Tevo server is not responding\. Keep waiting for it, or cancel the call\?' \
    'push button	Keep Waiting' 'push button	Cancel' ||
    fail "no not-responding prompt while the back end is stopped"
waited=$((SECONDS - called))
echo "the prompt came after about $waited s"
[ "$waited" -ge $((prompt_delay_s - 2)) ] || fail "the prompt came after $waited s, before its delay"
import -window root "$out/prompt.png" 2>/dev/null
kill -0 "$back_end" 2>/dev/null || fail "the back end ended before SIGTERM"

# SIGTERM while the prompt shows: the wait gives up at once, the program's own closing calls to
# the stopped back end give up after a second each (SessionEnd::exit_call_wait_ms).
ends_by_sigterm_within "the not-responding prompt" 5000
no_sanitizer_report
exit "$status"
