// Reading a generated toolbar definition of 20,000 lines (top folders, folders and items with
// parameters, an end line and a second toolbar) as the download delivers it, in 512-byte chunks,
// against the same file handed over in one chunk, both timed in this run.
//
// - BM_ToolbarInChunks: "chunks_ratio" is the chunked read over the read in one chunk (aim: at
//   most 1.5). Waiting lines must not be copied or searched again for every chunk.
// Run with a Release build: scripts/bench.sh.

#include <sitewalker/core/KVDCParser.h>
#include <sitewalker/core/ToolbarCreationRecord.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

const std::string& definition()
{
    static const std::string text = [] {
        std::string out = "#Version=2a\r\n#Location=Portal\r\n#View=1\r\n#FULL=1\r\n"
                          "#URL=portal.test:8080\r\n";
        for (int line = 0; line < 20000; ++line) {
            if (line % 100 == 0) {
                out += "@Folder_" + std::to_string(line) + "\r\n";
            } else if (line == 10000) {
                out += "@\t@Second\r\n";
            } else {
                out += "#FolderItem=" + std::to_string(line) + "\tItem_" + std::to_string(line) +
                       "\tportal.test:8080\tp/Action/a" + std::to_string(line) +
                       "\timg/a.bmp\terp\t" + (line % 10 == 1 ? "9" : "0") +
                       "\tMODES=STANDARD,INTEGRATED&DEFAULT_ICON=TRUE&ID=" +
                       std::to_string(line) + "\r\n";
            }
        }
        return out;
    }();
    return text;
}

// Reads the whole definition in chunks of `chunk` bytes; the number of records.
std::size_t read(std::size_t chunk)
{
    const std::string& text = definition();
    KVDCParser parser;
    parser.Reset();
    KVDCParser::RecordList records;
    ToolbarCreationRecord info;
    std::size_t count = 0;
    auto after = [&](std::uint16_t flags) {
        while (flags & KVDCParser::EndLineMet)
            flags = parser.ContinueParse(records, info);
        count += records.size();
        records.clear();
    };
    for (std::size_t at = 0; at < text.size(); at += chunk)
        after(parser.Parse(std::string_view(text).substr(at, chunk), static_cast<long>(at),
                           records, info, true));
    after(parser.FinishParse(records, info));
    return count;
}

double best_of(std::size_t chunk, int runs)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(read(chunk));
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                            start)
                                  .count());
    }
    return best;
}

void BM_ToolbarInChunks(benchmark::State& state)
{
    const std::size_t whole = definition().size();
    if (read(512) != read(whole)) {
        state.SkipWithError("the chunked read gave other records");
        return;
    }
    double chunked = 1e9;
    for (auto _ : state)
        chunked = std::min(chunked, best_of(512, 1));
    const double one = best_of(whole, 5);
    state.counters["chunked_ms"] = chunked * 1e3;
    state.counters["whole_ms"] = one * 1e3;
    state.counters["chunks_ratio"] = chunked / one;
    state.counters["goal"] = 1.5;
}

BENCHMARK(BM_ToolbarInChunks)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
