// Feeds arbitrary bytes, as an ERP menu file, to the menu reader (expat and the menu receiver)
// building folder and session objects below an ERP object, twice into the same object as a
// second expansion of it would. The objects built may nest no deeper than the reader's limit,
// and every object must lie below the expanded one; then the tree is deleted.
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include <model/bus/Vocabulary.h>
#include <document/ExpatFileReader.h>
#include <document/TaggedERPReceiver.h>
#include <document/erpObject.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const std::string& input_path()
{
    static const std::string path =
        "/tmp/erp_menu_reader_fuzzer_" + std::to_string(::getpid()) + ".xml";
    return path;
}

void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// The depth of the tree below root, walked without recursion.
int depth_below(const sElement* root)
{
    int deepest = 0;
    std::vector<std::pair<const sElement*, int>> open{{root, 0}};
    while (!open.empty()) {
        const auto [element, depth] = open.back();
        open.pop_back();
        if (depth > deepest)
            deepest = depth;
        for (int i = 0; i < element->get_n_members(); ++i) {
            const sElement* child = element->get_member(i);
            if (child->get_parent() != element)
                fail("a child does not name its parent");
            open.emplace_back(child, depth + 1);
        }
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(input_path(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    sElement meta(types::erp_root);
    (void)meta.insert(new sElement(types::erp_folder));
    (void)meta.insert(new sElement(types::erp_session));
    {
        erpObject root;
        root.set_type(types::erp_root);
        (void)root.set_value(keys::id, sValue("M"));
        root.set_post_fallback(&meta);
        for (int pass = 0; pass < 2; ++pass) {
            TaggedERPReceiver receiver;
            receiver.set_root(&root);
            ExpatFileReader reader(&receiver);
            if (reader.read(input_path().c_str()) != 1)
                fail("the menu file did not open");
        }
        // The file's root element stands for root itself: its children start one level lower.
        if (depth_below(&root) > TaggedDataReader::max_depth - 1)
            fail("objects nest deeper than the reader's limit");
    }
    return 0;
}
