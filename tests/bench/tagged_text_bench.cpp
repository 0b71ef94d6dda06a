// Reading and writing settings-like tagged text files (elements a few levels deep, many attribute
// lines, some values over several lines, some entities) of 1 and 10 MB (and 100 MB when
// TAGGED_BENCH_LARGE is set, as scripts/bench.sh does), and a flat element of 300,000 children.
// Each benchmark times its work against an anchor in the same process, best run against best
// run, and reports the ratio ("..._ratio") and, where there is one, the aim ("goal"):
// - reading into elements against a plain line-by-line scan of the file (at most 2), with and
//   without deleting the tree read, also for one element of 300,000 children and one of 100,000
//   attributes;
// - the same read against expat building a plain DOM of the same tree written as XML (0.5), and
//   against pugixml parsing that XML into its document (1.5);
// - the memory the tree read takes per byte of text against that DOM's, peak resident sets (1);
// - writing the tree to a file, and into memory, against writing the same bytes line by line to
//   the same kind of stream (2);
// - what-ifs without an aim: the floor of the read (read_floor: the least a read of this file
//   into the data model does, done plainly) against the scan and against pugixml, and the read
//   against that floor, for the 10 MB file and the flat element.
// Run with a Release build: scripts/bench.sh.

#include <kesto/kesto.h>
#include <kesto/sValueTexts.h>

#include <model/core/ProgramHeap.h>

#include <benchmark/benchmark.h>
#include <expat.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t megabyte = 1024 * 1024;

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

// settings > workplace > pane > column, each with attributes, until the text has file_size bytes.
std::unique_ptr<sElement> make_settings(std::size_t file_size)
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

// The flat case: one element holding 300,000 children of two attributes each.
std::unique_ptr<sElement> make_flat()
{
    std::mt19937 random(20261219);
    auto root = std::make_unique<sElement>(sType("list"));
    for (int i = 0; i < 300000; ++i) {
        auto* entry = new sElement(sType("entry"));
        add_attributes(entry, random, 2);
        (void)root->insert(entry);
    }
    return root;
}

// One element holding 100,000 attributes of distinct keys.
std::unique_ptr<sElement> make_wide_attributes()
{
    std::mt19937 random(20261220);
    auto root = std::make_unique<sElement>(sType("record"));
    for (int i = 0; i < 100000; ++i) {
        const std::string key = "field" + std::to_string(i);
        (void)root->set_value(sKey(key.c_str()), sValue(make_value(random, i).c_str()));
    }
    return root;
}

std::string temp_file(const std::string& name)
{
    return (std::filesystem::temp_directory_path() /
            ("tagged_text_bench_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

void write_xml_text(std::ostream& out, const char* text)
{
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case '<':
            out << "&lt;";
            break;
        case '>':
            out << "&gt;";
            break;
        case '&':
            out << "&amp;";
            break;
        case '"':
            out << "&quot;";
            break;
        case '\n':
            out << "&#10;";
            break;
        case '\r':
            out << "&#13;";
            break;
        default:
            out.put(*p);
        }
    }
}

// The same tree as XML: an element per element, its attributes as the XML attributes.
void write_xml(std::ostream& out, const sElement& e, int indent)
{
    const char* type = e.get_type();
    out << std::string(std::size_t(indent), ' ') << '<' << type;
    for (int i = 0; i < e.get_n_attrs(); ++i) {
        const sAttribute* a = e.get_attr(i);
        out << ' ' << static_cast<const char*>(a->get_key()) << "=\"";
        write_xml_text(out, a->get_value().get_string());
        out << '"';
    }
    if (e.get_n_members() == 0) {
        out << "/>\n";
        return;
    }
    out << ">\n";
    for (int i = 0; i < e.get_n_members(); ++i)
        write_xml(out, *e.get_member(i), indent + 2);
    out << std::string(std::size_t(indent), ' ') << "</" << type << ">\n";
}

struct Fixture
{
    std::unique_ptr<sElement> tree;
    std::string path;
    std::string xml_path;
    std::size_t bytes = 0;

    Fixture(std::unique_ptr<sElement> made, const std::string& name) : tree(std::move(made))
    {
        path = temp_file(name + ".txt");
        {
            std::ofstream out(path, std::ios::binary);
            out << *tree;
        }
        bytes = std::filesystem::file_size(path);
        xml_path = temp_file(name + ".xml");
        std::ofstream xml(xml_path, std::ios::binary);
        xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        write_xml(xml, *tree, 0);
    }
    ~Fixture()
    {
        std::filesystem::remove(path);
        std::filesystem::remove(xml_path);
    }
};

Fixture& settings(int megabytes)
{
    // Made once each and kept: the tree of 100 MB takes a while to build.
    static std::unique_ptr<Fixture> fixtures[3];
    const int slot = megabytes <= 1 ? 0 : megabytes <= 10 ? 1 : 2;
    if (!fixtures[slot])
        fixtures[slot] = std::make_unique<Fixture>(make_settings(std::size_t(megabytes) * megabyte),
                                                   std::to_string(megabytes) + "mb");
    return *fixtures[slot];
}

Fixture& flat()
{
    static Fixture f(make_flat(), "flat");
    return f;
}

Fixture& wide_attributes()
{
    static Fixture f(make_wide_attributes(), "wide");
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

// The best of several runs of the work (the file then sits in the cache).
template <class Work> double best_seconds(Work&& work, int runs = 7)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, seconds_since(start));
    }
    return best;
}

double scan_seconds(const std::string& path)
{
    return best_seconds([&] { benchmark::DoNotOptimize(scan_lines(path)); });
}

// A plain DOM: what a program holding XML in memory keeps of each element.
struct XmlNode
{
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<std::unique_ptr<XmlNode>> children;
    std::string text;
    XmlNode* parent = nullptr;
};

struct DomBuilder
{
    std::unique_ptr<XmlNode> root;
    XmlNode* current = nullptr;

    static void start(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        auto* self = static_cast<DomBuilder*>(data);
        auto node = std::make_unique<XmlNode>();
        node->name = name;
        for (const XML_Char** a = attributes; *a; a += 2)
            node->attributes.emplace_back(a[0], a[1]);
        node->parent = self->current;
        XmlNode* made = node.get();
        if (self->current)
            self->current->children.push_back(std::move(node));
        else
            self->root = std::move(node);
        self->current = made;
    }
    static void end(void* data, const XML_Char*)
    {
        auto* self = static_cast<DomBuilder*>(data);
        self->current = self->current->parent;
    }
    static void text(void* data, const XML_Char* s, int n)
    {
        auto* self = static_cast<DomBuilder*>(data);
        if (self->current)
            self->current->text.append(s, std::size_t(n));
    }
};

// Reads the XML file in blocks through expat into a DOM; the DOM's deletion is not timed.
std::unique_ptr<XmlNode> expat_dom(const std::string& path)
{
    DomBuilder builder;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &builder);
    XML_SetElementHandler(parser, DomBuilder::start, DomBuilder::end);
    XML_SetCharacterDataHandler(parser, DomBuilder::text);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    bool ok = file != nullptr;
    while (ok) {
        void* block = XML_GetBuffer(parser, 1 << 16);
        const std::size_t n = std::fread(block, 1, 1 << 16, file);
        ok = XML_ParseBuffer(parser, int(n), n == 0) == XML_STATUS_OK;
        if (n == 0)
            break;
    }
    if (file)
        std::fclose(file);
    XML_ParserFree(parser);
    return ok ? std::move(builder.root) : nullptr;
}

double expat_dom_seconds(const std::string& path)
{
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        auto dom = expat_dom(path);
        best = std::min(best, seconds_since(start));
        if (!dom)
            return 0;
    }
    return best;
}

// Reads the file into a fresh container (mode 1, no repository): the seconds it took, and the
// tree's deletion timed apart.
struct ReadTimes
{
    double read = 0;
    double deletion = 0;
    bool whole = false;
};

ReadTimes read_elements(const std::string& path)
{
    ReadTimes t;
    auto container = std::make_unique<sElement>(sType("bench_container"));
    sElementFactory factory;
    auto start = std::chrono::steady_clock::now();
    {
        TaggedElementReceiver receiver(&factory, nullptr, container.get(), 1, nullptr);
        TaggedFileReader reader(&receiver);
        t.whole = reader.read(path.c_str()) == TaggedDataReceiver::read_done;
    }
    t.read = seconds_since(start);
    start = std::chrono::steady_clock::now();
    container.reset();
    t.deletion = seconds_since(start);
    return t;
}

void BM_ScanLines(benchmark::State& state)
{
    Fixture& f = settings(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(scan_lines(f.path));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}

// The read against the scan; the tree's deletion is timed apart and reported beside it.
void report_read(benchmark::State& state, Fixture& f, bool with_deletion, bool has_goal = true)
{
    const double scan = scan_seconds(f.path);
    double best = 1e9;
    for (auto _ : state) {
        const ReadTimes t = read_elements(f.path);
        if (!t.whole) {
            state.SkipWithError("the generated file did not read whole");
            return;
        }
        best = std::min(best, with_deletion ? t.read + t.deletion : t.read);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
    state.counters[with_deletion ? "read_delete_vs_scan_ratio" : "read_vs_scan_ratio"] =
        best / scan;
    if (has_goal)
        state.counters["goal"] = 2;
    state.counters["scan_ms"] = scan * 1e3;
    state.counters["read_ms"] = best * 1e3;
}

void BM_ReadElements(benchmark::State& state)
{
    report_read(state, settings(int(state.range(0))), false);
}

void BM_ReadAndDeleteElements(benchmark::State& state)
{
    report_read(state, settings(int(state.range(0))), true);
}

void BM_ReadFlatElement(benchmark::State& state)
{
    report_read(state, flat(), false);
}

void BM_ReadElementWithManyAttributes(benchmark::State& state)
{
    // No aim of its own: it shows that many attributes on one element read in linear time.
    report_read(state, wide_attributes(), false, false);
}

// The read into elements, best of the benchmark's runs, against an anchor's best seconds.
void report_read_against(benchmark::State& state, Fixture& f, double anchor, const char* ratio,
                         const char* anchor_ms, double goal)
{
    double best = 1e9;
    for (auto _ : state) {
        const ReadTimes t = read_elements(f.path);
        if (!t.whole) {
            state.SkipWithError("the generated file did not read whole");
            return;
        }
        best = std::min(best, t.read);
    }
    state.counters[ratio] = best / anchor;
    state.counters["goal"] = goal;
    state.counters[anchor_ms] = anchor * 1e3;
    state.counters["read_ms"] = best * 1e3;
}

// The same read against expat building a DOM of the same tree written as XML.
void BM_ReadElementsVsExpatDom(benchmark::State& state)
{
    Fixture& f = settings(int(state.range(0)));
    const double expat = expat_dom_seconds(f.xml_path);
    if (expat <= 0) {
        state.SkipWithError("expat did not read the XML form");
        return;
    }
    report_read_against(state, f, expat, "read_vs_expat_dom_ratio", "expat_dom_ms", 0.5);
}

// The reader alone: the file cut into tokens for a receiver that keeps nothing. Tells how much
// of the read is the lexing and how much the building of the tree.
void BM_ReadTokens(benchmark::State& state)
{
    Fixture& f = settings(int(state.range(0)));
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

// The floor of the read (a what-if): what any read of this file into the data model does at
// the least, done plainly. The file read in blocks as the reader reads it, its lines found, each
// element made of its type and inserted in its parent, each attribute's key interned, its text
// with its entities undone copied once, and an element's attributes appended to it at once as
// the list's fastest way takes them (see sAttributes::append_new). Left out: everything the
// format allows and this file does not use (other spellings, quoted names, tags running over
// lines, views, aliases, types, comments), an element's defaults and fallback sets, the search
// for a key an element holds already, the factory and the hooks of a change. The count of
// attributes made, or -1 where a line is not one of the four kinds this file has.
long read_floor(const std::string& path, sElement& container)
{
    TranslationTable entities;
    for (const auto& [name, text] : {std::pair<const char*, const char*>{"amp", "&"},
                                     {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}})
        (void)entities.add(name, text);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    constexpr std::size_t block = 64 * 1024;
    std::vector<char> buffer(block + 1);
    std::vector<sElement*> stack{&container};
    std::vector<sKey> keys;
    std::vector<sValue> values;
    std::vector<std::pair<std::string, sKey>> known_keys(4096);
    std::vector<std::pair<std::string, sType>> known_types(64);
    auto texts = std::make_unique<sValueTexts>();
    std::string translated;
    long made = 0;
    bool bad = false;
    const auto flush = [&] {
        if (!keys.empty())
            stack.back()->append_new(keys.data(), values.data(), int(keys.size()));
        made += long(keys.size());
        keys.clear();
        values.clear();
    };
    const auto line = [&](char* p, char* end) {
        while (p < end && *p == ' ')
            ++p;
        if (p == end)
            return;
        static constexpr char atr[] = "<atr name=\"";
        if (std::size_t(end - p) > sizeof atr + 7 && std::memcmp(p, atr, sizeof atr - 1) == 0) {
            char* key = p + sizeof atr - 1;
            char* quote = static_cast<char*>(std::memchr(key, '"', std::size_t(end - key)));
            if (!quote || quote == key || quote[1] != '>' || std::memcmp(end - 6, "</atr>", 6) != 0) {
                bad = true;
                return;
            }
            const std::string_view key_text(key, std::size_t(quote - key));
            const std::size_t n = key_text.size();
            const auto byte = [&key_text](std::size_t i) {
                return std::size_t(static_cast<unsigned char>(key_text[i]));
            };
            auto& slot =
                known_keys[(n * 131 + byte(0) * 31 + byte(n / 2) * 7 + byte(n - 1) * 1031) % 4096];
            if (slot.first != key_text) {
                *quote = '\0';
                slot = {std::string(key_text), sKey(key)};
            }
            keys.push_back(slot.second);
            const char* value = quote + 2;
            const std::size_t size = std::size_t(end - 6 - value);
            if (std::memchr(value, '&', size)) {
                translated.clear();
                translate_into(translated, std::string_view(value, size), entities);
                values.push_back(texts->make(translated.data(), translated.size()));
            } else {
                values.push_back(texts->make(size ? value : "", size));
            }
            return;
        }
        flush();
        if (end - p >= 3 && p[0] == '<' && p[1] == '/' && end[-1] == '>' && stack.size() > 1) {
            stack.pop_back();
            return;
        }
        if (end - p >= 3 && p[0] == '<' && end[-1] == '>') {
            end[-1] = '\0';
            const std::string_view name(p + 1, std::size_t(end - 1 - (p + 1)));
            auto& slot = known_types[(name.size() * 31 + std::size_t(end[-2])) % 64];
            if (slot.first != name)
                slot = {std::string(name), sType(p + 1)};
            auto* e = new sElement(slot.second);
            if (stack.back()->insert(e) != 0) {
                delete e;
                bad = true;
                return;
            }
            stack.push_back(e);
            return;
        }
        bad = true;
    };
    std::size_t begin = 0;
    std::size_t end = 0;
    for (;;) {
        char* const data = buffer.data();
        char* found;
        while ((found = static_cast<char*>(std::memchr(data + begin, '\n', end - begin)))) {
            line(data + begin, found);
            begin = std::size_t(found - data) + 1;
        }
        std::memmove(data, data + begin, end - begin);
        end -= begin;
        begin = 0;
        if (buffer.size() - 1 - end < block / 2)
            buffer.resize(buffer.size() + block);
        const ssize_t n = ::read(fd, buffer.data() + end, buffer.size() - 1 - end);
        if (n <= 0) {
            if (end > 0)
                line(buffer.data(), buffer.data() + end);
            break;
        }
        end += std::size_t(n);
    }
    ::close(fd);
    flush();
    return bad || stack.size() != 1 ? -1 : made;
}

long count_attributes(const sElement& e)
{
    long n = e.get_n_attrs();
    for (int i = 0; i < e.get_n_members(); ++i)
        n += count_attributes(*e.get_member(i));
    return n;
}

// The floor against the scan, and the read against the floor: how much of the read's ratio the
// least work of the data model accounts for. No aim: a what-if.
void report_floor(benchmark::State& state, Fixture& f)
{
    const double scan = scan_seconds(f.path);
    double floor = 1e9;
    for (auto _ : state) {
        auto container = std::make_unique<sElement>(sType("bench_container"));
        const auto start = std::chrono::steady_clock::now();
        const long made = read_floor(f.path, *container);
        floor = std::min(floor, seconds_since(start));
        if (made < 0 || made != count_attributes(*f.tree) || container->get_n_members() != 1) {
            state.SkipWithError("the floor did not read the tree the file holds");
            return;
        }
    }
    double read = 1e9;
    for (int i = 0; i < 7; ++i)
        read = std::min(read, read_elements(f.path).read);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
    state.counters["floor_vs_scan_ratio"] = floor / scan;
    state.counters["read_vs_floor_ratio"] = read / floor;
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["scan_ms"] = scan * 1e3;
    state.counters["read_ms"] = read * 1e3;
}

void BM_ReadFloor(benchmark::State& state)
{
    report_floor(state, settings(int(state.range(0))));
}

void BM_ReadFlatFloor(benchmark::State& state)
{
    report_floor(state, flat());
}

// pugixml against the same floor: how far under pugixml's time the data model's least work lies.
void BM_ReadFloorVsPugixml(benchmark::State& state)
{
    Fixture& f = settings(int(state.range(0)));
    double pugi = 1e9;
    for (int run = 0; run < 5; ++run) {
        auto document = std::make_unique<pugi::xml_document>();
        const auto start = std::chrono::steady_clock::now();
        if (!document->load_file(f.xml_path.c_str())) {
            state.SkipWithError("pugixml did not read the XML form");
            return;
        }
        pugi = std::min(pugi, seconds_since(start));
    }
    double floor = 1e9;
    for (auto _ : state) {
        auto container = std::make_unique<sElement>(sType("bench_container"));
        const auto start = std::chrono::steady_clock::now();
        if (read_floor(f.path, *container) < 0) {
            state.SkipWithError("the floor did not read the file");
            return;
        }
        floor = std::min(floor, seconds_since(start));
    }
    state.counters["floor_vs_pugixml_ratio"] = floor / pugi;
    state.counters["pugixml_ms"] = pugi * 1e3;
    state.counters["floor_ms"] = floor * 1e3;
}

// The file's lines, without their line ends: what the anchors write back.
std::vector<std::string> file_lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Writing the tree to a file against writing the bytes of that file, line by line, to a file.
void BM_WriteElementsToFile(benchmark::State& state)
{
    Fixture& f = settings(int(state.range(0)));
    const std::string target = temp_file("written.txt");
    const std::vector<std::string> lines = file_lines(f.path);
    const double plain = best_seconds([&] {
        std::ofstream out(target, std::ios::binary);
        for (const std::string& line : lines) {
            out.write(line.data(), std::streamsize(line.size()));
            out.put('\n');
        }
    });
    double best = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            std::ofstream out(target, std::ios::binary);
            out << *f.tree;
        }
        best = std::min(best, seconds_since(start));
    }
    if (std::filesystem::file_size(target) != f.bytes)
        state.SkipWithError("the tree wrote other bytes than its file holds");
    std::filesystem::remove(target);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
    state.counters["write_vs_lines_ratio"] = best / plain;
    state.counters["goal"] = 2;
    state.counters["lines_ms"] = plain * 1e3;
    state.counters["write_ms"] = best * 1e3;
}

// The same read against pugixml loading the XML form into its document (the file read included,
// as the tagged read includes it). The document is destroyed after its time is taken, as the
// tagged read's tree is deleted after its own; both run on the heap set up as the program's.
void BM_ReadElementsVsPugixml(benchmark::State& state)
{
    Fixture& f = settings(int(state.range(0)));
    bool parsed = true;
    double pugi = 1e9;
    for (int run = 0; run < 5; ++run) {
        auto document = std::make_unique<pugi::xml_document>();
        const auto start = std::chrono::steady_clock::now();
        parsed = parsed && document->load_file(f.xml_path.c_str());
        benchmark::DoNotOptimize(document->first_child());
        pugi = std::min(pugi, seconds_since(start));
    }
    if (!parsed) {
        state.SkipWithError("pugixml did not read the XML form");
        return;
    }
    report_read_against(state, f, pugi, "read_vs_pugixml_ratio", "pugixml_ms", 1.5);
}

// The process's resident set, now and at its peak, in bytes (from /proc/self/status).
std::pair<std::size_t, std::size_t> resident_bytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    std::size_t now = 0;
    std::size_t peak = 0;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            now = std::stoull(line.substr(6)) * 1024;
        else if (line.rfind("VmHWM:", 0) == 0)
            peak = std::stoull(line.substr(6)) * 1024;
    }
    return {now, peak};
}

// Reads the tagged file into a tree ("tree"), into a tree by the floor of the read ("floor") or
// expat's DOM of its XML form ("dom") and keeps it:
// the growth of the process's peak resident set over its resident set before the read, as the
// user's system sees what a program holding the file takes (the reader's buffers and the heap's
// pages as well as the blocks handed out). Run in a process of its own, each form in its own.
int memory_probe(const std::string& form, const char* path)
{
    const std::size_t before = resident_bytes().first;
    sElementFactory factory;
    std::unique_ptr<sElement> tree;
    std::unique_ptr<XmlNode> dom;
    if (form == "tree") {
        tree = std::make_unique<sElement>(sType("bench_container"));
        TaggedElementReceiver receiver(&factory, nullptr, tree.get(), 1, nullptr);
        TaggedFileReader reader(&receiver);
        if (reader.read(path) != TaggedDataReceiver::read_done)
            return 1;
    } else if (form == "floor") {
        tree = std::make_unique<sElement>(sType("bench_container"));
        if (read_floor(path, *tree) < 0)
            return 1;
    } else {
        dom = expat_dom(path);
        if (!dom)
            return 1;
    }
    const std::size_t peak = resident_bytes().second;
    std::printf("%zu\n", peak > before ? peak - before : 0);
    return 0;
}

// The peak resident set growth of a fresh process reading `path` into `form`; 0 when the probe
// did not read it.
double probe_peak(const std::string& form, const std::string& path)
{
    const std::string command = "/proc/" + std::to_string(::getpid()) + "/exe --memory-probe " +
                                form + " '" + path + "'";
    std::FILE* probe = ::popen(command.c_str(), "r");
    unsigned long long bytes = 0;
    const bool read = probe && std::fscanf(probe, "%llu", &bytes) == 1;
    if (probe)
        ::pclose(probe);
    return read ? double(bytes) : 0;
}

// The memory a read tree takes per byte of text against the memory the expat DOM of the same tree
// takes, each the peak resident set growth of a fresh process (memory_probe), the median of three.
void BM_TreeMemoryVsExpatDom(benchmark::State& state)
{
    Fixture& f = settings(int(state.range(0)));
    double tree = 0;
    double dom = 0;
    for (auto _ : state) {
        std::vector<double> trees;
        std::vector<double> doms;
        for (int sample = 0; sample < 3; ++sample) {
            trees.push_back(probe_peak("tree", f.path));
            doms.push_back(probe_peak("dom", f.xml_path));
        }
        std::sort(trees.begin(), trees.end());
        std::sort(doms.begin(), doms.end());
        tree = trees[1];
        dom = doms[1];
        if (tree == 0 || dom == 0) {
            state.SkipWithError("the memory probe did not read the files");
            return;
        }
    }
    state.counters["tree_vs_expat_dom_memory_ratio"] = tree / dom;
    state.counters["goal"] = 1;
    state.counters["tree_mib_per_input_mib"] = tree / double(f.bytes);
    state.counters["dom_mib_per_input_mib"] = dom / double(f.bytes);
    state.counters["tree_peak_mib"] = tree / double(megabyte);
    // A what-if without an aim (no "_ratio" in its name, so that the verdicts leave it out): the
    // same tree made by the floor of the read, as its own process holds it (the objects of the
    // data model, their texts, the buffer of the file's blocks).
    std::vector<double> floors;
    for (int sample = 0; sample < 3; ++sample)
        floors.push_back(probe_peak("floor", f.path));
    std::sort(floors.begin(), floors.end());
    if (floors[1] > 0)
        state.counters["floor_vs_expat_dom_memory"] = floors[1] / dom;
}

// Writing the tree into memory against writing the bytes it makes, line by line, into memory.
void BM_WriteElementsToMemory(benchmark::State& state)
{
    Fixture& f = settings(int(state.range(0)));
    const std::vector<std::string> lines = file_lines(f.path);
    const double plain = best_seconds([&] {
        std::ostringstream out;
        for (const std::string& line : lines) {
            out.write(line.data(), std::streamsize(line.size()));
            out.put('\n');
        }
        benchmark::DoNotOptimize(out.tellp());
    });
    double best = 1e9;
    std::size_t written = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::ostringstream out;
        out << *f.tree;
        written = std::size_t(out.tellp());
        best = std::min(best, seconds_since(start));
    }
    if (written != f.bytes)
        state.SkipWithError("the tree wrote other bytes than its file holds");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
    state.counters["write_memory_vs_lines_ratio"] = best / plain;
    state.counters["goal"] = 1.5;
    state.counters["lines_ms"] = plain * 1e3;
    state.counters["write_ms"] = best * 1e3;
}

} // namespace

int main(int argc, char** argv)
{
    // As the program sets its heap up when it starts; the anchors run on the same heap.
    program_heap::tune();
    if (argc == 4 && std::string(argv[1]) == "--memory-probe")
        return memory_probe(argv[2], argv[3]);
    std::vector<long> sizes = {1, 10};
    if (std::getenv("TAGGED_BENCH_LARGE"))
        sizes.push_back(100);
    auto add = [](const char* name, auto* function) {
        return benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond);
    };
    for (long mb : sizes) {
        add("BM_ScanLines", BM_ScanLines)->Arg(mb);
        add("BM_ReadTokens", BM_ReadTokens)->Arg(mb);
        add("BM_ReadElements", BM_ReadElements)->Arg(mb);
    }
    add("BM_ReadAndDeleteElements", BM_ReadAndDeleteElements)->Arg(10);
    add("BM_ReadElementsVsExpatDom", BM_ReadElementsVsExpatDom)->Arg(10);
    add("BM_ReadElementsVsPugixml", BM_ReadElementsVsPugixml)->Arg(10);
    add("BM_TreeMemoryVsExpatDom", BM_TreeMemoryVsExpatDom)->Arg(10)->Iterations(1);
    add("BM_ReadFlatElement", BM_ReadFlatElement);
    add("BM_ReadFloor", BM_ReadFloor)->Arg(10);
    add("BM_ReadFlatFloor", BM_ReadFlatFloor);
    add("BM_ReadFloorVsPugixml", BM_ReadFloorVsPugixml)->Arg(10);
    add("BM_ReadElementWithManyAttributes", BM_ReadElementWithManyAttributes);
    add("BM_WriteElementsToFile", BM_WriteElementsToFile)->Arg(10);
    add("BM_WriteElementsToMemory", BM_WriteElementsToMemory)->Arg(10);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
