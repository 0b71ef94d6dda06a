// Feeds arbitrary bytes to the desktop's list of recent files as the list another program left,
// then records a use of one document in it, as the program does after a save.
//
// A list that is recorded into reads back as an xbel list holding the document's bookmark, and
// grows by no more than the new record and the layout around it; a list that is not recorded
// into is left as it was, byte for byte (an empty one is started over).
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include <platform/Folders.h>
#include <platform/Shell.h>

#include "FuzzKit.h"

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using fuzz::check;

std::string read_whole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// True when `text` is an xbel document that holds a bookmark of `href`. Names are read as
// written: a list whose prefixes another program left undeclared stays so.
bool holds_bookmark(const std::string& text, const QString& href)
{
    QXmlStreamReader xml(QByteArray::fromStdString(text));
    xml.setNamespaceProcessing(false);
    bool found = false;
    bool root = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (!root) {
            root = true;
            if (xml.name() != QLatin1String("xbel"))
                return false;
        } else if (xml.name() == QLatin1String("bookmark") &&
                   xml.attributes().value(QLatin1String("href")) == href) {
            found = true;
        }
    }
    return !xml.hasError() && found;
}

std::string list_path;

void set_up()
{
    static int argc = 1;
    static char name[] = "recent_documents_fuzzer";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    const std::string top = fuzz::scratch_folder("recent_documents_fuzzer");
    ::setenv("XDG_DATA_HOME", top.c_str(), 1);
    ::setenv("HOME", top.c_str(), 1);
    list_path = Folders::recent_documents_file();
    check(list_path == top + "/recently-used.xbel", "the list lies in the data folder");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = (set_up(), true);
    static_cast<void>(ready);
    const std::string before(reinterpret_cast<const char*>(data), size);
    std::ofstream(list_path, std::ios::binary | std::ios::trunc) << before;

    const std::string document = "/srv/fuzz/notes.lxd";
    const bool recorded = ShellAddToRecentDocuments(document);
    const std::string after = read_whole(list_path);
    if (recorded) {
        check(holds_bookmark(after, QStringLiteral("file:///srv/fuzz/notes.lxd")),
              "a recorded list holds the document's bookmark");
        // The list keeps its own layout: it never grows by more than the record itself (a few
        // hundred bytes, its program's path among them) and what the writer spells its own way.
        check(after.size() <= 2 * before.size() + 4096, "the list grew beyond the new record");
    } else {
        check(after == before, "a list not recorded into is left as it was");
    }
    return 0;
}
