#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz and runs each for a bounded time on its seed corpus. Exits non-zero on any crash,
# sanitizer report, leak, timeout or out-of-memory; the input that caused it is left in
# build-fuzz/findings/. FUZZ_SECONDS overrides the time of the tagged text reader (60); the others
# run for at most half of it, the small readers for about a tenth.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
half=$(( seconds < 30 ? seconds : 30 ))
third=$(( half / 3 > 0 ? half / 3 : 1 ))
short=$(( seconds < 20 ? seconds : 20 ))
brief=$(( short * 3 / 10 > 0 ? short * 3 / 10 : 1 ))
dir=build-fuzz

# One run a row: the target, its corpus (seeds in tests/fuzz/corpus/<corpus>, dictionary
# tests/fuzz/<corpus>.dict), seconds, longest input. The readers whose files nest deep and wide
# run again on large inputs.
targets=(
    "tagged_reader_fuzzer tagged   $seconds            4096"
    "gif_reader_fuzzer    gif      $half               4096"
    "bmp_reader_fuzzer    bmp      $half               4096"
    "registry_hive_fuzzer registry $(( half - third )) 4096"
    "registry_hive_fuzzer registry $third              65536"
    "ini_file_fuzzer      ini      $short              4096"
    "erp_menu_reader_fuzzer erpmenu $(( short - short * 2 / 5 )) 4096"
    "erp_menu_reader_fuzzer erpmenu $(( short * 2 / 5 ))         65536"
    "tevo_config_fuzzer   tevo_config $short           4096"
    "param_list_fuzzer    param_list $(( short * 3 / 4 )) 4096"
    "toolbar_definition_fuzzer toolbar $(( short * 3 / 4 )) 16384"
    "diagram_reader_fuzzer diagram $(( short * 3 / 4 )) 16384"
    "action_block_fuzzer  action_block $(( short / 2 )) 16384"
    "data_set_fuzzer      data_set $(( short / 2 ))     16384"
    "string_table_fuzzer  string_table $brief          16384"
    "version_file_fuzzer  version_file $brief          4096"
    "command_line_fuzzer  command_line $brief          4096"
    "url_helpers_fuzzer   url_helpers $brief           4096"
    "drop_rules_fuzzer    drop_rules $brief            4096"
    "control_bmp_fuzzer   control_bmp $brief           4096"
    "help_text_fuzzer     help_text $brief             16384"
    "pmx_reply_fuzzer     pmx_reply $brief             16384"
    "erp_reply_fuzzer     erp_reply $brief             4096"
    "bus_message_fuzzer   bus_message $brief           16384"
    "help_map_fuzzer      help_map $brief              4096"
    "dropped_data_fuzzer  dropped_data $brief          4096"
    "settings_store_fuzzer settings_store $brief       16384"
    "recent_documents_fuzzer recent_documents $brief   16384"
    "mount_tables_fuzzer  mount_tables $brief          4096"
    "admin_message_fuzzer admin_message $brief         4096"
)

names=()
for row in "${targets[@]}"; do
    read -r name _ <<<"$row"
    [[ " ${names[*]} " == *" $name "* ]] || names+=("$name")
done

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLINDRAL_FUZZ=ON -DLINDRAL_WERROR=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build "$dir" -j "$(nproc)" --target "${names[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/fuzz/lsan.supp

findings="$dir/findings"
# The targets that write files write them here.
export TMPDIR="$PWD/$dir/tmp"
mkdir -p "$findings" "$TMPDIR"
for row in "${targets[@]}"; do
    read -r name corpus time max_len <<<"$row"
    # The seeds stay as committed: what the run finds goes into a scratch corpus beside them.
    work="$dir/corpus/$corpus"
    mkdir -p "$work"
    dict=()
    [ -f "tests/fuzz/$corpus.dict" ] && dict=(-dict="tests/fuzz/$corpus.dict")
    seeds=()
    [ -d "tests/fuzz/corpus/$corpus" ] && seeds=("tests/fuzz/corpus/$corpus")
    # libFuzzer grows its inputs slowly from short ones: the rows for large inputs start at
    # their full length, or they never get there in the time they have.
    len_control=()
    [ "$max_len" -gt 16384 ] && len_control=(-len_control=0)
    echo "== $name: ${time}s, inputs up to $max_len bytes"
    "$dir/tests/fuzz/$name" "$work" "${seeds[@]}" "${dict[@]}" "${len_control[@]}" \
        -max_total_time="$time" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/" -print_final_stats=1
done
echo "Fuzzing found nothing (${names[*]})."
