#!/usr/bin/env bash
# The real program on an X server of its own, driven by its keys and menus as a user drives it
# in the demo home: signed on from the command line, F3 opens the Find dialog, File/Exit (by the
# menu's mnemonics) ends it cleanly, the next start shows no error box, and Ctrl+Q ends that
# one. Passes when each of these holds.
#   menus_under_xvfb.sh <source dir> <build dir> <out dir>
# Runs itself again under xvfb-run -a and dbus-run-session (demo_home_under_xvfb.sh).
set -euo pipefail
# shellcheck source=demo_home_under_xvfb.sh
. "$(dirname "$0")/demo_home_under_xvfb.sh"

status=0
fail() { echo "$1"; status=1; }

# The visible top-level windows captioned exactly $1.
windows_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }
wait_for_window() {
    for _ in $(seq 100); do
        [ -n "$(windows_named "$1")" ] && return 0
        sleep 0.1
    done
    return 1
}

"$build_dir/bin/lindral" -cfg:Tevo.Application -usr:demo -com:100 -ver:1 -prj:DEMO \
    > "$out/program.log" 2>&1 &
program=$!
trap 'kill "$program" 2>/dev/null || true; wait "$program" 2>/dev/null || true' EXIT
wait_for_window Lindral || fail "no main window"
for _ in $(seq 100); do
    grep -q '"event":"create"' "$out/demo/journal.jsonl" 2>/dev/null && break
    sleep 0.1
done
sleep 1
main=$(windows_named Lindral | head -1)
xdotool windowfocus --sync "$main" 2>/dev/null || true

# F3: the Find dialog.
xdotool key --window "$main" F3
wait_for_window Find || fail "F3 opened no Find dialog"
find_dialog=$(windows_named Find | head -1)
[ -n "$find_dialog" ] && xdotool key --window "$find_dialog" Escape
sleep 0.5

# File/Exit through the menu's mnemonics.
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key --window "$main" alt+f
sleep 0.5
xdotool key x
for _ in $(seq 100); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$program" 2>/dev/null; then
    fail "File/Exit did not end the program"
    kill "$program" 2>/dev/null || true
fi
wait "$program" 2>/dev/null || true
settings=$(find "$out/demo" -name Lindral.ini -path '*config*' | head -1)
[ -n "$settings" ] && cp "$settings" "$out/settings-after-sign-on.ini"
if [ -n "$settings" ] && grep -q 'LastDocName=tempFileName' "$settings"; then
    fail "the signed-on document's placeholder name was recorded as the last document"
fi

# The next start: the main window only, no error box.
"$build_dir/bin/lindral" > "$out/program2.log" 2>&1 &
program=$!
wait_for_window Lindral || fail "no main window on the next start"
sleep 2
import -window root "$out/next-start.png"
count=$(windows_named Lindral | wc -l)
[ "$count" -eq 1 ] || fail "the next start shows $count windows captioned Lindral (an error box?)"

# Ctrl+Q, the desktop's Quit key, ends the program as File/Exit does.
main=$(windows_named Lindral | head -1)
xdotool windowfocus --sync "$main" 2>/dev/null || true
# Typed as a user types it, to the focused window: the window may be gone before the key is up.
xdotool key ctrl+q 2>/dev/null || true
for _ in $(seq 100); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$program" 2>/dev/null && fail "Ctrl+Q did not end the program"
exit "$status"
