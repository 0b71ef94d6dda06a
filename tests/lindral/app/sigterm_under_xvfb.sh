#!/usr/bin/env bash
# The real program on an X server of its own ends within a few seconds of SIGTERM (as a logout
# sends it) whatever it shows: the sign-on wizard of the first start, the file dialog of
# File/Open, a message box at start-up. Each run ends with exit code 0 and counts as closed
# correctly in the settings, as a run ended by File/Exit does. Passes when each of these holds.
#   sigterm_under_xvfb.sh <source dir> <build dir> <out dir>
# Runs itself again under xvfb-run -a and dbus-run-session (demo_home_under_xvfb.sh).
set -euo pipefail
# The exit code is checked: under the sanitizer, the allocations that the system libraries behind
# Qt's X platform keep until exit are traced in full and left out of the leak check, as for the
# other tests with real windows.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$1/tests/support/xvfb-lsan.supp"
# shellcheck source=demo_home_under_xvfb.sh
. "$(dirname "$0")/demo_home_under_xvfb.sh"

status=0
fail() { echo "FAIL: $1"; status=1; }

# The visible top-level windows captioned exactly $1.
windows_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }
# Waits up to 10 s until at least $2 (default 1) windows are captioned $1.
wait_for_windows() {
    local want=${2:-1}
    for _ in $(seq 100); do
        [ "$(windows_named "$1" | wc -l)" -ge "$want" ] && return 0
        sleep 0.1
    done
    return 1
}
settings_value() {
    local file
    file=$(find "$out/demo" -name Lindral.ini | head -1)
    [ -n "$file" ] && sed -n "s/^$1=//p" "$file" | tr -d '\r' | head -1
}

program=
trap '[ -n "$program" ] && kill -KILL "$program" 2>/dev/null || true' EXIT
start() {
    "$build_dir/bin/lindral" "$@" >> "$out/program.log" 2>&1 &
    program=$!
}
# SIGTERM while $1 shows: the program ends within 5 seconds, cleanly.
end_by_sigterm() {
    local what=$1
    [ "$(settings_value LindralClosedCorrectly)" = 0 ] ||
        fail "no running marker in the settings during $what"
    import -window root "$out/before-sigterm-${2}.png" 2>/dev/null || true
    kill -TERM "$program"
    for _ in $(seq 50); do
        kill -0 "$program" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$program" 2>/dev/null; then
        fail "SIGTERM during $what did not end the program within 5 seconds"
        kill -KILL "$program" 2>/dev/null || true
    fi
    local rc=0
    wait "$program" || rc=$?
    program=
    [ "$rc" -eq 0 ] || fail "the program ended by SIGTERM during $what with exit code $rc"
    [ "$(settings_value LindralClosedCorrectly)" = 1 ] ||
        fail "the run ended by SIGTERM during $what did not count as closed correctly"
}

# The first start of the local installation asks for the new document's sign-on.
start
if wait_for_windows "Sign on Wizard"; then
    sleep 0.5
    end_by_sigterm "the first start's sign-on wizard" wizard
else
    fail "the first start showed no sign-on wizard"
fi

# Signed on from the command line; File/Open's dialog.
start -cfg:Tevo.Application -usr:demo -com:100 -ver:1 -prj:DEMO
wait_for_windows Lindral || fail "no main window"
for _ in $(seq 100); do
    grep -q '"event":"create"' "$out/demo/journal.jsonl" 2>/dev/null && break
    sleep 0.1
done
sleep 1
main=$(windows_named Lindral | head -1)
if [ -n "$main" ]; then
    xdotool windowfocus --sync "$main" 2>/dev/null || true
    xdotool key --window "$main" ctrl+o
fi
if wait_for_windows Open; then
    sleep 0.5
    end_by_sigterm "the file dialog" file-dialog
else
    fail "Ctrl+O showed no file dialog"
    end_by_sigterm "the main window" main
fi

# A document named on the command line that does not exist: the message box says so.
start "$out/missing.lxd"
if wait_for_windows Lindral 2; then
    sleep 0.5
    end_by_sigterm "a message box" message-box
else
    fail "no message box for the missing document"
    end_by_sigterm "the main window" main
fi
exit "$status"
