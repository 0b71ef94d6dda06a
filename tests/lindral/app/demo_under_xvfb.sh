#!/usr/bin/env bash
# The real program on an X server of its own, as a user starts it from the demo home: the set-up
# script makes the home, the program is signed on from the command line, and once its main window
# is up the screen is saved as <out>/screenshot.png. Passes when the top-level window is
# captioned "Lindral", the stand-in was connected (the connection pane shows "Online" then) and
# the screenshot holds more than one colour.
#   demo_under_xvfb.sh <source dir> <build dir> <out dir>
# Runs itself again under xvfb-run -a and dbus-run-session (demo_home_under_xvfb.sh).
set -euo pipefail
# shellcheck source=demo_home_under_xvfb.sh
. "$(dirname "$0")/demo_home_under_xvfb.sh"

"$build_dir/bin/lindral" -cfg:Tevo.Application -usr:demo -com:100 -ver:1 -prj:DEMO \
    > "$out/program.log" 2>&1 &
program=$!
trap 'kill "$program" 2>/dev/null || true; wait "$program" 2>/dev/null || true' EXIT

captioned=0
for _ in $(seq 100); do
    if xwininfo -root -tree | grep -q '"Lindral"'; then
        captioned=1
        break
    fi
    sleep 0.1
done
connected=0
for _ in $(seq 100); do
    if grep -q '"event":"create"' "$out/demo/journal.jsonl" 2>/dev/null; then
        connected=1
        break
    fi
    sleep 0.1
done
# The status bar is refreshed when the program is idle.
sleep 1
import -window root "$out/screenshot.png"
colours=$(convert "$out/screenshot.png" -format '%k' info:)
xwininfo -root -tree > "$out/windows.txt"

status=0
[ "$captioned" -eq 1 ] || { echo "no top-level window captioned Lindral"; status=1; }
[ "$connected" -eq 1 ] || { echo "the program did not connect to the stand-in"; status=1; }
[ "$colours" -gt 1 ] || { echo "the screenshot is blank"; status=1; }
kill -0 "$program" 2>/dev/null || { echo "the program ended early:"; cat "$out/program.log"; status=1; }
exit "$status"
