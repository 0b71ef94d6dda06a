#!/usr/bin/env bash
# The demo window's tests of the app test program on an X server of their own, with Qt's xcb
# platform, so that the grabs are the X server's picture of the window.
#   window_under_xvfb.sh <test program> <gtest filter>
set -euo pipefail
program=$1
filter=$2
# The X keyboard library hands strndup a name that fills its buffer to the end without a
# terminator; the sanitizer's strndup check reads past it. Our code is not involved.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    # The GL driver's frames have no frame pointers: only the slow unwinder reaches the GLX
    # library that the suppressions name.
    export ASAN_OPTIONS="$ASAN_OPTIONS:intercept_strndup=0:fast_unwind_on_malloc=0"
    suppressions="$(dirname "$0")/xcb_leaks.supp"
    export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$suppressions"
fi
export QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$program" --gtest_filter="$filter"
