#!/usr/bin/env bash
# Builds the benchmarks in an optimised build (build-release) and runs them. Extra arguments go
# to the benchmark, e.g. --benchmark_filter=Read. Each benchmark reports its time as a ratio
# against an anchor measured in the same run (a counter named ..._ratio) and, where it has one,
# its aim (the counter "goal"); at the end one table gives ratio, goal and verdict for all.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build-release
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$dir" -j "$(nproc)" --target tagged_text_bench gif_decode_bench erp_menu_bench

results="$dir/bench-results"
rm -rf "$results"
mkdir -p "$results"
run() {
    local name=$1
    shift
    "$@" --benchmark_out="$results/$name.json" --benchmark_out_format=json
}

# The 100 MB read only here, not in CI.
TAGGED_BENCH_LARGE=1 run tagged_text "$dir/tests/bench/tagged_text_bench" "$@"
run gif_decode "$dir/tests/bench/gif_decode_bench" "$@"
run erp_menu "$dir/tests/bench/erp_menu_bench" "$@"

python3 - "$results"/*.json <<'PY'
import json
import sys

rows = []
for path in sys.argv[1:]:
    with open(path) as f:
        data = json.load(f)
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):
            rows.append((b["name"], "error", "", b.get("error_message", "")))
            continue
        goal = b.get("goal")
        for key, value in b.items():
            if not key.endswith("_ratio") or not isinstance(value, (int, float)):
                continue
            if goal is None:
                verdict = "(no goal)"
            else:
                verdict = "met" if value <= goal else "MISSED"
            rows.append((b["name"] + " " + key, "%.2f" % value,
                         "" if goal is None else "<= %g" % goal, verdict))

width = max([len(r[0]) for r in rows] + [9])
print()
print("%-*s  %8s  %8s  %s" % (width, "benchmark", "ratio", "goal", "verdict"))
for name, ratio, goal, verdict in rows:
    print("%-*s  %8s  %8s  %s" % (width, name, ratio, goal, verdict))
PY
