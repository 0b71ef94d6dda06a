// A 10,000-node work tree description (100 folders of 99 folders under the user's node) loaded
// by the work tree into a shown tree control and expanded whole, node by node as the user's
// Expand All does, against filling a bare QTreeWidget with the same labels and icon and
// expanding it, in the same process, 80 rounds of each, interleaved. The counter
// "work_tree_vs_bare_ratio" is our time over the bare widget's in the steady state, the last 40
// rounds (aim, "goal": at most 1.2); "first_round_ratio" is the same for the first round alone,
// which finds the heap untouched.
//
// One node in the shown control given 5,000, 20,000 and 40,000 new children and expanded, as a
// node whose object loads its children does, against a bare QTreeWidget item given as many
// children and expanded: "wide_vs_bare_ratio", aim at
// most 3; and "growth_vs_linear_ratio", the time per child over that of 5,000 children, aim at
// most 1.5 (a node's place among its siblings must not cost a scan of them).
// Run with a Release build: scripts/bench.sh.

#include "WidgetBenchMain.h"

#include <panes/lxTreeCtrl.h>

#include <model/bus/Vocabulary.h>
#include <model/nodes/cTreeNode.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/lxTree.h>
#include <model/places/lxPlace.h>
#include <model/text/lxFileName.h>

#include <kesto/sElement.h>

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int Folders = 100;
constexpr int PerFolder = 99;
// Every node shows the same bitmap, one the build puts in the bitmap place.
constexpr const char* Bitmap = "marker";

void set(sElement* element, const sKey& key, const char* value)
{
    static_cast<void>(element->set_value(key, sValue(value)));
}

std::unique_ptr<sElement> description()
{
    auto user = std::make_unique<sElement>(types::user_node);
    set(user.get(), keys::description, "Me");
    set(user.get(), keys::bitmap, Bitmap);
    for (int f = 0; f < Folders; ++f) {
        auto* folder = new sElement(types::pxb_folder_node);
        set(folder, keys::description, ("Folder " + std::to_string(f)).c_str());
        set(folder, keys::bitmap, Bitmap);
        for (int n = 0; n < PerFolder; ++n) {
            auto* leaf = new sElement(types::pxb_folder_node);
            set(leaf, keys::description, ("Item " + std::to_string(n)).c_str());
            set(leaf, keys::bitmap, Bitmap);
            static_cast<void>(folder->insert(leaf));
        }
        static_cast<void>(user->insert(folder));
    }
    return user;
}

// Expands the node, then each node below it, parents first.
void expand_whole(cTreeNode* node)
{
    static_cast<void>(node->expand());
    for (int i = 0; i < node->get_n_members(); ++i)
        if (auto* child = dynamic_cast<cTreeNode*>(node->get_member(i)))
            expand_whole(child);
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times the source loaded into a shown control's work tree, with `expand` run on the user node.
double work_tree_timed(sElement* source, const std::function<void(cTreeNode* user)>& expand)
{
    const auto start = std::chrono::steady_clock::now();
    {
        lxTreeCtrl ctrl;
        ctrl.resize(400, 600);
        ctrl.QWidget::show();
        lxTree tree;
        ctrl.set_tree(&tree);
        tree.load(source);
        expand(static_cast<cTreeNode*>(tree.get_root()->get_member(0)));
        QApplication::processEvents();
        ctrl.set_tree(nullptr);
    }
    return seconds_since(start);
}

double work_tree_once(sElement* source)
{
    return work_tree_timed(source, expand_whole);
}

// Times a bare QTreeWidget, shown, with the user's item that `fill` fills and expands.
double bare_timed(const QIcon& icon,
                  const std::function<void(QTreeWidget&, QTreeWidgetItem*)>& fill)
{
    const auto start = std::chrono::steady_clock::now();
    {
        QTreeWidget bare;
        bare.setHeaderHidden(true);
        bare.resize(400, 600);
        bare.show();
        auto* user = new QTreeWidgetItem(QStringList(QStringLiteral("Me")));
        user->setIcon(0, icon);
        bare.addTopLevelItem(user);
        fill(bare, user);
        QApplication::processEvents();
    }
    return seconds_since(start);
}

QTreeWidgetItem* bare_child(QTreeWidgetItem* parent, const QString& label, const QIcon& icon)
{
    auto* item = new QTreeWidgetItem(QStringList(label));
    item->setIcon(0, icon);
    parent->addChild(item);
    return item;
}

double bare_once(const QIcon& icon)
{
    return bare_timed(icon, [&icon](QTreeWidget& bare, QTreeWidgetItem* user) {
        for (int f = 0; f < Folders; ++f) {
            QTreeWidgetItem* folder = bare_child(user, "Folder " + QString::number(f), icon);
            for (int n = 0; n < PerFolder; ++n)
                bare_child(folder, "Item " + QString::number(n), icon);
        }
        bare.expandAll();
    });
}

// The bitmap every node shows, copied into this program's bitmap place; null, with the
// benchmark skipped, when it cannot be read.
QIcon node_icon(benchmark::State& state)
{
    lxFileName file(Bitmap, "bitmap", 1);
    const std::string path = lxPlace(file.get_path(), "bitmap").get_path();
    // The bitmap place of this program may lie outside what the build fills.
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::filesystem::copy_file(WORK_TREE_BITMAP, path,
                               std::filesystem::copy_options::skip_existing, error);
    QIcon icon{QPixmap(QString::fromStdString(path))};
    if (icon.isNull())
        state.SkipWithError("the bitmap cannot be read");
    return icon;
}

void BM_WorkTreeLoadAndExpand(benchmark::State& state)
{
    const std::unique_ptr<sElement> source = description();
    const QIcon icon = node_icon(state);
    if (icon.isNull())
        return;
    constexpr int Rounds = 80;
    constexpr int Steady = 40; // the rounds counted, the last ones
    double ours = 0;
    double bare = 0;
    for (auto _ : state) {
        ours = bare = 0;
        for (int round = 0; round < Rounds; ++round) {
            const double bare_round = bare_once(icon);
            const double ours_round = work_tree_once(source.get());
            if (round == 0)
                state.counters["first_round_ratio"] = ours_round / bare_round;
            if (round >= Rounds - Steady) {
                bare += bare_round;
                ours += ours_round;
            }
        }
    }
    state.counters["work_tree_vs_bare_ratio"] = ours / bare;
    state.counters["goal"] = 1.2;
}
BENCHMARK(BM_WorkTreeLoadAndExpand)->Unit(benchmark::kMillisecond)->Iterations(1);

// The user's node, loaded into a shown control with no children, gets `children` new ones, as a
// node does whose object loads them while it expands, and expands: the seconds that took.
double wide_once(int children)
{
    const std::unique_ptr<sElement> source = std::make_unique<sElement>(types::user_node);
    set(source.get(), keys::description, "Me");
    set(source.get(), keys::bitmap, Bitmap);
    double seconds = 0;
    work_tree_timed(source.get(), [children, &seconds](cTreeNode* user) {
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < children; ++n) {
            auto* node = new lxNode();
            node->set_type(types::pxb_folder_node);
            set(node, keys::description, ("Item " + std::to_string(n)).c_str());
            set(node, keys::bitmap, Bitmap);
            node->sync_in();
            user->insert_node(node);
        }
        static_cast<void>(user->expand());
        QApplication::processEvents();
        seconds = seconds_since(start);
    });
    return seconds;
}

// The same with a bare QTreeWidget item.
double bare_wide_once(int children, const QIcon& icon)
{
    double seconds = 0;
    bare_timed(icon, [children, &icon, &seconds](QTreeWidget& bare, QTreeWidgetItem* user) {
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < children; ++n)
            bare_child(user, "Item " + QString::number(n), icon);
        bare.expandItem(user);
        QApplication::processEvents();
        seconds = seconds_since(start);
    });
    return seconds;
}

void BM_WideNodeExpand(benchmark::State& state)
{
    constexpr int Smallest = 5000;
    const int children = static_cast<int>(state.range(0));
    const QIcon icon = node_icon(state);
    if (icon.isNull())
        return;
    double ours = 0;
    double bare = 0;
    double small = 0;
    for (auto _ : state) {
        bare += bare_wide_once(children, icon);
        ours += wide_once(children);
        small += wide_once(Smallest);
    }
    state.counters["wide_vs_bare_ratio"] = ours / bare;
    state.counters["wide_vs_bare_ratio_goal"] = 3;
    state.counters["growth_vs_linear_ratio"] = (ours / children) / (small / Smallest);
    state.counters["growth_vs_linear_ratio_goal"] = 1.5;
}
BENCHMARK(BM_WideNodeExpand)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(40000);

} // namespace

int main(int argc, char** argv)
{
    return run_widget_benchmarks(argc, argv);
}
