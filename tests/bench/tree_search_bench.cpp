// Find All over a loaded 100,000-node work tree (100 folders of 999 nodes under the user's node,
// every hundredth node a match), run on a QThread with the walk's node work handed to the UI
// thread by blocking queued calls, as the Find dialog runs it, against a plain pre-order
// traversal of the same tree on one thread that compares the same texts by the same rule
// (ASCII case folded, anywhere in the text) with a compare of its own: the pattern folded once,
// each text compared in place, nothing allocated, the places of the pattern's first letter found
// by the C library's scan and each node's later siblings brought into the cache ahead, as the
// search does both. The two run in interleaved pairs, the
// traversal first. The counter "search_vs_traversal_ratio" is the median over the pairs of our
// time over the traversal's; the aim ("goal") is at most 1.5. The search's thread is started for
// each search wherever the system finds room, and its walk first has to bring the tree into that
// core's caches, while the traversal runs on the thread that built the tree: on a machine busy
// with other work single pairs range from about 0.9 to 2, so a ratio of the sums of a few pairs
// ("ratio_of_sums", for comparison) turns on where a handful of threads ran; the median of many
// does not. "what_if_walk_on_this_thread" is the median of the same walk run on the traversal's
// thread, after each pair, over the traversal: what the search's own work costs. Then the
// search's growth, over a tenth and ten times the tree (below).
// Run with a Release build: scripts/bench.sh.

#include "SearchOnThread.h"

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/nodes/cTree.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/lxSearchCriteria.h>
#include <model/nodes/lxSearchState.h>
#include <model/nodes/sStringFinder.h>

#include <kesto/sAttribute.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Folders = 100;
constexpr int PerFolder = 999;

struct Tree
{
    std::vector<std::unique_ptr<CoreObject>> objects;
    cTree tree;
    lxNode* user = nullptr;

    lxNode* add(sElement* parent, const std::string& label)
    {
        auto object = std::make_unique<CoreObject>();
        static_cast<void>(object->expand()); // loaded
        auto* node = new lxNode();
        node->set_type(types::process_node);
        node->set_core_object(object.get());
        static_cast<void>(node->set_value(keys::description, label.c_str()));
        if (auto* tree_node = dynamic_cast<cTreeNode*>(parent))
            tree_node->insert_node(node);
        else
            static_cast<void>(parent->insert(node));
        objects.push_back(std::move(object));
        return node;
    }

    explicit Tree(int folders)
    {
        user = add(tree.get_root(), "Me");
        for (int f = 0; f < folders; ++f) {
            lxNode* folder = add(user, "Folder " + std::to_string(f));
            for (int n = 0; n < PerFolder; ++n)
                add(folder, (n % 100 == 7 ? "Needle order " : "Item ") + std::to_string(n));
        }
    }
};

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

char folded(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether the upper-case pattern occurs in the text, its case folded as it is read: each place
// where the pattern's first letter stands, in either case, is found by the C library's scan, as
// the search finds it, and the rest compared there.
bool contains(const char* text, const std::string& pattern)
{
    if (!text)
        return pattern.empty();
    if (pattern.empty())
        return true;
    const char first = pattern[0];
    const char both[] = {first,
                         static_cast<char>(first >= 'A' && first <= 'Z' ? first | 0x20 : first), 0};
    for (const char* start = std::strpbrk(text, both); start;
         start = std::strpbrk(start + 1, both)) {
        std::size_t i = 1;
        while (i < pattern.size() && start[i] && folded(start[i]) == pattern[i])
            ++i;
        if (i == pattern.size())
            return true;
        if (!start[i]) // the rest of the text is shorter than the pattern
            return false;
    }
    return false;
}

// Brings a node into the cache a few siblings before the walk reaches it, as the search does.
void prefetch(const sElement* element)
{
    const char* bytes = reinterpret_cast<const char*>(element);
    for (std::size_t line = 0; line < sizeof(lxNode); line += 64)
        __builtin_prefetch(bytes + line);
}

int traverse(sElement* element, const std::string& pattern)
{
    int found = 0;
    if (const sAttribute* attribute = element->find(keys::description, 0))
        found += contains(attribute->get_value().get_string(), pattern) ? 1 : 0;
    constexpr int ahead = 8;
    const int count = element->get_n_members();
    for (int i = 1; i < ahead && i < count; ++i)
        prefetch(element->get_member(i));
    for (int i = 0; i < count; ++i) {
        if (i + ahead < count)
            prefetch(element->get_member(i + ahead));
        found += traverse(element->get_member(i), pattern);
    }
    return found;
}

// A tree with its criteria and the traversal's folded pattern.
struct Searched
{
    explicit Searched(int folders) : tree(folders)
    {
        criteria.text = "needle";
        criteria.look_in = tree.user;
        pattern = criteria.text.get();
        for (char& c : pattern)
            c = folded(c);
    }

    Tree tree;
    lxSearchCriteria criteria;
    std::string pattern;
};

// One pair, the traversal first; false (with the benchmark stopped) when the search found
// another number of nodes than the traversal.
bool time_pair(benchmark::State& state, Searched& searched, double* plain, double* ours)
{
    const auto start = std::chrono::steady_clock::now();
    const int expected = traverse(searched.tree.user, searched.pattern);
    *plain = seconds_since(start);
    int found = 0;
    *ours = search_on_thread(searched.criteria, &found);
    // The look-in node is not listed; none of its matches may be lost.
    if (found != expected) {
        state.SkipWithError("Find All found another number of nodes");
        return false;
    }
    return true;
}

void BM_FindAllOnTheSearchThread(benchmark::State& state)
{
    Searched searched(Folders);
    double ours_total = 0;
    double plain_total = 0;
    std::vector<double> ratios;
    std::vector<double> here_ratios;
    for (auto _ : state) {
        double plain = 0, ours = 0;
        if (!time_pair(state, searched, &plain, &ours))
            return;
        plain_total += plain;
        ours_total += ours;
        ratios.push_back(ours / plain);
        const auto start = std::chrono::steady_clock::now();
        lxSearchState here;
        sPtrArray<sElement> results;
        static_cast<void>(here.setup(&searched.criteria));
        here.collect_all(&results);
        here_ratios.push_back(seconds_since(start) / plain);
        if (results.get_count() != traverse(searched.tree.user, searched.pattern)) {
            state.SkipWithError("the walk on this thread found another number of nodes");
            return;
        }
    }
    state.counters["search_vs_traversal_ratio"] = median(ratios);
    state.counters["goal"] = 1.5;
    state.counters["ratio_of_sums"] = ours_total / plain_total;
    state.counters["what_if_walk_on_this_thread"] = median(here_ratios);
}
BENCHMARK(BM_FindAllOnTheSearchThread)->Unit(benchmark::kMillisecond)->Iterations(41);

// The same search over a tenth and ten times the tree (10 and 1,000 folders), each pair followed
// by a pair over the tree above: "growth_vs_traversal_ratio" is the median of how many times more
// the search's time grows than the traversal's from the smaller tree to the larger, aim at most
// 1.5 (the traversal grows linearly; a tree that no longer fits the caches slows both alike).
// "search_vs_traversal_ratio" is the size's own figure, without an aim: over the small tree the
// search's thread, started and ended for each search, costs about as much as the walk.
void BM_FindAllGrowth(benchmark::State& state)
{
    Searched searched(static_cast<int>(state.range(0)));
    static Searched base(Folders);
    const bool larger = state.range(0) > Folders;
    std::vector<double> growths;
    std::vector<double> ratios;
    for (auto _ : state) {
        double plain = 0, ours = 0, base_plain = 0, base_ours = 0;
        if (!time_pair(state, searched, &plain, &ours) ||
            !time_pair(state, base, &base_plain, &base_ours))
            return;
        ratios.push_back(ours / plain);
        const double ratio = ours / plain;
        const double base_ratio = base_ours / base_plain;
        growths.push_back(larger ? ratio / base_ratio : base_ratio / ratio);
    }
    state.counters["growth_vs_traversal_ratio"] = median(growths);
    state.counters["growth_vs_traversal_ratio_goal"] = 1.5;
    state.counters["search_vs_traversal_ratio"] = median(ratios);
}
BENCHMARK(BM_FindAllGrowth)->Unit(benchmark::kMillisecond)->Iterations(21)->Arg(10)->Arg(1000);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
