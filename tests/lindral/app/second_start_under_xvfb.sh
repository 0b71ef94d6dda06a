#!/usr/bin/env bash
# A later start of the program while it runs, in the demo home on an X server of its own: the
# running copy takes the later start's document (named by a relative path, and by a file URL),
# shows it and stays the one main window; the later start ends at once with exit code 0 and
# leaves the running copy's settings alone; a later start with no document only brings the
# running copy to the front. Passes when each of these holds.
#   second_start_under_xvfb.sh <source dir> <build dir> <out dir>
# Runs itself again under xvfb-run -a and dbus-run-session (demo_home_under_xvfb.sh).
set -euo pipefail
# shellcheck source=demo_home_under_xvfb.sh
. "$(dirname "$0")/demo_home_under_xvfb.sh"

settings_root="$out/demo"
# shellcheck source=../../support/program_under_xvfb.sh
. "$source_dir/tests/support/program_under_xvfb.sh"
lindral="$build_dir/bin/lindral"
setting() { settings_value "$1"; }
# Workplace documents in the settings format the program reads.
mkdir -p "$out/docs"
cp "$source_dir/tests/fuzz/corpus/settings_store/plan.lxd" "$out/docs/Handed.lxd"
cp "$source_dir/tests/fuzz/corpus/settings_store/plan.lxd" "$out/docs/By Url.lxd"

# The running copy, signed on from the command line.
start_program "$lindral" -cfg:Tevo.Application -usr:demo -com:100 -ver:1 -prj:DEMO
trap kill_program EXIT
wait_for_windows '^Lindral' || fail "no main window on the running copy"
wait_for_back_end || fail "the running copy did not reach the back end"
sleep 1
[ "$(setting LindralClosedCorrectly)" = 0 ] || fail "the running copy did not mark its run"

# A later start: $1 names it, the rest are its arguments, run in $out/docs. It must end within
# five seconds with exit code 0.
later_start() {
    local what=$1
    shift
    local started ended code=0 recorded
    # The home's first run counts as after a crash ("-") until a document is recorded.
    recorded=$(setting LastDocName)
    started=$(date +%s%N)
    (cd "$out/docs" && timeout 20 "$lindral" "$@" > "$out/later-$what.log" 2>&1) || code=$?
    ended=$(date +%s%N)
    [ "$code" -eq 0 ] || fail "the later start ($what) ended with exit code $code"
    [ $(((ended - started) / 1000000)) -lt 5000 ] ||
        fail "the later start ($what) took $(((ended - started) / 1000000)) ms"
    kill -0 "$program" 2>/dev/null || fail "the running copy ended after the later start ($what)"
    [ "$(setting LindralClosedCorrectly)" = 0 ] ||
        fail "the later start ($what) wrote the running copy's settings"
    [ "$recorded" = "-" ] || [ "$(setting LastDocName)" != "-" ] ||
        fail "the later start ($what) took the running copy's run for a crash"
}

later_start relative-path Handed.lxd
shows_document "$out/docs/Handed.lxd" || fail "the running copy does not show the document handed over"
later_start file-url "file://$(echo "$out/docs" | sed 's/ /%20/g')/By%20Url.lxd"
shows_document "$out/docs/By Url.lxd" || fail "the running copy does not show the document of the URL"
later_start no-document
xdotool search --onlyvisible --name '^Lindral' getwindowname %@ > "$out/titles-after.txt" 2>&1 || true
count=$(windows_named '^Lindral' | wc -l)
[ "$count" -eq 1 ] || fail "$count main windows after the later starts (one expected)"
import -window root "$out/after-later-starts.png" 2>/dev/null || true

# The end of the session ends the running copy.
kill -TERM "$program"
for _ in $(seq 150); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
wait "$program" 2>/dev/null || true
program=
exit "$status"
