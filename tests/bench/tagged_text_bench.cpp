// Reading and writing a 10 MB settings-like tagged text file (elements a few levels deep, many
// attribute lines, some values over several lines, some entities), against a plain
// line-by-line scan of the same file. The read benchmark reports its time as a ratio to that
// scan ("read_vs_scan_ratio"); the aim is at most 3. Run with a Release build: scripts/bench.sh.

#include <kesto/kesto.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

constexpr std::size_t file_size = 10 * 1024 * 1024;

// The kind of values settings hold: numbers, flags, names, paths, a few texts with markup
// characters and a few over several lines.
std::string make_value(std::mt19937& random, int i)
{
    switch (random() % 10) {
    case 0:
    case 1:
    case 2:
        return std::to_string(random() % 2000);
    case 3:
        return random() % 2 ? "1" : "0";
    case 4:
        return "Column " + std::to_string(i) + " of the order list";
    case 5:
        return "C:\\Program Files\\Lindral\\Layouts\\layout_" + std::to_string(i) + ".lay";
    case 6:
        return "Customer & Supplier <" + std::to_string(i) + ">";
    case 7:
        if (random() % 4 == 0)
            return "first line of a note\nsecond line\n\n   indented after a blank line";
        return std::to_string(random() % 0xFFFFFF) + " RGB";
    default:
        return "value_" + std::to_string(random());
    }
}

void add_attributes(sElement* e, std::mt19937& random, int n)
{
    static const char* const keys[] = {"name",   "title", "width", "height", "visible", "x",   "y",
                                       "colour", "font",  "path",  "sort",   "filter",  "note"};
    for (int i = 0; i < n; ++i) {
        const std::string key =
            std::string(keys[random() % (sizeof keys / sizeof keys[0])]) + std::to_string(i);
        (void)e->set_value(sKey(key.c_str()), sValue(make_value(random, i).c_str()));
    }
}

// settings > workplace > pane > column, each with attributes, until the text is 10 MB.
std::unique_ptr<sElement> make_settings()
{
    std::mt19937 random(20261218);
    auto root = std::make_unique<sElement>(sType("settings"));
    add_attributes(root.get(), random, 8);
    std::size_t estimate = 0;
    for (int w = 0; estimate < file_size; ++w) {
        auto* workplace = new sElement(sType("workplace"));
        add_attributes(workplace, random, 12);
        for (int p = 0; p < 8; ++p) {
            auto* pane = new sElement(sType(p % 3 ? "pane" : "diagram"));
            add_attributes(pane, random, 10);
            for (int c = 0; c < 6; ++c) {
                auto* column = new sElement(sType("column"));
                add_attributes(column, random, 6);
                (void)pane->insert(column);
            }
            (void)workplace->insert(pane);
        }
        (void)root->insert(workplace);
        std::ostringstream out;
        out << *workplace;
        estimate += out.str().size();
    }
    return root;
}

struct Fixture
{
    std::unique_ptr<sElement> tree = make_settings();
    std::string path;
    std::size_t bytes = 0;

    Fixture()
    {
        path = (std::filesystem::temp_directory_path() /
                ("tagged_text_bench_" + std::to_string(::getpid()) + ".txt"))
                   .string();
        std::ofstream out(path, std::ios::binary);
        out << *tree;
        out.close();
        bytes = std::filesystem::file_size(path);
    }
    ~Fixture() { std::filesystem::remove(path); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// The plain scan: every line of the file read with std::getline, its bytes counted.
std::size_t scan_lines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::size_t n = 0;
    while (std::getline(in, line))
        n += line.size();
    return n;
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The scan's time for the file, the best of several runs (the file then sits in the cache).
double scan_seconds(const std::string& path)
{
    double best = 1e9;
    for (int i = 0; i < 7; ++i) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(scan_lines(path));
        best = std::min(best, seconds_since(start));
    }
    return best;
}

void BM_ScanLines(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(scan_lines(f.path));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}

// Reads the file into a fresh container (mode 1, no repository); the tree's deletion is not
// timed.
void BM_ReadElements(benchmark::State& state)
{
    Fixture& f = fixture();
    const double scan = scan_seconds(f.path);
    double best = 1e9;
    for (auto _ : state) {
        auto container = std::make_unique<sElement>(sType("bench_container"));
        sElementFactory factory;
        const auto start = std::chrono::steady_clock::now();
        {
            TaggedElementReceiver receiver(&factory, nullptr, container.get(), 1, nullptr);
            TaggedFileReader reader(&receiver);
            if (reader.read(f.path.c_str()) != TaggedDataReceiver::read_done) {
                state.SkipWithError("the generated file did not read whole");
                break;
            }
        }
        best = std::min(best, seconds_since(start));
        state.PauseTiming();
        container.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
    state.counters["read_vs_scan_ratio"] = best / scan;
    state.counters["scan_ms"] = scan * 1e3;
    state.counters["read_ms"] = best * 1e3;
}

// The reader alone: the file cut into tokens for a receiver that keeps nothing. Tells how much
// of the read is the lexing and how much the building of the tree.
void BM_ReadTokens(benchmark::State& state)
{
    Fixture& f = fixture();
    const double scan = scan_seconds(f.path);
    double best = 1e9;
    for (auto _ : state) {
        TaggedDataReceiver receiver;
        const auto start = std::chrono::steady_clock::now();
        TaggedFileReader reader(&receiver);
        if (reader.read(f.path.c_str()) != TaggedDataReceiver::read_done) {
            state.SkipWithError("the generated file did not read whole");
            break;
        }
        best = std::min(best, seconds_since(start));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
    state.counters["tokens_vs_scan_ratio"] = best / scan;
}

void BM_WriteElements(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        std::ostringstream out;
        out << *f.tree;
        benchmark::DoNotOptimize(out.str().size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}

BENCHMARK(BM_ScanLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTokens)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadElements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteElements)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
