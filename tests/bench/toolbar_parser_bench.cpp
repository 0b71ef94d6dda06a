// Reading a generated toolbar definition of 20,000 and 200,000 lines (top folders, folders and
// items with parameters, an end line and a second toolbar) as the download delivers it, in
// 512-byte chunks, against the same file handed over in chunks of about as many bytes cut at line
// ends, so that no line ever waits for the rest of it; both hand their records over and free them
// after every chunk, and both are timed in this run.
//
// - BM_ToolbarInChunks/<lines>: "chunks_ratio" is the read in 512-byte chunks over the read in
//   chunks cut at line ends (aim: at most 1.5). Waiting lines must not be copied or searched
//   again for every chunk.
// Run with a Release build: scripts/bench.sh.

#include <sitewalker/core/KVDCParser.h>
#include <sitewalker/core/ToolbarCreationRecord.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr std::size_t Chunk = 512;

std::string make_definition(int lines)
{
    std::string out = "#Version=2a\r\n#Location=Portal\r\n#View=1\r\n#FULL=1\r\n"
                      "#URL=portal.test:8080\r\n";
    for (int line = 0; line < lines; ++line) {
        if (line % 100 == 0) {
            out += "@Folder_" + std::to_string(line) + "\r\n";
        } else if (line == lines / 2) {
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
}

// Where the chunks of the text begin: every `Chunk` bytes, or else at the line end nearest
// before (past a line longer than a chunk, at its end).
std::vector<std::size_t> chunk_starts(const std::string& text, bool at_line_ends)
{
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < text.size();) {
        starts.push_back(at);
        std::size_t next = at + Chunk;
        if (at_line_ends && next < text.size()) {
            std::size_t end = text.rfind("\r\n", next - 2);
            if (end == std::string::npos || end + 2 <= at)
                end = text.find("\r\n", next);
            next = end == std::string::npos ? text.size() : end + 2;
        }
        at = next;
    }
    return starts;
}

// Reads the whole definition in the chunks that begin at `starts`; the number of records.
std::size_t read(const std::string& text, const std::vector<std::size_t>& starts)
{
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
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t at = starts[i];
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
        after(parser.Parse(std::string_view(text).substr(at, end - at), static_cast<long>(at),
                           records, info, true));
    }
    after(parser.FinishParse(records, info));
    return count;
}

double best_of(const std::string& text, const std::vector<std::size_t>& starts, int runs)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(read(text, starts));
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                            start)
                                  .count());
    }
    return best;
}

void BM_ToolbarInChunks(benchmark::State& state)
{
    const std::string text = make_definition(static_cast<int>(state.range(0)));
    const std::vector<std::size_t> fixed = chunk_starts(text, false);
    const std::vector<std::size_t> at_line_ends = chunk_starts(text, true);
    if (read(text, fixed) != read(text, at_line_ends)) {
        state.SkipWithError("the chunked read gave other records");
        return;
    }
    double chunked = 1e9;
    double anchor = 1e9;
    // Interleaved, the best of each.
    for (auto _ : state) {
        chunked = std::min(chunked, best_of(text, fixed, 1));
        anchor = std::min(anchor, best_of(text, at_line_ends, 1));
    }
    state.counters["chunked_ms"] = chunked * 1e3;
    state.counters["line_end_chunks_ms"] = anchor * 1e3;
    state.counters["chunks_ratio"] = chunked / anchor;
    state.counters["goal"] = 1.5;
}

BENCHMARK(BM_ToolbarInChunks)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
