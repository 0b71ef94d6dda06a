// Find All over a loaded 100,000-node work tree (100 folders of 999 nodes under the user's node,
// every hundredth node a match), run on a QThread with the walk's node work handed to the UI
// thread by blocking queued calls, as the Find dialog runs it, against a plain pre-order
// traversal of the same tree on one thread that compares the same texts by the same rule
// (ASCII case folded, anywhere in the text) with a compare of its own: the pattern folded once,
// each text compared in place, nothing allocated. The two run in interleaved pairs, the
// traversal first. The counter "search_vs_traversal_ratio" is the median over the pairs of our
// time over the traversal's; the aim ("goal") is at most 1.5. The search's thread is started for
// each search wherever the system finds room, and its walk first has to bring the tree into that
// core's caches, while the traversal runs on the thread that built the tree: on a machine busy
// with other work single pairs range from about 0.9 to 2, so a ratio of the sums of a few pairs
// ("ratio_of_sums", for comparison) turns on where a handful of threads ran; the median of many
// does not. "what_if_walk_on_this_thread" is the median of the same walk run on the traversal's
// thread, after each pair, over the traversal: what the search's own work costs.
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

    Tree()
    {
        user = add(tree.get_root(), "Me");
        for (int f = 0; f < Folders; ++f) {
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

// Whether the upper-case pattern occurs in the text, its case folded as it is read.
bool contains(const char* text, const std::string& pattern)
{
    if (!text)
        return pattern.empty();
    for (const char* start = text;; ++start) {
        std::size_t i = 0;
        while (i < pattern.size() && start[i] && folded(start[i]) == pattern[i])
            ++i;
        if (i == pattern.size())
            return true;
        if (!start[i]) // the rest of the text is shorter than the pattern
            return false;
    }
}

int traverse(sElement* element, const std::string& pattern)
{
    int found = 0;
    if (const sAttribute* attribute = element->find(keys::description, 0))
        found += contains(attribute->get_value().get_string(), pattern) ? 1 : 0;
    for (int i = 0; i < element->get_n_members(); ++i)
        found += traverse(element->get_member(i), pattern);
    return found;
}

void BM_FindAllOnTheSearchThread(benchmark::State& state)
{
    Tree tree;
    lxSearchCriteria criteria;
    criteria.text = "needle";
    criteria.look_in = tree.user;
    std::string pattern = criteria.text.get();
    for (char& c : pattern)
        c = folded(c);
    double ours_total = 0;
    double plain_total = 0;
    std::vector<double> ratios;
    std::vector<double> here_ratios;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const int expected = traverse(tree.user, pattern);
        const double plain = seconds_since(start);
        int found = 0;
        const double ours = search_on_thread(criteria, &found);
        // The look-in node is not listed; none of its matches may be lost.
        if (found != expected) {
            state.SkipWithError("Find All found another number of nodes");
            return;
        }
        plain_total += plain;
        ours_total += ours;
        ratios.push_back(ours / plain);
        start = std::chrono::steady_clock::now();
        lxSearchState here;
        sPtrArray<sElement> results;
        static_cast<void>(here.setup(&criteria));
        here.collect_all(&results);
        here_ratios.push_back(seconds_since(start) / plain);
        if (results.get_count() != expected) {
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
