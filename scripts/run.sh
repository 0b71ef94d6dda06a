#!/usr/bin/env bash
# Builds Lindral and runs it in the demo home against the back-end stand-in.
#   scripts/run.sh [--fresh] [--release4] [--central] [program arguments...]
#   scripts/run.sh --tour
# --fresh starts the demo home over, --release4 adds the back end's release 4 beside release 5
# (scripts/demo-setup.sh); --central starts the program from the demo's central installation
# (build/demo/central) in place of its local one, with the administrator's message posted anew;
# --tour lists what to click to see each feature of the demo (the README's tour) and ends.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--tour" ]; then
    sed -n '/^## A tour of the demo/,$p' README.md
    exit 0
fi
setup=()
central=0
while [ "${1:-}" = "--fresh" ] || [ "${1:-}" = "--release4" ] || [ "${1:-}" = "--central" ]; do
    if [ "$1" = "--central" ]; then
        central=1
    else
        setup+=("$1")
    fi
    shift
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): run it as xvfb-run -a scripts/run.sh${*:+ $*}"
    exit 1
fi
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build build -j "$(nproc)"
scripts/demo-setup.sh "${setup[@]}"
# shellcheck source=/dev/null
. build/demo/env.sh
# The navigator control registers itself in the demo registry, as the installer does.
scripts/demo-register-sitewalker.sh build
if [ "$central" -eq 1 ]; then
    # The program's root is the central installation's folder. Each user sees a message once,
    # when it is newer than the last one seen: the administrator posts it again for this run.
    LINDRAL_ROOT="$LINDRAL_DEMO_HOME/central"
    export LINDRAL_ROOT
    touch "$LINDRAL_ROOT/msg/message.txt"
    echo "Central installation $LINDRAL_ROOT: the administrator's message shows within 15 seconds."
fi
# The portal stand-in serves the portal tab's demo toolbars on loopback, on the port the demo
# home keeps (a free one for a home made before it kept one); it ends with this script or the
# program it becomes.
portal_port="${LINDRAL_PORTAL_ADDRESS:+${LINDRAL_PORTAL_ADDRESS##*:}}"
portal_dir="$(mktemp -d)"
build/bin/lindral-standin-portal --fixtures standins/portal/demo \
    --routes standins/portal/demo/routes.json --port "${portal_port:-0}" \
    --journal build/demo/portal-journal.jsonl > "$portal_dir/port" &
for _ in $(seq 50); do grep -q '^port ' "$portal_dir/port" 2>/dev/null && break; sleep 0.1; done
if grep -q '^port ' "$portal_dir/port" 2>/dev/null; then
    LINDRAL_PORTAL_ADDRESS="127.0.0.1:$(sed -n 's/^port //p' "$portal_dir/port")"
    export LINDRAL_PORTAL_ADDRESS
    echo "Portal stand-in: http://$LINDRAL_PORTAL_ADDRESS/kvnp\$30000/toolbar.kvdc"
else
    echo "The portal stand-in did not start (is 127.0.0.1:${portal_port:-0} taken?): the portal tab stays empty."
fi
rm -rf "$portal_dir"
# The web engine of the information pane runs no sandbox for root.
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    exec dbus-run-session -- build/bin/lindral "$@"
fi
exec build/bin/lindral "$@"
