# Sourced (with the caller's arguments <source dir> <build dir> <out dir>) by the scripts that run
# the real program in a fresh demo home on an X server of their own. Outside the X server it
# makes the home in <out dir>/demo and runs the calling script again under xvfb-run -a and
# dbus-run-session; inside it takes the home's settings and lets the program open real windows.
# shellcheck shell=bash
source_dir=$1
build_dir=$2
out=$3
if [ -z "${DEMO_XVFB_INSIDE:-}" ]; then
    rm -rf "$out"
    mkdir -p "$out"
    "$source_dir/scripts/demo-setup.sh" --fresh --home "$out/demo" --build "$build_dir" >/dev/null
    DEMO_XVFB_INSIDE=1 exec xvfb-run -a dbus-run-session -- "$0" "$@"
fi

# shellcheck source=/dev/null
. "$out/demo/env.sh"
# The program is to open real windows on the virtual display, whatever the tests run with.
unset QT_QPA_PLATFORM
# The X keyboard library hands strndup a name that fills its buffer to the end without a
# terminator; the sanitizer's strndup check reads past it. Our code is not involved.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:intercept_strndup=0"
    # The system's GL driver keeps an allocation until exit and is unloaded before the leak
    # check; built without frame pointers, its stack shows only with the full unwinder, and
    # then the suppressions of the X platform's libraries name it.
    export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"
    export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$source_dir/tests/support/xvfb-lsan.supp"
fi
# The web engine of the information pane runs no sandbox for root.
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
