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
    export ASAN_OPTIONS="$ASAN_OPTIONS:intercept_strndup=0"
fi
export QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$program" --gtest_filter="$filter"
