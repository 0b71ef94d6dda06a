/*
 * Makes atoms from toolbar records: the second segment of the type path gives a code, the code
 * picks the class, and the new atom fills itself from the record. An unknown word or a refused
 * record gives no atom. A plain action may then be swapped for an integrate copy.
 */
#include "WebAtomFactory.h"

#include "WebAtomClasses.h"


#include <platform/AsciiText.h>

#include <memory>
#include <string>

namespace {

struct TypeWord
{
    const char* word;
    std::int32_t code;
};

// In the order the portal's words are tested; the first equal word holds.
constexpr TypeWord type_words[] = {
    {"Action", 10},
    {"Folder", 15},
    {"Trash", 15},
    {"System_Filter_Folder", 15},
    {"TopFolder", 16},
    {"Data", 20},
    {"OLAPView", 80},
    {"OLAPData", 81},
    {"ExternalAction[Tevo]", 100},
    {"ExternalData[Tevo]", 101},
    {"QI", 24},
    {"Query", 25},
    {"KVT", 30},
    {"Report", 35},
    {"IntegrateAction", 40},
    {"IntegrateData", 45},
    {"Filter", 20},
    {"AtomX", 50},
    {"FolderX", 55},
};

constexpr std::size_t word_width = 64;

} // namespace

std::int32_t WebAtomFactory::TypeCodeFromPath(std::string_view type_path)
{
    // For "portal/query/12" the word is "query", code 25. Without a second slash the word runs to
    // the end; an empty word matches nothing and gives -1.
    const std::size_t slash = type_path.find('/');
    if (slash == std::string_view::npos)
        return 0;
    std::string_view word = type_path.substr(slash + 1);
    word = word.substr(0, word.find('/'));
    if (word.size() >= word_width)
        return -1;
    const std::string text(word);
    for (const auto& entry : type_words)
        if (ascii_equal_ignoring_case(text, entry.word))
            return entry.code;
    return -1;
}

WebAtom* WebAtomFactory::CreateAtom(std::int32_t code)
{
    WebAtom* atom = nullptr;
    switch (code) {
    case 15:
        atom = new WebFolder;
        break;
    case 16:
        atom = new WebTopFolder;
        break;
    case 24:
    case 25:
        atom = new WebAtomQI;
        break;
    case 40:
    case 45:
        atom = new WebAtomExternal;
        break;
    case 50:
        atom = new WebAtomX;
        break;
    case 55:
        atom = new WebFolderX;
        break;
    case 80:
    case 81:
        atom = new WebAtomOLAP;
        break;
    case 100:
    case 101:
        atom = new WebAtomTevoOstra;
        break;
    default:
        atom = new WebAtom;
        break;
    }
    // Several classes serve two codes, and their rules ask for the code: a WebAtomQI can be
    // renamed as 25 but not as 24.
    atom->SetType(code);
    return atom;
}

WebAtom* WebAtomFactory::CreateFromRecord(const AtomRecord& record)
{
    const std::int32_t code = TypeCodeFromPath(record.type_path);
    // Only -1 stops here; code 0, a path without a slash, goes on as a plain atom.
    if (code == -1)
        return nullptr;
    std::unique_ptr<WebAtom> atom(CreateAtom(code));
    if (!atom->InitFromRecord(record))
        return nullptr;
    // The flag is tested after InitFromRecord, on the filled atom. When the copy is handed out,
    // the plain action is deleted on return.
    if (record.active_mode == 1 && code == 10 && atom->HasFlags(WebAtom::IntegratedMode)) {
        std::unique_ptr<WebAtom> copy(CreateAtom(40));
        if (copy->CopyFrom(*atom))
            return copy.release();
    }
    return atom.release();
}
