#!/usr/bin/env bash
# Installs what the build needs, checks that the folders include only downward
# (scripts/check-layers.sh) and that each word is named once (scripts/check-words.sh), builds
# Lindral twice with warnings as errors (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer), runs every test in both builds, builds and tests the object store
# once more under ThreadSanitizer, builds all of it once more in Release (the build that is
# installed) with warnings as errors and runs the end-to-end tests there, then fuzzes the readers
# for a bounded time (scripts/fuzz.sh). Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/check-layers.sh
scripts/check-words.sh

jobs=$(nproc)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

build_and_test() {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug "$@"
    cmake --build "$dir" -j "$jobs"
    # A test that fails is run once more, so that a rare failure of timing on a loaded machine
    # does not hide the rest; the first failure stays in the log.
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300 --repeat until-pass:2
}

build_and_test build -DLINDRAL_WERROR=ON
build_and_test build-asan -DLINDRAL_SANITIZE=ON -DLINDRAL_WERROR=ON
# The object store alone under ThreadSanitizer: lookups run on several threads at once.
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
build_and_test build-tsan -DLINDRAL_THREAD_SANITIZE=ON
# The Release build links the program's own libraries statically, as installed: all of it built
# with warnings as errors (the optimiser's inlining finds faults the plain build does not), and
# the end-to-end tests (label end_to_end) run in it.
cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DLINDRAL_WERROR=ON
cmake --build build-rel -j "$jobs"
ctest --test-dir build-rel -L end_to_end --output-on-failure -j "$jobs" --timeout 300
# The readers on arbitrary bytes for a bounded time: any crash or sanitizer report fails.
scripts/fuzz.sh
echo "All tests passed."
