#!/usr/bin/env bash
# Builds Lindral and runs it in the demo home against the back-end stand-in.
#   scripts/run.sh [--fresh] [program arguments...]
# --fresh starts the demo home over (scripts/demo-setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
setup=()
if [ "${1:-}" = "--fresh" ]; then
    setup+=(--fresh)
    shift
fi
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
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    exec dbus-run-session -- build/bin/lindral "$@"
fi
exec build/bin/lindral "$@"
