#!/usr/bin/env bash
# Builds and runs the Lindral demo workplace against the stand-ins.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build build -j "$(nproc)"
if [ ! -x build/bin/lindral ]; then
    echo "The program lindral is not built yet: so far the object store library (kesto) exists."
    echo "Run scripts/test.sh to build and test what there is."
    exit 0
fi
exec build/bin/lindral
