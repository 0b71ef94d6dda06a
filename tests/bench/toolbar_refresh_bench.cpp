// A toolbar of 5,000 atoms refreshed from its definition, which carries the old tree's state (open
// folders, tree items, images) over to the same atoms of the new one, against the first build of
// the same toolbar, both timed in this run.
//
// - BM_ToolbarRefresh: "refresh_ratio" is a refresh over a first build (aim: at most 2). Finding
//   each old atom's counterpart must not walk the new tree once per atom.
// Run with a Release build: scripts/bench.sh.

#include <sitewalker/core/PluginCore.h>
#include <sitewalker/core/ToolbarCreationRecord.h>
#include <sitewalker/core/WebMultiToolbar.h>
#include <sitewalker/core/WebToolBar.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

namespace {

const std::string url = "http://portal.test/p/big.kvdc";

// 50 top folders, each with 10 folders of 9 actions: 5,000 atoms.
const std::string& definition()
{
    static const std::string text = [] {
        std::string out = "#Version=2a\r\n#Location=Portal\r\n#View=1\r\n#FULL=1\r\n"
                          "#URL=portal.test:8080\r\n";
        int id = 0;
        for (int top = 0; top < 50; ++top) {
            out += "@Top_" + std::to_string(top) + "\r\n";
            for (int folder = 0; folder < 10; ++folder) {
                ++id;
                out += std::to_string(id) + "\tFolder_" + std::to_string(folder) +
                       "\tportal.test:8080\tp/Folder/f" + std::to_string(id) +
                       "\timg/f.bmp\terp\t9\tOPEN=NO\r\n";
                for (int item = 0; item < 9; ++item) {
                    ++id;
                    out += std::to_string(id) + "\tItem_" + std::to_string(item) +
                           "\tportal.test:8080\tp/Action/a" + std::to_string(id) +
                           "\timg/a.bmp\terp\t0\tA=1\r\n";
                }
            }
        }
        return out;
    }();
    return text;
}

void deliver(WebMultiToolbar& list, const void* stream)
{
    list.OnDefinitionData(stream, definition(), 0, url);
    list.OnDefinitionEnd(stream, url, true);
}

std::unique_ptr<WebMultiToolbar> first_build()
{
    auto list = std::make_unique<WebMultiToolbar>();
    ToolbarCreationRecord record;
    record.definition_url = url;
    record.protocol = "http";
    list->CreateToolbar(record, false)->SetLoading(true);
    int stream = 0;
    deliver(*list, &stream);
    return list;
}

std::size_t atoms(const WebAtom& folder)
{
    std::size_t count = folder.GetChildCount();
    for (std::size_t i = 0; i < folder.GetChildCount(); ++i)
        count += atoms(*folder.GetChild(i));
    return count;
}

template <class Work> double best_of(int runs, Work work)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void BM_ToolbarRefresh(benchmark::State& state)
{
    std::unique_ptr<WebMultiToolbar> list = first_build();
    WebToolBar& toolbar = *list->GetToolbars().front();
    if (atoms(toolbar) != 5050) {
        state.SkipWithError("the definition gave another tree");
        return;
    }
    toolbar.GetChild(3)->AddFlags(WebAtom::FolderOpen);
    int stream = 1;
    double refresh = 1e9;
    for (auto _ : state)
        refresh = std::min(refresh, best_of(1, [&] { deliver(*list, &stream); }));
    if (!toolbar.GetChild(3)->HasFlags(WebAtom::FolderOpen)) {
        state.SkipWithError("the refresh lost the open folder");
        return;
    }
    // The first build without the list's own making and ending.
    const double first = best_of(5, [] {
        std::unique_ptr<WebMultiToolbar> made = first_build();
        benchmark::DoNotOptimize(made.get());
    });
    state.counters["refresh_ms"] = refresh * 1e3;
    state.counters["first_ms"] = first * 1e3;
    state.counters["refresh_ratio"] = refresh / first;
    state.counters["goal"] = 2;
}

BENCHMARK(BM_ToolbarRefresh)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
