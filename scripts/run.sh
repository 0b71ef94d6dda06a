#!/usr/bin/env bash
# Builds and runs the Lindral demo workplace against the stand-ins.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build build -j "$(nproc)"
# The navigator control registers itself in the demo registry, as the installer does.
scripts/demo-register-sitewalker.sh build
# The portal stand-in serves the portal tab's demo toolbars on loopback (a free port); it ends
# with this script or the program it becomes.
portal_dir="$(mktemp -d)"
build/bin/lindral-standin-portal --fixtures standins/portal/demo \
    --journal build/portal-journal.jsonl > "$portal_dir/port" &
for _ in $(seq 50); do grep -q '^port ' "$portal_dir/port" 2>/dev/null && break; sleep 0.1; done
LINDRAL_PORTAL_ADDRESS="127.0.0.1:$(sed -n 's/^port //p' "$portal_dir/port")"
export LINDRAL_PORTAL_ADDRESS
rm -rf "$portal_dir"
echo "Portal stand-in: http://$LINDRAL_PORTAL_ADDRESS/kvnp\$30000/toolbar.kvdc"
if [ ! -x build/bin/lindral ]; then
    echo "The program lindral is not built yet: its start-up and main window come in a later step."
    echo "So far the libraries (object store, model, back end, shell, panes, images, COM layer) and"
    echo "the stand-in back end exist. Run scripts/test.sh to build and test them."
    exit 0
fi
exec build/bin/lindral
