// The desktop's list of recent files: a used file becomes a bookmark of recently-used.xbel as the
// freedesktop desktop-bookmark format gives it, read back here with a namespace-aware reader;
// what other programs wrote stays, and a file that is no such list is not replaced.
#include <support/PlatformFixture.h>

#include <platform/Folders.h>
#include <platform/Shell.h>

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

const QString bookmark_ns =
    QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString mime_ns = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");

struct Application
{
    std::string exec;
    int count = 0;
    std::string modified;
};

struct Bookmark
{
    std::string added, modified, visited, mime_type;
    std::vector<std::string> groups;
    std::map<std::string, Application> applications; // by name
};

// href -> bookmark, as a reader of the format sees the file; `ok` false when it does not parse.
std::map<std::string, Bookmark> read_list(const std::string& file, bool& ok)
{
    QFile in(QString::fromStdString(file));
    std::map<std::string, Bookmark> list;
    ok = in.open(QIODevice::ReadOnly);
    if (!ok)
        return list;
    QXmlStreamReader xml(&in);
    Bookmark* current = nullptr;
    bool saw_xbel = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        const auto text = [&](const char* name) {
            return a.value(QLatin1String(name)).toString().toStdString();
        };
        if (xml.namespaceUri().isEmpty() && xml.name() == QLatin1String("xbel")) {
            saw_xbel = true;
        } else if (xml.namespaceUri().isEmpty() && xml.name() == QLatin1String("bookmark")) {
            current = &list[text("href")];
            current->added = text("added");
            current->modified = text("modified");
            current->visited = text("visited");
        } else if (current && xml.namespaceUri() == mime_ns &&
                   xml.name() == QLatin1String("mime-type")) {
            current->mime_type = text("type");
        } else if (current && xml.namespaceUri() == bookmark_ns &&
                   xml.name() == QLatin1String("group")) {
            current->groups.push_back(xml.readElementText().toStdString());
        } else if (current && xml.namespaceUri() == bookmark_ns &&
                   xml.name() == QLatin1String("application")) {
            current->applications[text("name")] = {text("exec"), std::stoi(text("count")),
                                                   text("modified")};
        }
    }
    ok = !xml.hasError() && saw_xbel;
    return list;
}

// As GLib writes the file: another program's bookmark with a group, shell-quoted exec and
// fractional times.
const char* const other_programs_list = R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0"
      xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info"
>
  <bookmark href="file:///home/u/notes.txt" added="2026-12-01T10:00:00.000000Z" modified="2026-12-01T10:00:00.000000Z" visited="2026-12-01T10:00:00.000000Z">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="text/plain"/>
        <bookmark:groups>
          <bookmark:group>gedit</bookmark:group>
        </bookmark:groups>
        <bookmark:applications>
          <bookmark:application name="gedit" exec="&apos;gedit %u&apos;" modified="2026-12-01T10:00:00.000000Z" count="3"/>
        </bookmark:applications>
      </metadata>
    </info>
  </bookmark>
</xbel>
)";

class RecentDocumentsTest : public PlatformFixture
{
protected:
    std::string list_file() const { return top + "/data/recently-used.xbel"; }
};

TEST_F(RecentDocumentsTest, AUsedFileJoinsTheListBesideOtherProgramsEntries)
{
    EXPECT_EQ(Folders::recent_documents_file(), list_file());
    write_file(list_file(), other_programs_list);
    const std::string document = top + "/Pläne 100%/Jahr 2027.lxd";
    // Percent-encoded bytes of the UTF-8 path; the rest of the URI as it is.
    std::string folder_uri = "file://" + top + "/Pl%C3%A4ne%20100%25";
    const std::string href = folder_uri + "/Jahr%202027.lxd";

    ASSERT_TRUE(ShellAddToRecentDocuments(document));
    bool ok = false;
    auto list = read_list(list_file(), ok);
    ASSERT_TRUE(ok) << read_file(list_file());
    ASSERT_EQ(list.size(), 2u) << read_file(list_file());
    ASSERT_EQ(list.count(href), 1u) << read_file(list_file());
    const Bookmark first = list[href];
    EXPECT_FALSE(first.added.empty());
    EXPECT_EQ(first.modified, first.added);
    EXPECT_EQ(first.visited, first.added);
    EXPECT_FALSE(first.mime_type.empty());
    const std::string name = QCoreApplication::applicationName().toStdString();
    ASSERT_EQ(first.applications.count(name), 1u);
    EXPECT_EQ(first.applications.at(name).count, 1);
    // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
    // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    EXPECT_EQ(first.applications.at(name).exec,
              "'" + QCoreApplication::applicationFilePath().toStdString() + " %u'");
#pragma GCC diagnostic pop
    // The other program's bookmark, whole.
    const Bookmark& notes = list["file:///home/u/notes.txt"];
    EXPECT_EQ(notes.added, "2026-12-01T10:00:00.000000Z");
    EXPECT_EQ(notes.mime_type, "text/plain");
    EXPECT_EQ(notes.groups, std::vector<std::string>{"gedit"});
    ASSERT_EQ(notes.applications.count("gedit"), 1u);
    EXPECT_EQ(notes.applications.at("gedit").exec, "'gedit %u'");
    EXPECT_EQ(notes.applications.at("gedit").count, 3);

    // Used again: one bookmark still, counted twice, first added when it was.
    ASSERT_TRUE(ShellAddToRecentDocuments(document));
    list = read_list(list_file(), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list[href].added, first.added);
    EXPECT_EQ(list[href].applications.at(name).count, 2);
    EXPECT_EQ(list["file:///home/u/notes.txt"].applications.at("gedit").count, 3);
}

TEST_F(RecentDocumentsTest, AListIsStartedWhereThereIsNone)
{
    std::filesystem::remove_all(top + "/data");
    ASSERT_TRUE(ShellAddToRecentDocuments("/srv/a.lxd"));
    bool ok = false;
    const auto list = read_list(list_file(), ok);
    ASSERT_TRUE(ok) << read_file(list_file());
    ASSERT_EQ(list.count("file:///srv/a.lxd"), 1u);
    EXPECT_EQ(list.at("file:///srv/a.lxd").applications.size(), 1u);
    EXPECT_FALSE(ShellAddToRecentDocuments(""));
    EXPECT_FALSE(ShellAddToRecentDocuments("relative.lxd"));
}

// Records asked for to be made soon are all made, beside records made at once, none lost to
// another's read and replace; the wait returns once they are in the file.
TEST_F(RecentDocumentsTest, RecordsMadeSoonAreAllMadeBesideOnesMadeAtOnce)
{
    write_file(list_file(), other_programs_list);
    for (int i = 0; i < 6; ++i) {
        ShellAddToRecentDocumentsSoon("/srv/soon" + std::to_string(i) + ".lxd");
        ASSERT_TRUE(ShellAddToRecentDocuments("/srv/now" + std::to_string(i) + ".lxd"));
    }
    ShellAddToRecentDocumentsSoon("/srv/soon0.lxd");
    ShellFinishRecentDocuments();
    bool ok = false;
    const auto list = read_list(list_file(), ok);
    ASSERT_TRUE(ok) << read_file(list_file());
    EXPECT_EQ(list.size(), 13u) << read_file(list_file());
    const std::string name = QCoreApplication::applicationName().toStdString();
    for (int i = 0; i < 6; ++i) {
        const std::string soon = "file:///srv/soon" + std::to_string(i) + ".lxd";
        ASSERT_EQ(list.count(soon), 1u) << soon;
        EXPECT_EQ(list.at(soon).applications.at(name).count, i == 0 ? 2 : 1) << soon;
        EXPECT_EQ(list.count("file:///srv/now" + std::to_string(i) + ".lxd"), 1u) << i;
    }
    EXPECT_EQ(list.count("file:///home/u/notes.txt"), 1u);
}

TEST_F(RecentDocumentsTest, AFileThatIsNoListIsLeftAsItIs)
{
    const char* const broken[] = {
        "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n  <bookmark href=\"file:///a\">\n",
        "<?xml version=\"1.0\"?>\n<html><body>not a list</body></html>\n",
        // A name no reader takes, which the list would be written back with.
        "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\" xmlns:m\x1bime=\"urn:x\">\n</xbel>\n",
        "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n  <book\x7fmark href=\"file:///a\"/>\n</xbel>\n",
    };
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        write_file(list_file(), text);
        EXPECT_FALSE(ShellAddToRecentDocuments("/srv/a.lxd"));
        EXPECT_EQ(read_file(list_file()), text);
    }
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// The other programs' lines stay where they were, and the new bookmark is laid out as GLib lays
// out its own: one element a line, two blanks a level.
TEST_F(RecentDocumentsTest, TheListKeepsItsLayoutAndANewBookmarkIsLaidOutAsGlibLaysItOut)
{
    write_file(list_file(), other_programs_list);
    ASSERT_TRUE(ShellAddToRecentDocuments("/srv/a.lxd"));
    const std::vector<std::string> before = lines_of(other_programs_list);
    const std::vector<std::string> after = lines_of(read_file(list_file()));
    // From the first bookmark on (the root's start tag may take fewer lines).
    const auto first_bookmark = [](const std::vector<std::string>& lines) {
        std::size_t i = 0;
        while (i < lines.size() && lines[i].rfind("  <bookmark ", 0) != 0)
            ++i;
        return i;
    };
    const std::size_t b0 = first_bookmark(before), a0 = first_bookmark(after);
    ASSERT_LT(b0, before.size());
    ASSERT_EQ(after.size() - a0, before.size() - b0 + 10) << read_file(list_file());
    // The other program's bookmark, line for line (apostrophes the writer spells its own way).
    for (std::size_t i = 0; b0 + i + 1 < before.size(); ++i) {
        const std::string& old = before[b0 + i];
        SCOPED_TRACE(old);
        if (old.find("&apos;") == std::string::npos) {
            EXPECT_EQ(after[a0 + i], old);
        } else {
            EXPECT_EQ(after[a0 + i].substr(0, old.find_first_not_of(' ') + 1),
                      old.substr(0, old.find_first_not_of(' ') + 1));
        }
    }
    const char* const added[] = {
        "  <bookmark href=\"file:///srv/a.lxd\"",
        "    <info>",
        "      <metadata owner=\"http://freedesktop.org\">",
        "        <mime:mime-type type=",
        "        <bookmark:applications>",
        "          <bookmark:application name=",
        "        </bookmark:applications>",
        "      </metadata>",
        "    </info>",
        "  </bookmark>",
    };
    const std::size_t first = a0 + before.size() - 1 - b0;
    for (std::size_t i = 0; i < std::size(added); ++i) {
        SCOPED_TRACE(added[i]);
        EXPECT_EQ(after[first + i].rfind(added[i], 0), 0u) << after[first + i];
    }
    EXPECT_EQ(after.back(), "</xbel>");
}

// Elements another program nests deep come back as they went in: the file grows by the new
// record alone. Deeper than any desktop writes, or larger, the list is left as it is.
TEST_F(RecentDocumentsTest, ADeepOrLargeListIsNeitherBlownUpNorRead)
{
    const auto deep = [](int depth) {
        std::string parts;
        for (int i = 0; i < depth; ++i)
            parts += "<x:part xmlns:x=\"urn:other\">";
        parts += "leaf";
        for (int i = 0; i < depth; ++i)
            parts += "</x:part>";
        return parts;
    };
    const auto nested = [&](int depth) {
        std::string list = other_programs_list;
        list.insert(list.find("      </metadata>"), "        " + deep(depth) + "\n");
        return list;
    };
    const std::string within = nested(200);
    write_file(list_file(), within);
    ASSERT_TRUE(ShellAddToRecentDocuments("/srv/a.lxd"));
    const std::string written = read_file(list_file());
    EXPECT_LT(written.size(), within.size() + 1000);
    EXPECT_NE(written.find("        " + deep(200) + "\n"), std::string::npos);

    const std::string too_deep = nested(20000);
    write_file(list_file(), too_deep);
    EXPECT_FALSE(ShellAddToRecentDocuments("/srv/a.lxd"));
    EXPECT_EQ(read_file(list_file()), too_deep);

    std::string large = other_programs_list;
    large.insert(large.find("</xbel>"), "<!--" + std::string(33 << 20, ' ') + "-->\n");
    write_file(list_file(), large);
    EXPECT_FALSE(ShellAddToRecentDocuments("/srv/a.lxd"));
    EXPECT_EQ(read_file(list_file()).size(), large.size());
}

} // namespace
