// Feeds arbitrary bytes to the toolbar definition parser: the first byte chooses a chunk size
// (1 to 256), the rest is the file. The file is read whole and again in chunks of that size, each
// run going on behind every end line and ending the stream; both must give the same header,
// records and toolbar names. The whole file's records of each toolbar are then made into atoms
// and a tree, which is walked, switched between the modes and deleted.
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include <sitewalker/core/KVDCParser.h>
#include <sitewalker/core/ToolbarCreationRecord.h>
#include <sitewalker/core/WebAtomFactory.h>
#include <sitewalker/core/WebToolBar.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool trees = false; // the whole file's run also builds the trees

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

// Every atom in the tree once, each with its folder as parent.
std::size_t walk(const WebAtom& atom)
{
    std::size_t count = 1;
    for (std::size_t i = 0; i < atom.GetChildCount(); ++i) {
        const WebAtom* child = atom.GetChild(i);
        check(child != nullptr && child->GetParent() == &atom, "children know their folder");
        count += walk(*child);
    }
    return count;
}

void build_tree(const KVDCParser::RecordList& records)
{
    WebToolBar toolbar;
    toolbar.SetName("Main");
    std::vector<WebAtom*> atoms;
    for (const auto& r : records) {
        AtomRecord completed = *r;
        completed.toolbar = &toolbar;
        completed.active_mode = static_cast<std::int16_t>(r->id & 1);
        if (WebAtom* atom = WebAtomFactory().CreateFromRecord(completed))
            atoms.push_back(atom);
    }
    toolbar.AttachAtoms(atoms);
    check(walk(toolbar) == atoms.size() + 1, "every atom is in the tree once");
    const std::vector<long> numbers = [&] {
        std::vector<long> n;
        for (const WebAtom* atom : atoms)
            n.push_back(atom->GetNumber());
        return n;
    }();
    for (const std::int16_t mode : {1, 0, 1})
        toolbar.SetActiveMode(mode);
    check(walk(toolbar) == atoms.size() + 1, "mode changes keep the tree's shape");
    for (const long number : numbers)
        check(WebAtom::FromNumber(number) != nullptr, "numbers name live atoms");
    for (const auto& r : records)
        toolbar.Find(r->type_path.c_str(), WebAtom::MatchTypePath);
    toolbar.Notify(WebAtom::TreeItemsRemoved, nullptr);
    toolbar.DeleteChildren();
    for (const long number : numbers)
        check(WebAtom::FromNumber(number) == nullptr, "deleted atoms name nothing");
}

void take(KVDCParser::RecordList& records, std::vector<std::string>& out)
{
    for (const auto& r : records) {
        check(r->name.size() <= AtomRecord::name_width &&
                  r->server.size() <= AtomRecord::server_width &&
                  r->type_path.size() <= AtomRecord::type_path_width &&
                  r->image_url.size() <= AtomRecord::image_url_width &&
                  r->application.size() <= AtomRecord::application_width &&
                  r->parameters.size() <= AtomRecord::parameters_width,
              "texts keep their widths");
        out.push_back(std::to_string(r->id) + '\1' + r->name + '\1' + r->server + '\1' +
                      r->type_path + '\1' + r->image_url + '\1' + r->application + '\1' +
                      std::to_string(r->child_count) + '\1' + r->parameters);
    }
    if (trees)
        build_tree(records);
    records.clear();
}

std::vector<std::string> run(std::string_view file, std::size_t chunk)
{
    KVDCParser parser;
    parser.Reset();
    KVDCParser::RecordList records;
    ToolbarCreationRecord info;
    std::vector<std::string> out;
    auto after = [&](std::uint16_t flags) {
        while (flags & KVDCParser::EndLineMet) {
            take(records, out);
            out.push_back("end\1" + info.name);
            flags = parser.ContinueParse(records, info);
        }
        take(records, out);
    };
    for (std::size_t at = 0; at < file.size(); at += chunk)
        after(parser.Parse(file.substr(at, chunk), static_cast<long>(at), records, info, true));
    after(parser.FinishParse(records, info));
    check(parser.pending().empty(), "an ended stream leaves nothing pending");
    out.push_back(std::to_string(parser.version()) + '\1' + parser.location() + '\1' +
                  std::to_string(parser.view()) + '\1' + std::to_string(parser.full()) + '\1' +
                  parser.url());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t chunk = std::size_t{data[0]} + 1;
    const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
    trees = true;
    const auto whole = run(file, file.size() + 1);
    trees = false;
    check(whole == run(file, chunk), "chunking changes nothing");
    return 0;
}
