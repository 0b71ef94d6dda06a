#!/usr/bin/env bash
# Builds the benchmarks in an optimised build (build-release) and runs them. Extra arguments go
# to the benchmark, e.g. --benchmark_filter=Read.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build-release
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$dir" -j "$(nproc)" --target tagged_text_bench gif_decode_bench erp_menu_bench
"$dir/tests/bench/tagged_text_bench" "$@"
"$dir/tests/bench/gif_decode_bench" "$@"
"$dir/tests/bench/erp_menu_bench" "$@"

# BMP file to a displayable image against Qt's BMP reader; the aim is a ratio of at most 1.
cmake --build "$dir" -j "$(nproc)" --target bmp_decode_bench
"$dir/tests/bench/bmp_decode_bench" "$@"
