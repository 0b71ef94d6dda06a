#!/usr/bin/env bash
# The installed program as a new user meets it, on an X server of its own, each start in a fresh
# home:
#  - installed into a prefix that the system's data folders name (as /usr is named): the first
#    start opens the sign-on wizard, and the program writes no per-user copy of its desktop
#    entry or document type; once the prefix is gone nothing claims ".lxd";
#  - installed into the user's own ~/.local, whose type caches are then lost: after one start
#    ".lxd" is the workplace document type again;
#  - made a central installation by its administrator: no wizard; the per-user registration the
#    program then writes is what -UnregServer removes;
#  - with its demo component, in a demo home that the set-up script makes for the prefix: signed
#    on from the command line, it reaches the installed back-end stand-in.
#   installed_under_xvfb.sh <source dir> <build dir> <out dir>
set -euo pipefail
source_dir=$1
build=$2
out=$3
if [ -z "${INSTALLED_XVFB_INSIDE:-}" ]; then
    rm -rf "$out"
    mkdir -p "$out"
    INSTALLED_XVFB_INSIDE=1 exec xvfb-run -a dbus-run-session -- "$0" "$@"
fi
unset QT_QPA_PLATFORM LINDRAL_ROOT LINDRAL_REGISTRY_DIR LINDRAL_PROGRAM_DIR XDG_DOCUMENTS_DIR
# The web engine of the information pane runs no sandbox for root.
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
# The X keyboard library hands strndup a name that fills its buffer to the end without a
# terminator; the sanitizer's strndup check reads past it. Our code is not involved.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:intercept_strndup=0"
fi
export XDG_CURRENT_DESKTOP=X-Generic
type=application/x-lindral-workplace
status=0
fail() {
    echo "FAIL: $*"
    status=1
}

# A fresh home with its XDG folders.
fresh_home() {
    export HOME="$out/$1"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
    export XDG_CACHE_HOME="$HOME/.cache"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
}
# True once a top-level window of that exact title shows, within the seconds given.
window_shows() {
    for _ in $(seq $(($2 * 10))); do
        xdotool search --name "^$1\$" > /dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
program=
start() {
    "$1" > "$out/$2.log" 2>&1 &
    program=$!
}
stop() {
    if [ -n "$program" ]; then
        kill -KILL "$program" 2> /dev/null || true
        wait "$program" 2> /dev/null || true
        program=
    fi
}
trap stop EXIT
query() {
    xdg-mime query "$@" 2> /dev/null || true
}
: > "$out/x.lxd"

# 1. A system prefix: named by the system's data folders (xdg-mime splits them at blanks: a
#    link without any names the prefix's share/).
prefix="$out/system/usr"
cmake --install "$build" --prefix "$prefix" > "$out/install-system.log"
ln -s "$prefix/share" "$out/system-share"
export XDG_DATA_DIRS="$out/system-share:/usr/local/share:/usr/share"
fresh_home local-user
start "$prefix/bin/lindral" local
window_shows "Sign on Wizard" 60 || fail "the first start of the installed program shows no sign-on wizard"
stop
for copy in applications/lindral.desktop mime/packages/lindral.xml; do
    [ ! -e "$XDG_DATA_HOME/$copy" ] || fail "a per-user copy beside the system's: $copy"
done
[ "$(query filetype "$out/x.lxd")" = "$type" ] || fail "the system's type is not seen"
[ "$(query default "$type")" = lindral.desktop ] || fail "the system's entry does not open .lxd"
# The package goes, and its caches are made again without it.
rm -rf "$out/system"
mkdir -p "$prefix/share/mime/packages" "$prefix/share/applications"
update-mime-database "$prefix/share/mime"
update-desktop-database "$prefix/share/applications"
[ -z "$(query default "$type")" ] || fail "a removed package still opens .lxd: $(query default "$type")"
[ "$(query filetype "$out/x.lxd")" != "$type" ] || fail "a removed package still types .lxd"

# 2. A home prefix, whose type cache is lost (as when the install could not make it): the
#    program's start makes it.
export XDG_DATA_DIRS="/usr/local/share:/usr/share"
fresh_home home-user
cmake --install "$build" --prefix "$HOME/.local" > "$out/install-home.log"
[ "$(query filetype "$out/x.lxd")" = "$type" ] || fail "the home install leaves .lxd untyped"
find "$XDG_DATA_HOME/mime" -mindepth 1 -maxdepth 1 ! -name packages -exec rm -rf {} +
[ "$(query filetype "$out/x.lxd")" != "$type" ] || fail "the type cache was not removed"
start "$HOME/.local/bin/lindral" home
window_shows "Sign on Wizard" 60 || fail "the home install's first start shows no sign-on wizard"
stop
[ "$(query filetype "$out/x.lxd")" = "$type" ] ||
    fail "after a start of the home install .lxd is $(query filetype "$out/x.lxd")"

# 3. A central installation: its first start opens no wizard and registers the type for its
#    user, which -UnregServer takes back.
prefix="$out/central"
cmake --install "$build" --prefix "$prefix" > "$out/install-central.log"
"$prefix/lib/lindral/register-installation" -u "$prefix" > /dev/null
fresh_home central-user
start "$prefix/bin/lindral" central
window_shows "Lindral" 60 || fail "the central installation's main window never showed"
# The per-user registration is written while the window comes up.
sleep 2
! xdotool search --name "^Sign on Wizard\$" > /dev/null 2>&1 ||
    fail "a central installation opened the sign-on wizard"
stop
for copy in applications/lindral.desktop mime/packages/lindral.xml; do
    [ -e "$XDG_DATA_HOME/$copy" ] || fail "no per-user copy where the system has none: $copy"
done
[ "$(query default "$type")" = lindral.desktop ] || fail "the per-user entry does not open .lxd"
QT_QPA_PLATFORM=offscreen "$prefix/bin/lindral" -UnregServer > "$out/unregister.log" 2>&1 || true
for copy in applications/lindral.desktop mime/packages/lindral.xml; do
    [ ! -e "$XDG_DATA_HOME/$copy" ] || fail "-UnregServer left $copy"
done
[ -z "$(query default "$type")" ] || fail "after -UnregServer .lxd opens with $(query default "$type")"
[ "$(query filetype "$out/x.lxd")" != "$type" ] || fail "after -UnregServer .lxd is still typed"

# 4. The demo component: the stand-ins and their answers, tried as the demo does.
prefix="$out/demo-prefix"
cmake --install "$build" --prefix "$prefix" --component lindral > "$out/install-demo.log"
cmake --install "$build" --prefix "$prefix" --component demo >> "$out/install-demo.log"
"$source_dir/scripts/demo-setup.sh" --build "$prefix" --home "$out/demo-home" > /dev/null
(
    # shellcheck source=/dev/null
    . "$out/demo-home/env.sh"
    "$prefix/bin/lindral" -cfg:Tevo.Application -usr:demo -com:100 -ver:1 -prj:DEMO \
        > "$out/demo.log" 2>&1 &
    demo=$!
    connected=0
    for _ in $(seq 300); do
        if grep -q '"event":"create"' "$LINDRAL_DEMO_HOME/journal.jsonl" 2> /dev/null; then
            connected=1
            break
        fi
        sleep 0.1
    done
    kill -KILL "$demo" 2> /dev/null || true
    wait "$demo" 2> /dev/null || true
    [ "$connected" -eq 1 ]
) || fail "the installed program did not reach the installed stand-in in the demo home"

[ "$status" -eq 0 ] && echo "installed program: all checks passed"
exit "$status"
