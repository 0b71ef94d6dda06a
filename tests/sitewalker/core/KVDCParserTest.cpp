// The toolbar definition parser: the header, the three kinds of body lines and their fields, and
// a result that is the same however the download cut the file into chunks.
#include <sitewalker/core/KVDCParser.h>
#include <sitewalker/core/ToolbarCreationRecord.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the parser over definition texts and compares what comes out as plain strings. A text is
// cut into pieces, Parse takes them in order, ContinueParse goes on behind an end line and
// FinishParse reads what is left. The records gathered on the way become lines of a transcript,
// and the header fields are added once the stream has ended. Equal transcripts then mean that a
// different cut made no difference. The test of flags and pending text calls the parser by hand,
// because a transcript shows neither.
std::string fixture(const char* name)
{
    // Binary mode hands over the CR and LF bytes as stored, which matters because line ends are
    // part of what is parsed. A file that cannot be opened gives an empty string here, not an
    // error.
    std::ifstream in(std::string(SITEWALKER_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Joins the fields with bars in the order an item line carries them, so that empty fields still
// show: id 1 with the name A_B gives 1|A_B|||||0|.
std::string describe(const AtomRecord& r)
{
    return std::to_string(r.id) + "|" + r.name + "|" + r.server + "|" + r.type_path + "|" +
           r.image_url + "|" + r.application + "|" + std::to_string(r.child_count) + "|" +
           r.parameters;
}

// What a toolbar list sees of one file: the header, then each record, and "end <name>" where a
// toolbar's definition ended.
struct Transcript
{
    std::string header;
    std::vector<std::string> lines;
    bool operator==(const Transcript&) const = default;
    // GoogleTest finds this by its name and argument type and uses it to print a transcript when a
    // comparison fails.
    friend void PrintTo(const Transcript& t, std::ostream* os)
    {
        *os << "header " << t.header;
        for (const auto& line : t.lines)
            *os << "\n  " << line;
    }
};

// The parser adds to the list it is given, so the records are cleared once described; otherwise
// the next call would list them a second time.
void take(KVDCParser::RecordList& records, Transcript& out)
{
    for (const auto& record : records)
        out.lines.push_back(describe(*record));
    records.clear();
}

// Feeds `text` in pieces cut at `cuts` (ascending offsets) as the download delivers them, goes on
// behind every end line and ends the stream.
Transcript run(const std::string& text, const std::vector<std::size_t>& cuts)
{
    KVDCParser parser;
    parser.Reset();
    Transcript out;
    KVDCParser::RecordList records;
    ToolbarCreationRecord info;
    auto after = [&](std::uint16_t flags) {
        // One piece can hold several end lines and parsing stops at each, so this loops until the
        // flag is gone. The records are taken first because they stand before the end line, and
        // info.name is read before ContinueParse, which can put the next toolbar's name there.
        while (flags & KVDCParser::EndLineMet) {
            take(records, out);
            out.lines.push_back("end " + info.name);
            flags = parser.ContinueParse(records, info);
        }
        take(records, out);
    };
    std::size_t from = 0;
    std::vector<std::size_t> ends = cuts;
    // The end of the text closes the last piece, so an empty list of cuts delivers the text in one
    // call.
    ends.push_back(text.size());
    for (const std::size_t to : ends) {
        after(parser.Parse(std::string_view(text).substr(from, to - from), static_cast<long>(from),
                           records, info, true));
        from = to;
    }
    // A last line without a line end comes out here. It can be an end line itself, so these flags
    // go through the same loop.
    after(parser.FinishParse(records, info));
    out.header = std::to_string(parser.version()) + "|" + parser.location() + "|" +
                 std::to_string(parser.view()) + "|" + std::to_string(parser.full()) + "|" +
                 parser.url();
    return out;
}

Transcript run_whole(const std::string& text)
{
    return run(text, {});
}

// It has no #FULL line, so full() reads 1, and it closes with the #URL line, so whatever a test
// puts behind it is body.
const char* const header = "#Version=1\r\n#Location=L\r\n#View=2\r\n#URL=srv:80\r\n";

} // namespace

TEST(KVDCParserTest, FixtureReadsWhole)
{
    // The entries with id 0 are top folders: their server is the header's #URL and their path is
    // /TopFolder/ followed by the name.
    const Transcript want{
        "42|Portal|1|1|portal.test:8080",
        {
            "0|Sales|portal.test:8080|/TopFolder/Sales|||0|",
            "10|Orders|portal.test:8080|p/Folder/orders|img/folder.bmp|erp|2|OPEN=NO",
            "11|Sales_Orders|portal.test:8080|p/Action/so|img/so.bmp|erp|0|"
            "MODES=STANDARD,INTEGRATED&DEFAULT_ICON=TRUE",
            "12|Quotes|portal.test:8080|p/Action/q|img/q.bmp|erp|0|A=1&PASS_PARAMS&B=2",
            "0|Reports|portal.test:8080|/TopFolder/Reports|||0|",
            "13|Revenue|portal.test:8080|p/Report/rev|img/r.bmp|bi|0|",
            "end Second",
            "20|Other|portal.test:8080|p/Action/o|img/o.bmp|erp|0|X=1 and blanks ",
        }};
    EXPECT_EQ(run_whole(fixture("toolbar.kvdc")), want);
}

TEST(KVDCParserTest, ChunkingChangesNothing)
{
    // The texts put the awkward places under the cut: a last line without a line end, end lines
    // followed by lone line feeds, and text in front of the header.
    const std::string files[] = {
        fixture("toolbar.kvdc"),
        std::string(header) + "1\ta\r\n@\t@T\r\n\n2\tb\r\n3\tc",
        // A line feed arriving alone belongs to the line end before it, whichever chunk brings
        // the next line.
        std::string(header) + "1\ta\r\n\n@Top\r\n\n\n2\tb\r\n@\t@T\r\n\n@U\r\n",
        "junk\r\n#Version=ff\r\n#Location=L\r\n#View=-3\r\n#FULL=0\r\n#URL=u\r\n1\tx\r\n",
    };
    for (const std::string& text : files) {
        SCOPED_TRACE(text);
        const Transcript whole = run_whole(text);
        // Tries every split into two non-empty pieces, so that cuts also fall between CR and LF
        // and inside numbers and names. The assertion stops at the first cut that differs, and the
        // trace names it.
        for (std::size_t cut = 1; cut < text.size(); ++cut) {
            SCOPED_TRACE(cut);
            ASSERT_EQ(run(text, {cut}), whole);
        }
        // Delivers the text one character at a time: n characters get n - 1 cuts, so an unfinished
        // line must survive many calls.
        std::vector<std::size_t> bytes;
        for (std::size_t at = 1; at < text.size(); ++at)
            bytes.push_back(at);
        EXPECT_EQ(run(text, bytes), whole);
    }
}

TEST(KVDCParserTest, HeaderFields)
{
    const struct
    {
        // #Version is read as hexadecimal, so 0x1F gives 31. A number stops at the first character
        // that does not fit, so #FULL=7x gives 7. A missing #FULL counts as 1, while a missing
        // #Location or #View leaves an empty text or 0. Blanks around a value are dropped, and a
        // location of 300 characters is cut to 255.
        std::string text;
        std::string want;
        std::vector<std::string> lines;
    } cases[] = {
        {header, "1|L|2|1|srv:80", {}},
        {"#Version=1\r\n#Location=L\r\n#View=2\r\n#FULL=0\r\n#URL=srv:80\r\n",
         "1|L|2|0|srv:80",
         {}},
        {"#Version=1\r\n#Location=L\r\n#View=2\r\n#FULL=7x\r\n#URL=srv:80\r\n",
         "1|L|2|7|srv:80",
         {}},
        {"#Version=1\r\n#FULL=0\r\n#URL=srv:80\r\n", "1||0|0|srv:80", {}},
        {"#Version=0x1F #Location= L  #View=-2 #URL=  srv\r\n", "31|L|-2|1|srv", {}},
        // The header ends with the #URL line: a #FULL behind it is a body line.
        {"#Version=1\r\n#Location=L\r\n#View=2\r\n#URL=u\r\n#FULL=0\r\n",
         "1|L|2|1|u",
         {"0|#FULL=0|||||0|"}},
        // Without #URL or #Version the file has no header and no lines.
        {"#Version=1\r\n#Location=L\r\n#View=2\r\n1\ta\r\n", "0||0|0|", {}},
        {"#URL=u\r\n1\ta\r\n", "0||0|0|", {}},
        {"#Version=1\r\n#Location=" + std::string(300, 'x') + "\r\n#View=2\r\n#URL=u\r\n",
         "1|" + std::string(255, 'x') + "|2|1|u",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Transcript got = run_whole(c.text);
        EXPECT_EQ(got.header, c.want);
        EXPECT_EQ(got.lines, c.lines);
    }
}

TEST(KVDCParserTest, ItemLineFields)
{
    const struct
    {
        // Runs of blanks and control characters separate fields, but the parameters keep their
        // inner and trailing blanks. A number drops what is glued to its digits, so 12a gives 12;
        // with no digits it gives 0 and leaves the text to the next field, so x becomes the name
        // and x5 the parameters. Numbers wrap: 4294967297 is 2^32 + 1 and gives id 1, 65537 is
        // 2^16 + 1 and gives 1 child. Long texts are cut, at 255 for the name, 64 for the
        // application and 2047 for the parameters.
        std::string line;
        std::string want;
    } cases[] = {
        {"1\tn\ts\tt\ti\ta\t3\tK=V&L=W", "1|n|s|t|i|a|3|K=V&L=W"},
        {"#FolderItem=1\tn\ts\tt\ti\ta\t3\tK=V", "1|n|s|t|i|a|3|K=V"},
        {" \t\x01"
         "1 \x02 n  s\tt\ti\ta\t3\t  K=V  with blanks ",
         "1|n|s|t|i|a|3|K=V  with blanks "},
        {"12a\tb\tc", "12|a|b|c|||0|"},
        {"5\tn\ts", "5|n|s||||0|"},
        {"", "0||||||0|"},
        {"x\ty", "0|x|y||||0|"},
        {"1\tn\ts\tt\ti\ta\tx5", "1|n|s|t|i|a|0|x5"},
        {"4294967297\tn", "1|n|||||0|"},
        {"1\tn\ts\tt\ti\ta\t65537", "1|n|s|t|i|a|1|"},
        {"1\tA_B", "1|A_B|||||0|"},
        {"1\t" + std::string(300, 'n') + "\ts\tt\ti\t" + std::string(70, 'a'),
         "1|" + std::string(255, 'n') + "|s|t|i|" + std::string(64, 'a') + "|0|"},
        {"1\tn\ts\tt\ti\ta\t0\t" + std::string(3000, 'p'),
         "1|n|s|t|i|a|0|" + std::string(2047, 'p')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const Transcript got = run_whole(header + c.line + "\r\n");
        EXPECT_EQ(got.lines, std::vector<std::string>{c.want});
    }
}

TEST(KVDCParserTest, FlagsAndPendingText)
{
    KVDCParser parser;
    KVDCParser::RecordList records;
    ToolbarCreationRecord info;

    // A line is complete at its CR, and the LF behind it stays to open the pending text. A top
    // folder makes a record but does not set ItemMade.
    EXPECT_EQ(parser.Parse(std::string(header) + "@Top\r\n1\ta", 0, records, info, true),
              KVDCParser::HeaderRead);
    ASSERT_EQ(records.size(), 1u) << "the top folder; the item waits for its line end";
    EXPECT_EQ(parser.pending(), "\n1\ta");

    // The b completes the waiting name to ab. Parsing stops at the end line, so item 2 stays
    // pending although its line is complete. The offset need not match the 56 characters delivered
    // so far.
    EXPECT_EQ(parser.Parse("b\r\n@\t@Next one\r\n2\tc\r\n", 99, records, info, true),
              KVDCParser::HeaderRead | KVDCParser::ItemMade | KVDCParser::EndLineMet);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(describe(*records[1]), "1|ab|||||0|");
    EXPECT_EQ(info.name, "Next one");
    EXPECT_EQ(parser.pending(), "\n2\tc\r\n");

    EXPECT_EQ(parser.ContinueParse(records, info), KVDCParser::HeaderRead | KVDCParser::ItemMade);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(describe(*records[2]), "2|c|||||0|");
    EXPECT_EQ(parser.pending(), "") << "a lone LF after the last line is dropped";

    // The last line of the stream needs no line end.
    EXPECT_EQ(parser.Parse("3\td", 120, records, info, true) & KVDCParser::EndLineMet, 0);
    EXPECT_EQ(records.size(), 3u);
    // Parse had to hold this line back because more of the name could still follow; ending the
    // stream settles it.
    parser.FinishParse(records, info);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(describe(*records[3]), "3|d|||||0|");
    EXPECT_EQ(parser.pending(), "");
    parser.FinishParse(records, info);
    EXPECT_EQ(records.size(), 4u) << "an ended stream gives nothing more";

    // A new file clears the item flag.
    EXPECT_EQ(parser.Parse(header, 0, records, info, true), KVDCParser::HeaderRead);
    // Reset drops the header's values along with the flags: the URL was srv:80 until here.
    parser.Reset();
    EXPECT_EQ(parser.flags(), 0);
    EXPECT_EQ(parser.url(), "");
}

TEST(KVDCParserTest, EndOfStreamReadsTheLastLineAndEndLine)
{
    const struct
    {
        // Line feeds behind the last line end make no record, be it one, two or three. An empty
        // line closed by a CR does: a body of just CR LF gives id 0 and empty fields.
        std::string body;
        std::vector<std::string> lines;
    } cases[] = {
        {"1\ta", {"1|a|||||0|"}},
        {"1\ta\r\n", {"1|a|||||0|"}},
        {"1\ta\r\n\n", {"1|a|||||0|"}},
        {"1\ta\r\n\n\n", {"1|a|||||0|"}},
        {"1\ta\r\n\nb", {"1|a|||||0|", "0|b|||||0|"}},
        {"1\ta\r\n2\tb", {"1|a|||||0|", "2|b|||||0|"}},
        {"@\t@Last", {"end Last"}},
        {"@\t@T\r\n2\tb", {"end T", "2|b|||||0|"}},
        {"@Top", {"0|Top|srv:80|/TopFolder/Top|||0|"}},
        {"\r\n", {"0||||||0|"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(run_whole(header + c.body).lines, c.lines);
    }
}
