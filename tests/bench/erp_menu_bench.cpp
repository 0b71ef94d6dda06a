// Loading generated ERP menu files (folders nested a few deep, sessions with a few attributes)
// into menu objects and deleting them again, against a bare expat parse of the same file with
// handlers that do nothing, at 5,000, 50,000 and 500,000 entries.
//
// - BM_MenuLoadAndDelete/<entries>: "ratio" is the load and the deletion together over the bare
//   parse (aim: at most 1.5); "load_ratio" and "delete_ratio" split it. Run each size in a
//   process of its own (scripts/bench.sh does), so that no earlier case has warmed the heap.
//   "floor_ratio" is the bare parse plus writing the bytes the data model makes the objects hold
//   at the least (see BM_MenuObjectMemory) into memory fresh from the system, over the bare
//   parse: what the first round pays for its memory on the load's own thread, however it lays
//   it out; "filled_floor_ratio" the same with that memory filled in when it is mapped, as the
//   pools' third region is, "huge_floor_ratio" in huge pages. The pools' later regions are
//   filled in on a thread of their own before the load gets to them (see kesto_slabs), so the
//   load may come below the first two. The bench sets its heap up as the program does.
// - BM_MenuClassedFloor/<entries>: the floor of the load made of its own classes, over the bare
//   parse ("classed_floor_ratio", no aim): the bare parse making the same folders and sessions
//   (each a publisher, as every core object is) with the same attributes and values appended
//   plainly, each added to the same parent, all deleted as the load's are; a process of its own
//   for each size, as the load's. "second_round_ratio", "load_ratio" and "delete_ratio" as
//   above. The floor must hold the load's objects, attributes and values, or the run stops.
// - BM_MenuBesideLiveObjects/<entries>: the same load and deletion while 500,000 other core
//   objects live, over the same work with none alive, both timed in this process ("ratio", aim:
//   at most 1.2). A registry or heap whose cost grows with the objects alive shows here.
// - BM_MenuObjectMemory/<entries>: the heap one menu object takes (its attributes, its texts, its
//   place among its parent's children, everything the load leaves allocated, over the objects
//   made) against one node of a plain DOM that expat builds of the same file ("ratio", aim: at
//   most 1.5); "bytes_per_object" and "bytes_per_node" are the two figures, "fields_ratio" what
//   the fields of the objects and of their attributes alone come to, as the object store lays
//   them out, and "floor_ratio" what the data model makes the objects hold at the least (the
//   fields, a pointer to each attribute, the bytes of the texts alone, their slots in their
//   parents' child arrays and in the list of publishers): the floor of "ratio". Measured in a
//   process of its own, so that no earlier case left blocks to be reused (scripts/bench.sh).
// Run with a Release build: scripts/bench.sh.

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/core/ProgramHeap.h>
#include <document/ExpatFileReader.h>
#include <document/TaggedERPReceiver.h>
#include <document/erpFolderObject.h>
#include <document/erpObject.h>
#include <document/erpSessionObject.h>
#include <kesto/SlabSource.h>

#include <benchmark/benchmark.h>
#include <expat.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr int other_objects = 500000;

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<std::string>& files_made()
{
    static std::vector<std::string> files;
    return files;
}

// The menu file of about `entries` entries, written once per process.
const std::string& menu_file(int entries)
{
    static std::map<int, std::string> paths;
    auto found = paths.find(entries);
    if (found != paths.end())
        return found->second;
    const std::string p = "/tmp/erp_menu_bench_" + std::to_string(::getpid()) + "_" +
                          std::to_string(entries) + ".txt";
    std::ofstream out(p, std::ios::binary);
    out << "<?xml version=\"1.0\"?>\n<MENU CODE=\"ROOT\" DESCRIPTION=\"Start-up menu\">\n";
    int n = 0;
    for (int a = 0; n < entries; ++a) {
        out << " <MENU CODE=\"F" << a << "\" DESCRIPTION=\"Folder " << a << "\">\n";
        ++n;
        for (int b = 0; b < 10 && n < entries; ++b) {
            // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
            // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
            out << "  <MENU CODE=\""
                << (b % 4 == 0 ? std::string("ghost")
                               : "F" + std::to_string(a) + "_" + std::to_string(b))
                << "\" DESCRIPTION=\"Sub-folder " << b << "\">\n";
#pragma GCC diagnostic pop
            ++n;
            for (int c = 0; c < 8 && n < entries; ++c, ++n)
                out << "   <SESSION CODE=\"tdsls" << a << "m" << b << c
                    << "000\" DESCRIPTION=\"Maintain sales orders " << c
                    << "\" TYPE=\"1\" PACKAGE=\"td\"/>\n";
            out << "  </MENU>\n";
        }
        out << " </MENU>\n";
    }
    out << "</MENU>\n";
    files_made().push_back(p);
    return paths.emplace(entries, p).first->second;
}

void XMLCALL ignore_start(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL ignore_end(void*, const XML_Char*) {}

// Parses the file with expat in the reader's blocks, telling the handlers each element.
void parse_with(const std::string& path, XML_StartElementHandler started,
                XML_EndElementHandler ended, void* user_data = nullptr)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, user_data);
    XML_SetElementHandler(parser, started, ended);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    for (;;) {
        void* buffer = XML_GetBuffer(parser, ExpatFileReader::block_size);
        const std::size_t n = std::fread(buffer, 1, ExpatFileReader::block_size, file);
        if (XML_ParseBuffer(parser, static_cast<int>(n), n == 0) == XML_STATUS_ERROR || n == 0)
            break;
    }
    std::fclose(file);
    XML_ParserFree(parser);
}

double bare_parse_seconds(const std::string& path)
{
    const auto start = Clock::now();
    parse_with(path, ignore_start, ignore_end);
    return seconds_since(start);
}

// What the data model makes every object hold at the least, whatever lays it out: its fields and
// those of its attributes (above), a pointer to each attribute, its slot in its parent's child
// array and in the list of live publishers, and the bytes of each text of more than one byte with
// its terminating null and nothing around it (texts of one byte can be shared, as the empty text
// is). The two numbers the reader sets are held without a text.
long floor_bytes_below(const sElement& element)
{
    static const sKey numbers[] = {sKey("server_object"), sKey("is_ghost_menu")};
    long bytes = 0;
    for (int i = 0; i < element.get_n_members(); ++i) {
        const sElement& child = *element.get_member(i);
        bytes += static_cast<long>(sizeof(erpFolderObject) + sizeof(sElement*) +
                                   sizeof(sPublisher*));
        for (int a = 0; a < child.get_n_attrs(); ++a) {
            const sAttribute& attribute = *child.get_attr(a);
            bytes += static_cast<long>(sizeof(sAttribute) + sizeof(sAttribute*));
            if (attribute.get_key() == numbers[0] || attribute.get_key() == numbers[1])
                continue;
            const std::size_t length = std::strlen(attribute.get_value().get_string());
            bytes += length > 1 ? static_cast<long>(length + 1) : 0;
        }
        bytes += floor_bytes_below(child);
    }
    return bytes;
}

// The ERP object a menu file is read below, as the folder being expanded.
std::unique_ptr<erpObject> expanded_root()
{
    auto root = std::make_unique<erpObject>();
    static_cast<void>(root->set_value(sKey("id"), sValue("ROOT")));
    return root;
}

// Loads the menu file below the root as the program does.
void load_menu(erpObject* root, const std::string& path)
{
    TaggedERPReceiver receiver;
    receiver.set_root(root);
    ExpatFileReader reader(&receiver);
    static_cast<void>(reader.read(path.c_str()));
}

struct LoadTimes
{
    double load = 0;
    double deletion = 0;
    long objects = 0;
    long floor_bytes = 0; // what the objects hold at the least, when asked for
};

// Loads the file into a fresh ERP object and deletes it, timing both; between the two (untimed)
// adds up what the objects hold at the least when `with_floor` is set.
LoadTimes load_and_delete(const std::string& path, bool with_floor = false)
{
    LoadTimes times;
    auto root = expanded_root();
    auto start = Clock::now();
    load_menu(root.get(), path);
    times.load = seconds_since(start);
    times.objects = root->get_n_members();
    if (with_floor)
        times.floor_bytes = floor_bytes_below(*root);
    start = Clock::now();
    root.reset();
    times.deletion = seconds_since(start);
    return times;
}

// The load's floor of its own classes: the same objects made of the same classes (folders and
// sessions, each a publisher), given the same attributes and values in the same order in one
// append (the keys interned once, each attribute's key from its place in the element, as the
// generated file writes them), each added at the end of its parent's children with nothing
// asked, and deleted with their root as the load's are. What the load would cost if its own
// code cost nothing beyond what its objects are made of.
struct ClassedFloor
{
    erpObject* root = nullptr;
    sElement* current = nullptr;
    int depth = 0;  // elements open, the file's root counting
    int ghosts = 0; // "ghost" codes met
    // The code of each open object, the innermost last: a ghost folder's code is made from it.
    std::vector<const char*> codes;
};

void XMLCALL classed_start(void* user_data, const XML_Char* name, const XML_Char** attributes)
{
    auto& floor = *static_cast<ClassedFloor*>(user_data);
    // The file's root stands for the expanded object.
    if (floor.depth++ == 0)
        return;
    static const sKey in_file_order[] = {keys::id, keys::description, sKey("TYPE"),
                                         sKey("PACKAGE")};
    static const sKey ghost_mark("is_ghost_menu");
    constexpr int most = 8;
    sKey at[most];
    sValue values[most];
    int n = 0;
    at[n] = keys::server_object;
    values[n++] = sValue(1L);
    std::string ghost_code;
    for (int i = 0; attributes[2 * i]; ++i) {
        const char* value = attributes[2 * i + 1];
        if (i == 0 && std::strcmp(value, "ghost") == 0) {
            ghost_code = std::string(floor.codes.back()) + TaggedERPReceiver::ghost_separator +
                         std::to_string(++floor.ghosts);
            at[n] = ghost_mark;
            values[n++] = sValue(1L);
            value = ghost_code.c_str();
        }
        at[n] = in_file_order[i];
        values[n++] = sValue(value);
    }
    erpObject* object = nullptr;
    if (name[0] == 'M')
        object = new erpFolderObject();
    else
        object = new erpSessionObject();
    object->reserve_attrs(n);
    object->append_new(at, values, n);
    object->set_parent(floor.current);
    floor.current = object;
    floor.codes.push_back(object->get_attr(ghost_code.empty() ? 1 : 2)->get_value().get_string());
}

void XMLCALL classed_end(void* user_data, const XML_Char*)
{
    auto& floor = *static_cast<ClassedFloor*>(user_data);
    if (--floor.depth == 0)
        return;
    floor.current = floor.current->get_parent();
    floor.codes.pop_back();
}

std::unique_ptr<erpObject> classed_floor_made(const std::string& path)
{
    auto root = expanded_root();
    ClassedFloor floor;
    floor.root = root.get();
    floor.current = root.get();
    floor.codes.push_back("ROOT");
    parse_with(path, classed_start, classed_end, &floor);
    return root;
}

// The floor made and deleted, timed as the load is.
LoadTimes classed_floor(const std::string& path)
{
    LoadTimes times;
    auto start = Clock::now();
    std::unique_ptr<erpObject> root = classed_floor_made(path);
    times.load = seconds_since(start);
    times.objects = root->get_n_members();
    start = Clock::now();
    root.reset();
    times.deletion = seconds_since(start);
    return times;
}

struct Count
{
    long elements = 0;
    long attrs = 0;
    bool operator==(const Count&) const = default;
};

void count(const sElement& element, Count& into)
{
    ++into.elements;
    into.attrs += element.get_n_attrs();
    for (int i = 0; i < element.get_n_members(); ++i)
        count(*element.get_member(i), into);
}

// Whether the two trees hold the same objects of the same types with the same own attributes,
// key for key and value for value, in the same order.
bool same_tree(const sElement& a, const sElement& b)
{
    if (a.get_type() != b.get_type() || a.get_n_attrs() != b.get_n_attrs() ||
        a.get_n_members() != b.get_n_members())
        return false;
    for (int i = 0; i < a.get_n_attrs(); ++i)
        if (a.get_attr(i)->get_key() != b.get_attr(i)->get_key() ||
            !(a.get_attr(i)->get_value() == b.get_attr(i)->get_value()))
            return false;
    for (int i = 0; i < a.get_n_members(); ++i)
        if (!same_tree(*a.get_member(i), *b.get_member(i)))
            return false;
    return true;
}

// Writes that many bytes into a mapping of memory fresh from the system and gives it back: the
// least a fresh process spends on memory that a load must fill, whatever it fills it with
// (`plain`, the pages filled in as they are first written; a block of the heap might reuse pages
// the heap kept). The same with the pages filled in when the mapping is made, as the pools'
// third region is (see kesto_slabs), or marked for huge pages (which the pools'
// regions are not: on a machine whose system hands its free huge pages back to the machine it
// runs on, writing them costs more than small pages).
enum class Mapping { plain, filled_in, huge_pages };

double fresh_write_seconds(long bytes, Mapping how = Mapping::plain)
{
    const auto start = Clock::now();
    constexpr std::size_t region = kesto_slabs::region_bytes;
    const std::size_t size = (static_cast<std::size_t>(bytes) + region - 1) / region * region;
    // Huge pages need a start on a multiple of their size: one region more is mapped for that.
    const bool huge = how == Mapping::huge_pages;
    const std::size_t mapped_bytes = huge ? size + region : size;
    const int populate = how == Mapping::filled_in ? MAP_POPULATE : 0;
    void* mapped = ::mmap(nullptr, mapped_bytes, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | populate, -1, 0);
    if (mapped == MAP_FAILED)
        return 0;
    auto* first = static_cast<char*>(mapped);
    if (huge) {
        first = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(mapped) + region - 1) &
                                        ~std::uintptr_t(region - 1));
        static_cast<void>(::madvise(first, size, MADV_HUGEPAGE));
    }
    std::memset(first, 1, static_cast<std::size_t>(bytes));
    benchmark::DoNotOptimize(first);
    benchmark::ClobberMemory();
    ::munmap(mapped, mapped_bytes);
    return seconds_since(start);
}

// The bytes the heap has handed out and not had back, chunk overheads included, and the slabs
// the object store's pools have taken beside it.
long heap_in_use()
{
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<long>(info.uordblks + info.hblkhd + kesto_slabs::bytes_taken());
}

// What a program holding the file as a plain DOM keeps of each element. A menu file has no text
// between its elements but the line breaks and indents that lay it out: the DOM keeps none.
struct DomNode
{
    std::string tag;
    std::vector<std::pair<std::string, std::string>> attributes;
    DomNode* up = nullptr;
    std::vector<std::unique_ptr<DomNode>> children;
};

struct DomLoad
{
    std::unique_ptr<DomNode> top;
    DomNode* open = nullptr;
    long nodes = 0;
};

void XMLCALL dom_start(void* user_data, const XML_Char* name, const XML_Char** attributes)
{
    auto& load = *static_cast<DomLoad*>(user_data);
    auto node = std::make_unique<DomNode>();
    node->tag = name;
    for (; attributes[0]; attributes += 2)
        node->attributes.emplace_back(attributes[0], attributes[1]);
    node->up = load.open;
    load.open = node.get();
    ++load.nodes;
    if (node->up)
        node->up->children.push_back(std::move(node));
    else
        load.top = std::move(node);
}

void XMLCALL dom_end(void* user_data, const XML_Char*)
{
    auto& load = *static_cast<DomLoad*>(user_data);
    load.open = load.open->up;
}

// The heap per node of the DOM expat builds of the file, the parser's own freed first.
double dom_bytes_per_node(const std::string& path)
{
    DomLoad load;
    const long before = heap_in_use();
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &load);
    XML_SetElementHandler(parser, dom_start, dom_end);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    for (bool done = false; !done;) {
        void* buffer = XML_GetBuffer(parser, ExpatFileReader::block_size);
        const std::size_t n = std::fread(buffer, 1, ExpatFileReader::block_size, file);
        done = XML_ParseBuffer(parser, static_cast<int>(n), n == 0) == XML_STATUS_ERROR || n == 0;
    }
    std::fclose(file);
    XML_ParserFree(parser);
    return static_cast<double>(heap_in_use() - before) / static_cast<double>(load.nodes);
}

// The bytes below the element that its fields and those of its attributes take, as the object
// store lays them out, whatever holds them: no allocation scheme comes below that.
long field_bytes_below(const sElement& element)
{
    long bytes = 0;
    for (int i = 0; i < element.get_n_members(); ++i) {
        const sElement& child = *element.get_member(i);
        bytes += static_cast<long>(sizeof(erpFolderObject)) +
                 child.get_n_attrs() * static_cast<long>(sizeof(sAttribute)) +
                 field_bytes_below(child);
    }
    return bytes;
}

struct MenuMemory
{
    double heap = 0;   // heap per object
    double fields = 0; // the fields of the object and of its attributes per object
    double floor = 0;  // what the data model makes each object hold at the least
};

// The heap per object of the menu loaded from the file, the reader's own freed first: all the
// file's elements but its root, which stands for the expanded object.
MenuMemory menu_bytes_per_object(const std::string& path, int entries)
{
    static_assert(sizeof(erpFolderObject) == sizeof(erpSessionObject));
    auto root = expanded_root();
    const long before = heap_in_use();
    load_menu(root.get(), path);
    MenuMemory memory;
    memory.heap = static_cast<double>(heap_in_use() - before) / entries;
    memory.fields = static_cast<double>(field_bytes_below(*root)) / entries;
    memory.floor = static_cast<double>(floor_bytes_below(*root)) / entries;
    return memory;
}

// The anchor of a fresh-process case, parsed first with the benchmark's clock stopped.
double untimed_bare_parse(benchmark::State& state, const std::string& path)
{
    state.PauseTiming();
    const double seconds = bare_parse_seconds(path);
    state.ResumeTiming();
    return seconds;
}

void BM_BareExpatParse(benchmark::State& state)
{
    const std::string& path = menu_file(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(bare_parse_seconds(path));
}
BENCHMARK(BM_BareExpatParse)->Arg(5000)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond);

void BM_MenuLoadAndDelete(benchmark::State& state)
{
    const std::string& path = menu_file(static_cast<int>(state.range(0)));
    double bare = 0;
    double again = 0;
    double written = 0;
    double written_filled_in = 0;
    double written_huge = 0;
    LoadTimes total;
    for (auto _ : state) {
        bare += untimed_bare_parse(state, path);
        const LoadTimes t = load_and_delete(path);
        total.load += t.load;
        total.deletion += t.deletion;
        total.objects = t.objects;
        // The same once more, the heap's pages now mapped and the pools filled: what the first
        // round owes to the fresh process.
        state.PauseTiming();
        const LoadTimes second = load_and_delete(path, true);
        again += second.load + second.deletion;
        written += fresh_write_seconds(second.floor_bytes);
        written_filled_in += fresh_write_seconds(second.floor_bytes, Mapping::filled_in);
        written_huge += fresh_write_seconds(second.floor_bytes, Mapping::huge_pages);
        state.ResumeTiming();
    }
    state.counters["ratio"] = bare > 0 ? (total.load + total.deletion) / bare : 0;
    state.counters["second_round_ratio"] = bare > 0 ? again / bare : 0;
    // The bare parse and the writing of what the objects hold at the least into fresh memory,
    // over the bare parse: what "ratio" would come to if its own code cost nothing and its
    // memory were filled in on its own thread.
    state.counters["floor_ratio"] = bare > 0 ? (bare + written) / bare : 0;
    // The same with the bytes in memory filled in at once, and in huge pages.
    state.counters["filled_floor_ratio"] = bare > 0 ? (bare + written_filled_in) / bare : 0;
    state.counters["huge_floor_ratio"] = bare > 0 ? (bare + written_huge) / bare : 0;
    state.counters["load_ratio"] = bare > 0 ? total.load / bare : 0;
    state.counters["delete_ratio"] = bare > 0 ? total.deletion / bare : 0;
    state.counters["top_level_folders"] = static_cast<double>(total.objects);
}
BENCHMARK(BM_MenuLoadAndDelete)
    ->Arg(5000)
    ->Arg(50000)
    ->Arg(500000)
    ->Unit(benchmark::kMillisecond);

// In a fresh process as the load's row is: the bare parse first, then the floor.
void BM_MenuClassedFloor(benchmark::State& state)
{
    const std::string& path = menu_file(static_cast<int>(state.range(0)));
    double bare = 0;
    LoadTimes total;
    double again = 0; // the second rounds, as the load's
    for (auto _ : state) {
        bare += untimed_bare_parse(state, path);
        const LoadTimes first = classed_floor(path);
        state.PauseTiming();
        const LoadTimes second = classed_floor(path);
        state.ResumeTiming();
        total.load += first.load;
        total.deletion += first.deletion;
        again += second.load + second.deletion;
    }
    // The floor must hold just what the load does, or its figure says nothing: checked after
    // the timed rounds, so that the load's memory does not stand for the floor's.
    const std::unique_ptr<erpObject> floor = classed_floor_made(path);
    const std::unique_ptr<erpObject> loaded = expanded_root();
    load_menu(loaded.get(), path);
    Count floored, load;
    count(*floor, floored);
    count(*loaded, load);
    if (!(floored == load) || !same_tree(*floor, *loaded)) {
        std::fprintf(stderr, "floor holds %ld elements and %ld attributes, the load %ld and %ld\n",
                     floored.elements, floored.attrs, load.elements, load.attrs);
        std::abort();
    }
    const auto over_bare = [bare](double seconds) { return bare > 0 ? seconds / bare : 0; };
    state.counters["classed_floor_ratio"] = over_bare(total.load + total.deletion);
    state.counters["second_round_ratio"] = over_bare(again);
    state.counters["load_ratio"] = over_bare(total.load);
    state.counters["delete_ratio"] = over_bare(total.deletion);
    state.counters["elements"] = static_cast<double>(load.elements);
    state.counters["attributes"] = static_cast<double>(load.attrs);
}
BENCHMARK(BM_MenuClassedFloor)->Arg(5000)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond);

void BM_MenuBesideLiveObjects(benchmark::State& state)
{
    const std::string& path = menu_file(static_cast<int>(state.range(0)));
    double alone = 0;
    double beside = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const LoadTimes a = load_and_delete(path);
        alone += a.load + a.deletion;
        // The others are made before the menu and die after it, as the objects of open
        // documents would; made and deleted outside the timing.
        std::vector<std::unique_ptr<CoreObject>> others;
        others.reserve(other_objects);
        for (int i = 0; i < other_objects; ++i)
            others.push_back(std::make_unique<CoreObject>());
        state.ResumeTiming();
        const LoadTimes b = load_and_delete(path);
        beside += b.load + b.deletion;
        state.PauseTiming();
        while (!others.empty())
            others.pop_back();
        state.ResumeTiming();
    }
    state.counters["ratio"] = alone > 0 ? beside / alone : 0;
}
BENCHMARK(BM_MenuBesideLiveObjects)
    ->Arg(5000)
    ->Arg(50000)
    ->Arg(500000)
    ->Unit(benchmark::kMillisecond);

void BM_MenuObjectMemory(benchmark::State& state)
{
    const int entries = static_cast<int>(state.range(0));
    const std::string& path = menu_file(entries);
    MenuMemory object;
    double node = 0;
    for (auto _ : state) {
        object = menu_bytes_per_object(path, entries);
        node = dom_bytes_per_node(path);
    }
    state.counters["bytes_per_object"] = object.heap;
    state.counters["bytes_per_node"] = node;
    state.counters["ratio"] = node > 0 ? object.heap / node : 0;
    // What the fields alone come to against the node.
    state.counters["fields_ratio"] = node > 0 ? object.fields / node : 0;
    // With the pointers, the bare texts and the slots the objects take as well.
    state.counters["floor_ratio"] = node > 0 ? object.floor / node : 0;
}
BENCHMARK(BM_MenuObjectMemory)->Arg(5000)->Arg(50000)->Arg(500000)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // As the program sets its heap up when it starts.
    program_heap::tune();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::string& path : files_made())
        std::filesystem::remove(path);
    return 0;
}
