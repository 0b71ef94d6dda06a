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

# ERP menu load and deletion: each case in a fresh process of its own, medians of three runs.
# One row per case: the ratio against its anchor, the goal and the verdict.
erp_menu_row() { # <benchmark name> <goal> <anchor>
    local ratio
    ratio=$("$dir/tests/bench/erp_menu_bench" --benchmark_filter="^$1\$" \
        --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null |
        grep '_median' | grep -o ' ratio=[0-9.]*' | cut -d= -f2)
    awk -v name="$1" -v r="${ratio:-nan}" -v goal="$2" -v anchor="$3" 'BEGIN {
        verdict = (r != "nan" && r + 0 <= goal + 0) ? "met" : "MISSED"
        printf "%-34s %-28s %8s %6s  %s\n", name, anchor, r, goal, verdict }'
}
printf '%-34s %-28s %8s %6s  %s\n' "ERP menu work" "anchor" "ratio" "goal" "verdict"
for entries in 5000 50000 500000; do
    erp_menu_row "BM_MenuLoadAndDelete/$entries" 1.5 "bare expat parse"
done
for entries in 5000 50000 500000; do
    erp_menu_row "BM_MenuBesideLiveObjects/$entries" 1.2 "the same, no other objects"
done

# BMP file to a displayable image against Qt's BMP reader; the aim is a ratio of at most 1.
cmake --build "$dir" -j "$(nproc)" --target bmp_decode_bench
"$dir/tests/bench/bmp_decode_bench" "$@"
