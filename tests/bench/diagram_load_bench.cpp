// Loading a generated diagram file of 20,000 activities and one relation of 20,000 points into the
// process document (read with the metamodel, linked to the document's objects), against reading the
// same file into plain elements in the same run, each timed until its tree is gone, in interleaved
// pairs: "load_vs_read_ratio" is the median over the pairs of the load's time over the read's, the
// aim at most 1.5 (a load walks a result larger than the machine's last cache, and loses more than a
// read in a moment the machine's other work slows it: "ratio_of_sums", for comparison). Then showing the diagram in the process view (dimming,
// authorisation, painters and their regions) against the same read: "shown_vs_read_ratio", reported
// without an aim. Last, without an aim, the floor of what the load leaves, against a read of its
// own: the same plain read plus the elements and attributes the load's result holds beyond it (each
// activity's label, the attributes synchronising sets, the temporary core objects), appended
// plainly where the load puts them, without the metamodel's look-ups, and deleted as the load's
// are: "floor_vs_read_ratio"; the same floor reading the whole tree again twice, as the load's two
// passes after the read do ("reread_floor_vs_read_ratio"), and one made of the load's own classes
// ("classed_floor_vs_read_ratio"). The floor must hold as many elements and attributes as the
// load's result, or the run stops. Run with a Release build: scripts/bench.sh.

#include "Median.h"

#include <diagrams/ProcessView.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/core/CoreObjectClasses.h>
#include <model/nodes/cTree.h>
#include <model/places/LogError.h>
#include <model/process/DiagramHost.h>
#include <model/process/ProcessDoc.h>
#include <model/process/lxObject.h>
#include <model/process/lxObjectFactory.h>
#include <model/status/UserNotice.h>

#include <kesto/TaggedElementReceiver.h>
#include <kesto/TaggedFileReader.h>
#include <kesto/sAttribute.h>
#include <kesto/sElementFactory.h>

#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int Symbols = 20000;
constexpr int Points = 20000;

void set(sAttributes* a, const sKey& key, const char* value)
{
    static_cast<void>(a->set_value(key, sValue(value)));
}

std::string atr(const char* name, const std::string& value)
{
    return std::string("<atr name=\"") + name + "\">" + value + "</atr>";
}

// Activities in rows of 100, each its own object the document does not know yet, and a relation
// winding through all of them. Each activity is written as the modeller writes one: its object
// type, its id and its kind code (1, manual), then its text, place and size.
std::string diagram_file()
{
    std::ostringstream out;
    out << "<lx_model>\n<business_process_diagram>\n"
        << atr("object_type", "process") << atr("id", "P1") << atr("description", "Large")
        << "\n";
    for (int i = 0; i < Symbols; ++i)
        out << "<activity>" << atr("object_type", "manual") << atr("id", std::to_string(1000 + i))
            << atr("activity.type", "1") << atr("description", "Check")
            << atr("position.x", std::to_string(10 + (i % 100) * 120))
            << atr("position.y", std::to_string(10 + (i / 100) * 70)) << atr("size.width", "80")
            << atr("size.height", "40") << "</activity>\n";
    out << "<transition><atr name=\"midpoints\">";
    for (int i = 0; i < Points; ++i)
        out << (i % 100) * 120 + (i / 100 % 2) * 60 << "," << (i / 100) * 70 << ";";
    out << "</atr></transition>\n</business_process_diagram>\n</lx_model>\n";
    return out.str();
}

sElement* metamodel()
{
    static std::unique_ptr<sElement> root = [] {
        auto made = std::make_unique<sElement>(sType("metamodel"));
        sElementFactory factory;
        TaggedElementReceiver receiver(&factory, made.get(), made.get(), 0, nullptr);
        TaggedFileReader reader(&receiver);
        if (reader.read(LINDRAL_METAMODEL_FILE) != 0)
            std::abort();
        return made;
    }();
    return root.get();
}

class Host : public DiagramHost
{
public:
    sElement* get_active_container() override { return &objects; }
    sElement* get_component_icons() override { return &icons; }
    void fetch_help_text(CoreObject*) override {}
    void open_document(const std::string&) override {}

    sElement objects{types::object_container};
    sElement icons{types::component_icons};
};

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each total of seconds as milliseconds per iteration, in the counter of its name.
void put_ms_per_run(benchmark::State& state,
                    std::initializer_list<std::pair<const char*, double>> totals)
{
    const double runs = static_cast<double>(state.iterations());
    for (const auto& [name, seconds] : totals)
        state.counters[name] = seconds / runs * 1e3;
}

// The diagram file this run wrote, removed as the run ends; empty while none was written.
std::string& written_file()
{
    static std::string path;
    return path;
}

const std::string& diagram_path()
{
    static const std::string path = [] {
        // A file of this process's own: two runs side by side must not read each other's.
        const QString name =
            QString("diagram_load_bench-%1.tpd").arg(QCoreApplication::applicationPid());
        const std::string made = QDir::temp().filePath(name).toStdString();
        std::ofstream(made, std::ios::binary) << diagram_file();
        written_file() = made;
        cTree::metamodel().install(metamodel());
        log_folder_source().install([] { return std::string(); });
        notice_target().install([](const std::string&) {});
        return made;
    }();
    return path;
}

double read_plain()
{
    // Timed as the document's load is: from the read to the tree's end.
    const auto start = std::chrono::steady_clock::now();
    {
        sElement root;
        sElementFactory factory;
        TaggedElementReceiver receiver(&factory, metamodel(), &root, 1, nullptr);
        TaggedFileReader reader(&receiver, diagram_path().c_str());
        benchmark::DoNotOptimize(root.get_n_members());
    }
    return seconds_since(start);
}

// The object store keeps freed blocks for reuse and puts a long run of them in address order
// when the next block is taken: after a tree went away, whoever takes a block first pays for
// sorting what that tree left. One element of each class the trees are made of, with an
// attribute and a member, is made and deleted after each side, inside that side's timing, so
// that each side pays for its own leftovers and neither for the other's. Returns the seconds
// it took.
double settle_freed_blocks()
{
    const auto start = std::chrono::steady_clock::now();
    lxObjectFactory factory;
    for (const char* type :
         {"lx_model", "business_process_diagram", "activity", "help_text", "transition", ""}) {
        std::unique_ptr<sElement> made(*type ? factory.create_element(sType(type))
                                             : new sElement(sType("plain")));
        if (!made)
            std::abort();
        set(made.get(), keys::id, "1");
        if (made->insert(new sElement(sType("member"))) != 0)
            std::abort();
    }
    return seconds_since(start);
}

// The document's objects: the process the diagram's context chain names.
struct Objects
{
    Objects()
    {
        auto* process = new CoreObject();
        process->set_type(types::process);
        set(process, keys::id, "P1");
        if (host.objects.insert(process) != 0)
            std::abort();
        set(&context, keys::type, "process");
        set(&context, keys::id, "P1");
    }
    Host host;
    ScopedService<DiagramHost*> installed{diagram_host(), &host};
    sElement context{types::process};
};

// What the load leaves beyond what the plain read makes of the same file, as plain elements and
// attributes: for each element of the read's tree (and of the document's objects as they stand
// before a load), in the order a walk meets them, the attributes the load gave it that the read
// did not, and the members it made there (the labels under their activities, the temporary core
// objects under their process), with their attributes and members.
struct Extra
{
    struct Made
    {
        sType type;
        std::vector<std::pair<sKey, sValue>> attrs;
        std::vector<Made> members;
    };
    int at = 0; // the element's place in the walk of the tree the read made
    std::vector<std::pair<sKey, sValue>> attrs;
    std::vector<Made> members;
};

bool holds_own(const sElement* element, const sKey& key)
{
    for (int i = 0; i < element->get_n_attrs(); ++i)
        if (element->get_attr(i)->get_key() == key)
            return true;
    return false;
}

Extra::Made made_as(const sElement* element)
{
    Extra::Made made{element->get_type(), {}, {}};
    for (int i = 0; i < element->get_n_attrs(); ++i)
        made.attrs.emplace_back(element->get_attr(i)->get_key(), element->get_attr(i)->get_value());
    for (int i = 0; i < element->get_n_members(); ++i)
        made.members.push_back(made_as(element->get_member(i)));
    return made;
}

// Walks `after` (the load's) beside `before` (the read's): members of the same type in the same
// order are the same element; any other member of `after` was made by the load.
void extras_between(const sElement* after, const sElement* before, int& at,
                    std::vector<Extra>& extras)
{
    Extra extra;
    extra.at = at++;
    for (int i = 0; i < after->get_n_attrs(); ++i)
        if (!holds_own(before, after->get_attr(i)->get_key()))
            extra.attrs.emplace_back(after->get_attr(i)->get_key(),
                                     after->get_attr(i)->get_value());
    std::vector<std::pair<const sElement*, const sElement*>> same;
    int b = 0;
    for (int i = 0; i < after->get_n_members(); ++i) {
        const sElement* member = after->get_member(i);
        if (b < before->get_n_members() && before->get_member(b)->get_type() == member->get_type())
            same.emplace_back(member, before->get_member(b++));
        else
            extra.members.push_back(made_as(member));
    }
    if (b != before->get_n_members())
        std::abort(); // the load dropped an element the read made
    if (!extra.attrs.empty() || !extra.members.empty())
        extras.push_back(std::move(extra));
    for (const auto& [a, r] : same)
        extras_between(a, r, at, extras);
}

void add_plainly(sElement* element, const std::vector<std::pair<sKey, sValue>>& attrs)
{
    for (const auto& [key, value] : attrs)
        element->add(*new sAttribute(key, value));
}

// A plain element, or one of the class the factory makes for the type.
sElement* make_plainly(const Extra::Made& made, sElementFactory* factory)
{
    sElement* element = factory ? factory->create_element(made.type) : new sElement(made.type);
    if (!element)
        std::abort();
    element->reserve_attrs(static_cast<int>(made.attrs.size()));
    add_plainly(element, made.attrs);
    for (const Extra::Made& member : made.members)
        if (element->insert(make_plainly(member, factory)) != 0)
            std::abort();
    return element;
}

// Gives the tree the read made what the load adds to it, walking it in the same order.
void apply_extras(sElement* element, int& at, const std::vector<Extra>& extras, std::size_t& next,
                  sElementFactory* factory)
{
    const int here = at++;
    // The members made here come after those the read made: walk those first, as planned.
    const std::size_t mine = next < extras.size() && extras[next].at == here ? next++ : extras.size();
    const int read_members = element->get_n_members();
    for (int i = 0; i < read_members; ++i)
        apply_extras(element->get_member(i), at, extras, next, factory);
    if (mine == extras.size())
        return;
    const Extra& extra = extras[mine];
    add_plainly(element, extra.attrs);
    for (const Extra::Made& made : extra.members)
        if (element->insert(make_plainly(made, factory)) != 0)
            std::abort();
}

struct Count
{
    long elements = 0;
    long attrs = 0;
    bool operator==(const Count&) const = default;
};

void count(const sElement* element, Count& into)
{
    ++into.elements;
    into.attrs += element->get_n_attrs();
    for (int i = 0; i < element->get_n_members(); ++i)
        count(element->get_member(i), into);
}

// One load and one read, untimed: the file is written and the metamodel installed before any
// timing, and neither side pays for the process's first touch of the memory they use.
void warm_up()
{
    Objects objects;
    {
        ProcessDoc doc;
        doc.load(diagram_path().c_str(), sType("pmx"), &objects.context);
    }
    static_cast<void>(read_plain());
}

// What the load adds to the read's tree and to the document's objects, from one load, untimed.
struct Floor
{
    std::vector<Extra> document;
    std::vector<Extra> objects;
};

// Reads the file into plain elements, or into the diagram's classes (not synchronised).
void read_into(sElement* root, bool classed = false)
{
    sElementFactory plain;
    lxObjectFactory diagram;
    const lxObject::SyncAfterReading later;
    TaggedElementReceiver receiver(classed ? &diagram : &plain, metamodel(), root, 1, nullptr);
    TaggedFileReader reader(&receiver, diagram_path().c_str());
}

const Floor& floor_plan()
{
    static const Floor plan = [] {
        Floor made;
        Objects before;
        Objects objects;
        ProcessDoc doc;
        doc.load(diagram_path().c_str(), sType("pmx"), &objects.context);
        sElement read;
        read_into(&read);
        int at = 0;
        extras_between(doc.get_container(), &read, at, made.document);
        at = 0;
        extras_between(&objects.host.objects, &before.host.objects, at, made.objects);
        return made;
    }();
    return plan;
}

// What the load's result holds: the document's tree and the objects it linked or made.
Count loaded_count()
{
    Objects objects;
    ProcessDoc doc;
    doc.load(diagram_path().c_str(), sType("pmx"), &objects.context);
    Count loaded;
    count(doc.get_container(), loaded);
    count(&objects.host.objects, loaded);
    return loaded;
}

// Reads every element's own attributes once, as asking each for a key it does not hold does: the
// least that a pass reading the elements again after the whole tree was built costs.
long reread(const sElement* element)
{
    long held = element->has_value(keys::nested_proc_id, 0) ? 1 : 0;
    for (int i = 0; i < element->get_n_members(); ++i)
        held += reread(element->get_member(i));
    return held;
}

// The floor of the load: the same plain read, then the elements and attributes the load adds,
// made plainly where the load puts them, timed as the load is (the caller makes the document's
// objects before and deletes them, with the temporary objects in them, after the settling). Counts what it made into
// `made` when given one. With `rereads`, the document's tree is read again that many times once
// it is whole, as the load's passes after the read read it. `classed`: every element of the class
// the load makes it (diagram objects, core objects) rather than a plain one.
double floor_plain(Objects& objects, Count* made, int rereads = 0, bool classed = false)
{
    const Floor& plan = floor_plan();
    lxObjectFactory diagram;
    const auto start = std::chrono::steady_clock::now();
    {
        sElement root;
        read_into(&root, classed);
        int at = 0;
        std::size_t next = 0;
        apply_extras(&root, at, plan.document, next, classed ? &diagram : nullptr);
        at = 0;
        next = 0;
        apply_extras(&objects.host.objects, at, plan.objects, next,
                     classed ? &get_core_object_factory() : nullptr);
        for (int i = 0; i < rereads; ++i)
            benchmark::DoNotOptimize(reread(&root));
        if (made) {
            count(&root, *made);
            count(&objects.host.objects, *made);
        }
        benchmark::DoNotOptimize(root.get_n_members());
    }
    return seconds_since(start);
}

void BM_LoadLargeDiagram(benchmark::State& state)
{
    warm_up();
    const char* path = diagram_path().c_str();
    double ours = 0, read = 0, load_settle = 0, read_settle = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        Objects objects;
        const auto start = std::chrono::steady_clock::now();
        {
            ProcessDoc doc;
            doc.load(path, sType("pmx"), &objects.context);
            benchmark::DoNotOptimize(doc.get_container());
        }
        const double load_settled = settle_freed_blocks();
        const double load = seconds_since(start);
        const double plain = read_plain();
        const double read_settled = settle_freed_blocks();
        ours += load;
        load_settle += load_settled;
        read += plain + read_settled;
        read_settle += read_settled;
        ratios.push_back(load / (plain + read_settled));
    }
    state.counters["load_vs_read_ratio"] = median(ratios);
    state.counters["goal"] = 1.5;
    state.counters["ratio_of_sums"] = read > 0 ? ours / read : 0;
    // With what each side's leftovers took to settle, of those.
    put_ms_per_run(state, {{"load_ms", ours},
                           {"read_ms", read},
                           {"load_settle_ms", load_settle},
                           {"read_settle_ms", read_settle}});
}
BENCHMARK(BM_LoadLargeDiagram)->Unit(benchmark::kMillisecond)->Iterations(11);

void BM_ShowLargeDiagram(benchmark::State& state)
{
    double ours = 0, read = 0;
    for (auto _ : state) {
        Objects objects;
        ProcessDoc doc;
        doc.load(diagram_path().c_str(), sType("pmx"), &objects.context);
        const auto start = std::chrono::steady_clock::now();
        {
            ProcessView view;
            view.set_process_doc(&doc);
            view.RebuildPainters();
            benchmark::DoNotOptimize(view.GetExtent());
            view.set_process_doc(nullptr);
            view.RebuildPaintersFrom(nullptr);
        }
        ours += seconds_since(start);
        ProcessView::SetCurrentView(nullptr);
        read += read_plain();
    }
    state.counters["shown_vs_read_ratio"] = read > 0 ? ours / read : 0;
}
BENCHMARK(BM_ShowLargeDiagram)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floors beside their own reads, after the other benchmarks, so that the object store's
// freed blocks stand for the load as they did before the floors were measured.
void BM_LoadLargeDiagramFloor(benchmark::State& state)
{
    warm_up();
    // The floor must hold just what the load does, or its figure says nothing.
    const Count loaded = loaded_count();
    Count floored, classed;
    {
        Objects objects;
        static_cast<void>(floor_plain(objects, &floored));
    }
    {
        Objects objects;
        static_cast<void>(floor_plain(objects, &classed, 0, true));
    }
    if (!(loaded == floored) || !(loaded == classed)) {
        std::fprintf(stderr, "floor holds %ld elements and %ld attributes, the load %ld and %ld\n",
                     floored.elements, floored.attrs, loaded.elements, loaded.attrs);
        std::abort();
    }
    double read = 0, floor = 0, reread_floor = 0, classed_floor = 0;
    for (auto _ : state) {
        read += read_plain() + settle_freed_blocks();
        {
            Objects objects;
            floor += floor_plain(objects, nullptr) + settle_freed_blocks();
        }
        {
            Objects objects;
            reread_floor += floor_plain(objects, nullptr, 2) + settle_freed_blocks();
        }
        {
            Objects objects;
            classed_floor += floor_plain(objects, nullptr, 0, true) + settle_freed_blocks();
        }
    }
    // What-ifs without an aim of their own: what the load's result alone costs the object store;
    // the same with the two passes after the read (synchronising, linking) reduced to reading
    // every element's attributes once each; with every element of the class the load makes it.
    state.counters["floor_vs_read_ratio"] = read > 0 ? floor / read : 0;
    state.counters["reread_floor_vs_read_ratio"] = read > 0 ? reread_floor / read : 0;
    state.counters["classed_floor_vs_read_ratio"] = read > 0 ? classed_floor / read : 0;
    state.counters["loaded_elements"] = static_cast<double>(loaded.elements);
    state.counters["loaded_attributes"] = static_cast<double>(loaded.attrs);
    put_ms_per_run(state, {{"read_ms", read},
                           {"floor_ms", floor},
                           {"reread_floor_ms", reread_floor},
                           {"classed_floor_ms", classed_floor}});
}
BENCHMARK(BM_LoadLargeDiagramFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!written_file().empty())
        std::remove(written_file().c_str());
    return 0;
}
