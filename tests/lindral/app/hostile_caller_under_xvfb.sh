#!/usr/bin/env bash
# The real program in the demo home, on an X server of its own with a window manager, while
# another program on the session bus (sitewalker_hostile_caller) makes an object of its own the
# navigator control's external manager, has the control add a toolbar, and never answers the
# toolbar's announcement. Meanwhile Alt+F opens the File menu (read on the accessibility bus
# with its items' texts), and SIGTERM during a second such announcement ends the program within
# three seconds with exit code 0: once the end is asked for, no call on a caller's object holds
# it. No sanitizer reports on the program's run. Passes when each of these holds.
#   hostile_caller_under_xvfb.sh <source dir> <build dir> <out dir>
# Runs itself again under xvfb-run -a and dbus-run-session (demo_home_under_xvfb.sh).
set -euo pipefail
# shellcheck source=demo_home_under_xvfb.sh
. "$(dirname "$0")/demo_home_under_xvfb.sh"
# shellcheck source=misbehaving_parties_kit.sh
. "$(dirname "$0")/misbehaving_parties_kit.sh"
set +e

# The bound of one call on an object another program handed in (ComTimeouts::handed_in_call_ms).
handed_in_call_ms=5000
# Longer than the whole run: the caller holds the announcement until the program has ended.
hold_ms=120000

# The portal stand-in, on the port the demo home names, serves the toolbar's definition.
portal_port=${LINDRAL_PORTAL_ADDRESS##*:}
"$build_dir/bin/lindral-standin-portal" --fixtures "$source_dir/standins/portal/demo" \
    --routes "$source_dir/standins/portal/demo/routes.json" --port "$portal_port" \
    --journal "$out/portal-journal.jsonl" > "$out/portal.out" 2>&1 &
helpers+=($!)
for _ in $(seq 100); do grep -q '^port ' "$out/portal.out" && break; sleep 0.1; done
grep -q '^port ' "$out/portal.out" || fail "the portal stand-in did not start on $portal_port"

start_signed_on
sleep 1
focus_main_window

# The user turns the portal tab on (Tools/Options, its second page, at the portal stand-in),
# which creates the navigator control in the program's window.
xdotool key alt+t
sleep 0.5
xdotool key o
wait_for_windows "^Lindral Options\$" 1 30 || fail "Tools/Options showed no dialog"
xdotool windowactivate --sync "$(windows_named "^Lindral Options\$" | head -1)" 2>/dev/null
xdotool key ctrl+Tab
sleep 0.5
xdotool key alt+e
sleep 0.3
xdotool key Tab ctrl+a
xdotool type 127.0.0.1
xdotool key Tab ctrl+a
xdotool type "$portal_port"
xdotool key Tab ctrl+a
xdotool type u1
xdotool key Return
wait_until_shown portal-tab 30 'page tab	Pull-and-Link' ||
    fail "the portal tab did not come up"

# A hostile caller: holds its announcement, says "announced" when it came.
caller_out() { cat "$out/caller-$1.out" 2>/dev/null; }
# $2 toolbars.
start_caller() {
    "$build_dir/bin/sitewalker_hostile_caller" "$hold_ms" \
        "http://127.0.0.1:$portal_port/kvnp\$30000/toolbar.kvdc" u1 "$2" \
        > "$out/caller-$1.out" 2> "$out/caller-$1.err" &
    helpers+=($!)
    eval "caller_$1=\$!"
    for _ in $(seq 300); do
        caller_out "$1" | grep -q announced && return 0
        caller_out "$1" | grep -q failed && break
        sleep 0.1
    done
    fail "the caller $1 was not announced a toolbar: $(caller_out "$1" | tr '\n' ' ')"
    return 1
}
holds() { local pid="caller_$1"; kill -0 "${!pid}" 2>/dev/null; }

# While the first caller holds the announcement: Alt+F opens the File menu, its items shown.
start_caller first 1
focus_main_window
xdotool key alt+f
# The program's wait for the caller gives up after the bound; on a loaded machine the menu may
# take some seconds more.
wait_until_shown file-menu $((handed_in_call_ms / 1000 + 25)) \
    'menu item	New\.\.\.' 'menu item	Open\.\.\.' 'menu item	Exit' ||
    fail "Alt+F showed no File menu while the caller holds its announcement"
import -window root "$out/file-menu.png" 2>/dev/null
holds first || fail "the first caller ended before the File menu was checked"
xdotool key Escape

# A second caller, whose four toolbars' first announcement has just begun to wait. SIGTERM now
# ends the program within three seconds, the time of its own closing: once the end is asked for,
# the calls on callers' objects give up at once, rather than each after the program's bound of
# calls while it ends (a second), let alone the bound of calls on objects handed in.
if start_caller second 4; then
    holds second || fail "the second caller ended before SIGTERM"
    ends_by_sigterm_within "the wait for a caller's object" 3000
else
    ends_by_sigterm_within "the main window" 3000
fi
no_sanitizer_report
exit "$status"
