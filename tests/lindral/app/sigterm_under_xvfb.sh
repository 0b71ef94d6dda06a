#!/usr/bin/env bash
# The real program on an X server of its own ends within a few seconds of SIGTERM (as a logout
# sends it) whatever it shows: the sign-on wizard of the first start, the file dialog of
# File/Open, a message box at start-up, the wait inside a call that the back end holds. Each run
# ends with exit code 0 and counts as closed correctly in the settings, as a run ended by
# File/Exit does. Passes when each of these holds.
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

settings_root="$out/demo"
# shellcheck source=../../support/program_under_xvfb.sh
. "$source_dir/tests/support/program_under_xvfb.sh"
trap kill_program EXIT
sigterm_at_every_point "$build_dir/bin/lindral"
sigterm_in_a_held_call "$build_dir/bin/lindral"
exit "$status"
