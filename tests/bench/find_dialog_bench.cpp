// Find All through the Find dialog into its result list, over a loaded 100,000-node work tree
// (100 folders of 999 nodes under the user's node, every tenth node a match: 10,000 results), in
// a shown dialog, against the search alone: the same walk on a QThread with the walk's node work
// handed to the UI thread by blocking queued calls, collecting the matches and listing nothing.
// The two run in interleaved pairs, the search alone first. Each side starts from a quiet event
// loop, and the dialog's run lasts until the window has handled what the run left it (the list's
// drawing of the results among it): no side pays for what the other left behind, and the dialog
// pays for its own drawing. The counter "dialog_vs_search_ratio"
// is the median over the pairs of the dialog's time over the search's, aim ("goal") at most 1.2;
// the walk over a tree far larger than a core's caches takes about twice as long on a core the
// machine's other work slows, on either side, so the ratio of the sums of a few pairs turns on
// where a handful of walks ran ("ratio_of_sums", for comparison). "longest_stall_ms" is the longest
// the window's event loop stood still during the dialog's runs (the longest gap between the ticks
// of a 5 ms timer), aim at most 100. Run with a Release build: scripts/bench.sh.

#include "SearchOnThread.h"
#include "WidgetBenchMain.h"

#include <panes/SearchDialog.h>

#include <support/SearchDocumentCore.h>
#include <support/WorkNodeKit.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/core/DocumentCore.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/lxSearchCriteria.h>
#include <model/nodes/lxSearchState.h>
#include <model/nodes/lxTree.h>
#include <model/nodes/sStringFinder.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int Folders = 100;
constexpr int PerFolder = 999;
constexpr int Matches = Folders * 100; // n % 10 == 7 for n below 999

// Nodes over loaded objects that the look-in box finds again by "id" and "node_type".
struct Tree
{
    CoreObject container; // owns the objects
    lxTree tree;
    lxNode* user = nullptr;
    int ids = 0;

    lxNode* add(sElement* parent, const std::string& label, const sType& type)
    {
        auto* object = new CoreObject();
        static_cast<void>(object->expand()); // loaded
        return add_bound_node(parent, object, container, label.c_str(), ++ids, type);
    }

    Tree()
    {
        container.set_type(types::object_container);
        user = add(tree.get_root(), "Me", types::user_node);
        for (int f = 0; f < Folders; ++f) {
            lxNode* folder = add(user, "Folder " + std::to_string(f), types::process_node);
            for (int n = 0; n < PerFolder; ++n)
                add(folder, (n % 10 == 7 ? "Needle order " : "Item ") + std::to_string(n),
                    types::process_node);
        }
    }
};

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Handles every event and timer due now, until none is left: what earlier work left behind.
void settle_events()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    while (dispatcher->processEvents(QEventLoop::AllEvents))
        ;
}

double through_the_dialog(SearchDialog& dialog, qint64* longest_stall)
{
    // New Search empties the list the last run filled, then the text is typed again.
    dialog.reset_search();
    QLineEdit* edit = dialog.get_search_box()->lineEdit();
    edit->setText(QStringLiteral("needle"));
    emit edit->textEdited(edit->text());
    settle_events();
    QElapsedTimer since_tick;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout,
                     [&] { *longest_stall = std::max(*longest_stall, since_tick.restart()); });
    QEventLoop loop;
    QObject::connect(&dialog, &SearchDialog::run_ended, &loop, &QEventLoop::quit);
    const auto start = std::chrono::steady_clock::now();
    since_tick.start();
    ticks.start(5);
    dialog.OnFindAll();
    if (dialog.is_running())
        loop.exec();
    ticks.stop();
    *longest_stall = std::max(*longest_stall, since_tick.elapsed());
    settle_events();
    return seconds_since(start);
}

void BM_FindAllThroughTheDialog(benchmark::State& state)
{
    Tree tree;
    SearchDocumentCore core(&tree.tree);
    SearchDialog dialog;
    dialog.resize(800, 500);
    dialog.show();
    QApplication::processEvents();
    lxSearchCriteria criteria;
    criteria.text = "needle";
    criteria.look_in = tree.user;
    double ours_total = 0;
    double alone_total = 0;
    std::vector<double> ratios;
    qint64 longest_stall = 0;
    for (auto _ : state) {
        int found = 0;
        settle_events();
        const double alone = search_on_thread(criteria, &found);
        const double ours = through_the_dialog(dialog, &longest_stall);
        if (found != Matches || dialog.get_results()->model()->rowCount() != Matches) {
            state.SkipWithError("Find All listed another number of nodes");
            return;
        }
        alone_total += alone;
        ours_total += ours;
        ratios.push_back(ours / alone);
    }
    state.counters["dialog_vs_search_ratio"] = median(ratios);
    state.counters["goal"] = 1.2;
    state.counters["ratio_of_sums"] = ours_total / alone_total;
    state.counters["longest_stall_ms"] = static_cast<double>(longest_stall);
    state.counters["longest_stall_ms_goal"] = 100;
}
BENCHMARK(BM_FindAllThroughTheDialog)->Unit(benchmark::kMillisecond)->Iterations(21);

} // namespace

int main(int argc, char** argv)
{
    return run_widget_benchmarks(argc, argv);
}
