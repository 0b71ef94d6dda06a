// Feeds arbitrary bytes to the toolbar's drop rules: the input is dragged data (a URL of the
// portal, up to a NUL), then the relation file ("toolbar.rel") that came with the toolbar's
// definition.
//
// The rules read must answer as the file says: each line ended by CR LF is one application, its
// key the text before its last blank (any letter case), its row the text behind; a key given
// again takes the later line; data of the n-th line's application may be dropped on another's
// actions exactly when that one's row holds "1" at n; an unknown key, or a file without lines,
// allows everything. The dragged data is then taken over an action of the application the file
// names first: the drop is refused exactly when the rules refuse it.
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include <sitewalker/core/AtomRecord.h>
#include <sitewalker/core/AtomTreeView.h>
#include <sitewalker/core/WebAtom.h>
#include <sitewalker/core/WebToolBar.h>

#include "FuzzKit.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

using fuzz::check;
using fuzz::take_text;

std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The file's lines as keys and rows.
struct Rules
{
    std::map<std::string, std::size_t> keys;
    std::vector<std::string> rows;
    std::vector<std::string> names; // each line's key as written

    explicit Rules(std::string_view file)
    {
        for (std::size_t end; (end = file.find("\r\n")) != std::string_view::npos;
             file.remove_prefix(end + 2)) {
            const std::string_view line = file.substr(0, end);
            const std::size_t blank = line.rfind(' ');
            const std::string key(blank == std::string_view::npos ? "" : line.substr(0, blank));
            keys[upper(key)] = rows.size();
            names.push_back(key);
            rows.emplace_back(blank == std::string_view::npos ? line : line.substr(blank + 1));
        }
    }

    bool allows(const std::string& source, const std::string& target) const
    {
        const auto s = keys.find(upper(source));
        const auto t = keys.find(upper(target));
        if (s == keys.end() || t == keys.end())
            return true;
        return s->second < rows[t->second].size() && rows[t->second][s->second] == '1';
    }
};

// The tree view: one action under every point.
class OneAtomView : public AtomTreeView
{
public:
    explicit OneAtomView(WebAtom* atom) : atom(atom) {}
    void Fill(WebToolBar&, bool) override {}
    const WebToolBar* ShownToolbar() const override { return nullptr; }
    std::int32_t AddResourceImage(int) override { return -1; }
    std::int32_t AddImageFile(const std::string&, long) override { return -1; }
    void UpdateItem(const WebAtom&, int) override {}
    WebAtom* HitTest(int, int) const override { return atom; }
    WebAtom* GetSelectedAtom() const override { return nullptr; }
    void SelectAtom(WebAtom*, int) override {}
    void SetDropHighlight(WebAtom* a) override { highlight = a; }
    WebAtom* GetDropHighlight() const override { return highlight; }
    void SetVisible(bool) override {}
    bool IsVisible() const override { return true; }
    void DragScrollStep() override {}

private:
    WebAtom* atom;
    WebAtom* highlight = nullptr;
};

const std::string& file_path()
{
    static const std::string path = fuzz::scratch_file("drop_rules_fuzz", ".rel");
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string dragged = take_text(input);
    const std::string& path = file_path();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(input.data(), static_cast<std::streamsize>(input.size()));
        check(static_cast<bool>(out), "the relation file could not be written");
    }

    WebToolBar toolbar;
    toolbar.LoadDropRules(path);
    ::unlink(path.c_str());
    const Rules rules(input);

    check(toolbar.IsDropAllowed("NO SUCH", "APPLICATION"), "unknown keys refuse a drop");
    const std::size_t count = std::min<std::size_t>(rules.names.size(), 12);
    for (std::size_t s = 0; s < count; ++s)
        for (std::size_t t = 0; t < count; ++t) {
            const std::string& source = rules.names[s];
            const std::string& target = rules.names[t];
            check(toolbar.IsDropAllowed(lower(source), upper(target)) ==
                      rules.allows(source, target),
                  "the rules answer otherwise than the file says");
        }

    // The dragged data over an action of the first application of the file.
    const std::string first = rules.names.empty() ? std::string("portal ORDERS") : rules.names[0];
    const std::size_t blank = first.find(' ');
    AtomRecord record;
    record.id = 1;
    record.name = "Orders";
    record.server = first.substr(0, blank);
    record.application = blank == std::string::npos ? std::string() : first.substr(blank + 1);
    record.type_path = "/Action/Orders";
    record.toolbar = &toolbar;
    WebAtom action;
    action.InitFromRecord(record);
    action.SetType(10);
    OneAtomView view(&action);
    toolbar.SetWindows(&view, nullptr);
    toolbar.DragEnter(dragged.c_str());
    std::uint32_t effect = 1;
    toolbar.DragOver(3, 4, effect);
    check(view.GetDropHighlight() == &action, "the action under the point is not highlighted");
    check(effect == 0 || effect == 1, "a drop effect that was not asked for");
    // Data of "http://<server>/<application>/..." of the same server, not markup.
    const std::string prefix = "http://" + record.server + "/";
    if (!record.server.empty() && record.server.size() <= 255 &&
        record.server.find_first_of(std::string_view("/\0", 2)) == std::string::npos &&
        dragged.size() > prefix.size() && upper(dragged.substr(0, prefix.size())) == upper(prefix) &&
        dragged.find('<') == std::string::npos) {
        const std::string rest = dragged.substr(prefix.size());
        const std::string application = rest.substr(0, rest.find('/'));
        if (!application.empty() && application.size() <= 50)
            check((effect == 1) == toolbar.IsDropAllowed(record.server + " " + application,
                                                         record.server + " " + record.application),
                  "the drop is taken otherwise than the rules say");
    }
    toolbar.DragLeave();
    toolbar.SetWindows(nullptr, nullptr);
    return 0;
}
