#!/usr/bin/env bash
# Registers the navigator control of a build in the registry the demo runs with (the registry
# folders follow the same environment as the program: LINDRAL_REGISTRY_DIR, LINDRAL_ROOT and
# the XDG folders), as the program's installer does. Usage: demo-register-sitewalker.sh [build]
set -euo pipefail
build="${1:-build}"
library="$build/bin/sitewalker.so"
if [ ! -f "$library" ]; then
    echo "The navigator control is not built: $library is missing." >&2
    exit 1
fi
"$build/bin/regsvr" "$(cd "$(dirname "$library")" && pwd)/$(basename "$library")"
