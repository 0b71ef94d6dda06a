#!/usr/bin/env bash
# Runs a test program with real windows on an X server of its own (xvfb-run -a).
#   under_xvfb.sh <program> [arguments]
set -euo pipefail
export QT_QPA_PLATFORM=xcb
if [ -n "${ASAN_OPTIONS:-}" ]; then
    # The X keyboard library hands strndup a name that fills its buffer to the end without a
    # terminator; the sanitizer's strndup check reads past it. Our code is not involved. Leaks
    # are traced in full, so that those of the system libraries can be told apart.
    export ASAN_OPTIONS="$ASAN_OPTIONS:intercept_strndup=0:fast_unwind_on_malloc=0"
    export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/xvfb-lsan.supp"
fi
exec xvfb-run -a "$@"
