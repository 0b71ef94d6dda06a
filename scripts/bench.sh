#!/usr/bin/env bash
# Builds the benchmarks in an optimised build (build-release) and runs them. Extra arguments go
# to the benchmark, e.g. --benchmark_filter=Read. Each benchmark reports its time as a ratio
# against an anchor measured in the same run (a counter named ..._ratio) and, where it has one,
# its aim (the counter "goal", or "<counter>_goal" for a counter of its own, such as a longest
# stall in milliseconds); at the end every row gets a line of its own, starting with the
# benchmark's name, with its ratio, goal and verdict (the ERP menu rows, measured in fresh
# processes, in a table of their own).
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build-release
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$dir" -j "$(nproc)" --target tagged_text_bench gif_decode_bench erp_menu_bench \
    bmp_decode_bench toolbar_parser_bench work_tree_bench startup_bench tree_search_bench \
    diagram_paint_bench diagram_load_bench toolbar_refresh_bench find_dialog_bench

results="$dir/bench-results"
rm -rf "$results"
mkdir -p "$results"
# The session bus's daemon that a benchmark starts tells on its error stream that it could not
# raise its limit of open files; no harm to a benchmark, and no line but a row's verdict is to
# speak of something failed or missed.
quiet_bus() { grep -v --line-buffered 'dbus-daemon.*Failed to set fd limit\|^Failed to set fd limit' >&2 || true; }
run() {
    local name=$1
    shift
    "$@" --benchmark_out="$results/$name.json" --benchmark_out_format=json 2> >(quiet_bus)
}

# The 100 MB read only here, not in CI.
TAGGED_BENCH_LARGE=1 run tagged_text "$dir/tests/bench/tagged_text_bench" "$@"
run gif_decode "$dir/tests/bench/gif_decode_bench" "$@"
# In one process here; the rows with their verdicts come from fresh processes (at the end).
run erp_menu "$dir/tests/bench/erp_menu_bench" --benchmark_filter=BM_BareExpatParse "$@"
# BMP file to a displayable image against Qt's BMP reader.
run bmp_decode "$dir/tests/bench/bmp_decode_bench" "$@"
# The toolbar definition parser in 512-byte chunks against one chunk.
run toolbar_parser "$dir/tests/bench/toolbar_parser_bench" "$@"
# A toolbar refreshed with its state carried over, against its first build.
run toolbar_refresh "$dir/tests/bench/toolbar_refresh_bench" "$@"
# A work tree in its control against a bare QTreeWidget, in the steady state of 80 rounds.
run work_tree "$dir/tests/bench/work_tree_bench" "$@"
# A 500-symbol diagram painted through its painter tree against a bare QPainter.
run diagram_paint "$dir/tests/bench/diagram_paint_bench" "$@"
# A 20,000-symbol diagram loaded into the process view against reading the file into elements.
run diagram_load "$dir/tests/bench/diagram_load_bench" "$@"
# The program's start-up in a demo home of the build, seen on an X display (one of the bench's own
# under xvfb-run): from its start to its last drawing with the document open and its Work tab
# filled, against an empty QMainWindow program from its start to its map, each in a fresh
# process; a second row with the back end's client program already running (started as a user
# starts it, untimed), so that the program connects to it instead of starting a server; and the
# 37 calls of the back end that the start-up makes, made the same way (the three answers of each
# query read together) and timed alone against the empty window (a what-if: what the back end's
# protocol alone takes of the figure). Three more what-ifs time a plain Qt skeleton that shows the
# same windows (menus, bars, panes, the Work tab's items) and makes the same calls of a server it
# starts as the program does: against the empty window, with the program's own part above it
# (program over skeleton), with the back end already running, and its windows alone.
run startup "$dir/tests/bench/startup_bench" "$@"
# Find All on the search thread against a plain traversal of the same tree, and how its time grows
# against the traversal's over a tenth and ten times the tree.
run tree_search "$dir/tests/bench/tree_search_bench" "$@"
# Find All through the Find dialog into its result list against the search alone, with the
# longest time the window stood still.
run find_dialog "$dir/tests/bench/find_dialog_bench" "$@"

python3 - "$results"/*.json <<'PY'
import json
import sys

rows = []
for path in sys.argv[1:]:
    with open(path) as f:
        data = json.load(f)
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):
            rows.append((b["name"], "no figure", "", b.get("error_message", "")))
            continue
        for key, value in b.items():
            # A counter X with a counter "X_goal" has its own aim; other "_ratio" counters
            # share the benchmark's "goal".
            if key == "goal" or key.endswith("_goal") or not isinstance(value, (int, float)):
                continue
            goal = b.get(key + "_goal")
            if goal is None:
                if not key.endswith("_ratio"):
                    continue
                goal = b.get("goal")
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

# ERP menu load and deletion: every sample a fresh process of its own running the case once (the
# anchor's parse, then the load and the deletion), five samples, their median; the same for the
# floor made of the load's own classes. The memory of one menu object, each size in a process of
# its own. The load beside live objects compares two loads within one process, its median of
# three repetitions there. One row per case, starting with its name: the ratio against its
# anchor, the goal, the verdict; a what-if row (a name of its own, no goal) shows how much of a
# figure a cost outside the menu code accounts for.
menu_ratio() { # <benchmark name> <arguments...>: the ratio the benchmark reports, or nothing
    "$dir/tests/bench/erp_menu_bench" --benchmark_filter="^$1\$" "${@:2}" 2>/dev/null |
        grep -v '_mean\|_stddev\|_cv' | grep -o ' ratio=[0-9.]*' | cut -d= -f2 || true
}
menu_row() { # <benchmark name> <ratio> <goal> <anchor>
    awk -v name="$1" -v r="${2:-nan}" -v goal="$3" -v anchor="$4" 'BEGIN {
        verdict = r == "nan" ? "no figure" : (r + 0 <= goal + 0) ? "met" : "MISSED"
        printf "%-40s %-36s %8s %6s  %s\n", name, anchor, r, "<= " goal, verdict }'
}
echo
printf '%-40s %-36s %8s %6s  %s\n' "ERP menu work" "anchor" "ratio" "goal" "verdict"
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR > 0) print v[int((NR + 1) / 2)] }'; }
what_if_row() { # <row name> <ratio> <what the figure is>
    printf '%-40s %-36s %8s %6s  %s\n' "$1" "$3" "${2:-nan}" "" "(what-if, no goal)"
}
# The same load and deletion, every size in turn in one process, the median of three repetitions.
one_process=$("$dir/tests/bench/erp_menu_bench" --benchmark_filter='^BM_MenuLoadAndDelete/' \
    --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null || true)
for entries in 5000 50000 500000; do
    menu_row "BM_MenuLoadAndDelete/$entries in one process" \
        "$(grep "^BM_MenuLoadAndDelete/${entries}_median" <<<"$one_process" |
            grep -o ' ratio=[0-9.]*' | cut -d= -f2)" 1.2 "bare expat parse, one process"
done
for entries in 5000 50000 500000; do
    name="BM_MenuLoadAndDelete/$entries"
    samples=$(for sample in 1 2 3 4 5; do
        "$dir/tests/bench/erp_menu_bench" --benchmark_filter="^$name\$" --benchmark_min_time=0 \
            2>/dev/null | grep -o ' \(second_round_\|\(filled_\|huge_\)\?floor_\)\?ratio=[0-9.]*' |
            tr '\n' ' '
        echo
    done)
    menu_row "$name" "$(grep -o ' ratio=[0-9.]*' <<<"$samples" | cut -d= -f2 | median)" 1.5 \
        "bare expat parse, fresh processes"
    what_if_row "second round of $name" "$(grep -o 'second_round_ratio=[0-9.]*' <<<"$samples" | cut -d= -f2 |
        median)" "the same again, pages mapped"
    what_if_row "floor of $name" "$(grep -o ' floor_ratio=[0-9.]*' <<<"$samples" | cut -d= -f2 |
        median)" "parse + least bytes, fresh pages, 1 thread"
    what_if_row "filled-in floor of $name" "$(grep -o 'filled_floor_ratio=[0-9.]*' <<<"$samples" |
        cut -d= -f2 | median)" "the same, pages filled in at once"
    what_if_row "huge-page floor of $name" "$(grep -o 'huge_floor_ratio=[0-9.]*' <<<"$samples" |
        cut -d= -f2 | median)" "the same, pages marked huge"
    # The same objects of the load's own classes, made plainly, in fresh processes the same way.
    floor_name="BM_MenuClassedFloor/$entries"
    floors=$(for sample in 1 2 3 4 5; do
        "$dir/tests/bench/erp_menu_bench" --benchmark_filter="^$floor_name\$" \
            --benchmark_min_time=0 2>/dev/null | grep -o 'classed_floor_ratio=[0-9.]*'
    done)
    what_if_row "classed floor of $name" "$(cut -d= -f2 <<<"$floors" | median)" \
        "parse + the same objects, made plainly"
done
# The heap of one menu object against one node of a plain DOM (tags and attributes) that expat
# builds of the same file, each size in a
# fresh process of its own (the pools then start empty), one sample: the heap does not vary.
for entries in 5000 50000 500000; do
    name="BM_MenuObjectMemory/$entries/iterations:1"
    line=$("$dir/tests/bench/erp_menu_bench" --benchmark_filter="^$name\$" 2>/dev/null)
    menu_row "$name" "$(grep -o ' ratio=[0-9.]*' <<<"$line" | cut -d= -f2)" 1.5 \
        "one node of expat's DOM"
    what_if_row "fields of $name" "$(grep -o 'fields_ratio=[0-9.]*' <<<"$line" | cut -d= -f2)" \
        "the object store's fields alone"
    what_if_row "floor of $name" "$(grep -o 'floor_ratio=[0-9.]*' <<<"$line" | cut -d= -f2)" \
        "fields, pointers, bare texts, slots"
done
for entries in 5000 50000 500000; do
    name="BM_MenuBesideLiveObjects/$entries"
    ratio=$(menu_ratio "$name" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true)
    menu_row "$name" "$ratio" 1.2 "the same, no other objects"
done
