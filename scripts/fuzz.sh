#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz and runs each for a bounded time on its seed corpus. Exits non-zero on any crash,
# sanitizer report, leak, timeout or out-of-memory; the input that caused it is left in
# build-fuzz/findings/. FUZZ_SECONDS overrides the time per target (60).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
dir=build-fuzz

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLINDRAL_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build "$dir" -j "$(nproc)" --target tagged_reader_fuzzer gif_reader_fuzzer \
    bmp_reader_fuzzer tevo_config_fuzzer

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The seeds stay as committed: what the run finds goes into a scratch corpus beside them.
work="$dir/corpus/tagged"
findings="$dir/findings"
mkdir -p "$work" "$findings"
"$dir/tests/fuzz/tagged_reader_fuzzer" "$work" tests/fuzz/corpus/tagged \
    -dict=tests/fuzz/tagged.dict \
    -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" -print_final_stats=1

# The GIF reader (and the writer, on what the reader makes): half a minute at most.
gif_seconds=$(( seconds < 30 ? seconds : 30 ))
mkdir -p "$dir/corpus/gif"
"$dir/tests/fuzz/gif_reader_fuzzer" "$dir/corpus/gif" tests/fuzz/corpus/gif \
    -dict=tests/fuzz/gif.dict \
    -max_total_time="$gif_seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" -print_final_stats=1

# The BMP reader (and the writer and remapping, on what the reader makes): half a minute at most.
bmp_seconds=$(( seconds < 30 ? seconds : 30 ))
mkdir -p "$dir/corpus/bmp"
"$dir/tests/fuzz/bmp_reader_fuzzer" "$dir/corpus/bmp" tests/fuzz/corpus/bmp \
    -dict=tests/fuzz/bmp.dict \
    -max_total_time="$bmp_seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" -print_final_stats=1
# The client configuration reader over the ini reader: twenty seconds at most.
config_seconds=$(( seconds < 20 ? seconds : 20 ))
mkdir -p "$dir/corpus/tevo_config"
"$dir/tests/fuzz/tevo_config_fuzzer" "$dir/corpus/tevo_config" tests/fuzz/corpus/tevo_config \
    -dict=tests/fuzz/tevo_config.dict \
    -max_total_time="$config_seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" -print_final_stats=1
echo "Fuzzing found nothing in ${seconds}s (GIF reader ${gif_seconds}s, BMP reader ${bmp_seconds}s," \
    "client configuration reader ${config_seconds}s)."
