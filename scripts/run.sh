#!/usr/bin/env bash
# Builds and runs the Lindral demo workplace against the stand-ins.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build build -j "$(nproc)"
# The navigator control registers itself in the demo registry, as the installer does.
scripts/demo-register-sitewalker.sh build
if [ ! -x build/bin/lindral ]; then
    echo "The program lindral is not built yet: its start-up and main window come in a later step."
    echo "So far the libraries (object store, model, back end, shell, panes, images, COM layer) and"
    echo "the stand-in back end exist. Run scripts/test.sh to build and test them."
    exit 0
fi
exec build/bin/lindral
