/*
 * Parses string tables made of lines with an id, a tab and a text, from memory and from files. A
 * successful parse fills the table that find() and entries() read, while a failed one reports the
 * line and leaves the earlier contents alone. The last test compares the compiled-in table with
 * its source file.
 */
#include <model/text/cStringTable.h>

#include <gtest/gtest.h>

#include <string>

TEST(cStringTableTest, ReadsLinesWithEscapesBlanksAndComments)
{
    cStringTable table;
    // The byte order mark, the comment and the blank line give no entries, which leaves five. A
    // carriage return before the line end is dropped, but blanks around a text belong to it.
    ASSERT_TRUE(table.parse("\xEF\xBB\xBF# comment\n"
                            "\n"
                            "1\tHello\n"
                            "2\ta\\tb\\nc\\\\d\r\n"
                            "3\t\n"
                            "4\t  two blanks before, two after  \n"
                            "65535\tlast id, no line end"));
    const struct
    {
        unsigned id;
        const char* want; // null: no such string
    } cases[] = {
        {1, "Hello"},
        {2, "a\tb\nc\\d"},
        {3, ""},
        {4, "  two blanks before, two after  "},
        {65535, "last id, no line end"},
        {5, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Null means the id is absent; id 3 is present with an empty text, so the two have to be
        // told apart.
        const std::string* text = table.find(c.id);
        if (!c.want) {
            EXPECT_EQ(text, nullptr);
            continue;
        }
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(*text, c.want);
    }
    EXPECT_EQ(table.entries().size(), 5u);
}

TEST(cStringTableTest, MalformedLineFailsTheWholeTextAndNamesTheLine)
{
    const struct
    {
        const char* text;
        int line;
    } cases[] = {
        {"x\tno id", 1},
        {"1\tfine\n12", 2},                      // no tab
        {"1\tfine\n\n12 \tblank before tab", 3}, // the id is digits only
        {"65536\tid out of range", 1},
        {"99999999999\tfar out of range", 1},
        {"1\tfirst\n1\tsecond", 2},
        {"1\tunknown \\q escape", 1},
        {"1\tends in a backslash\\", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        cStringTable table;
        // Gives the table an entry before the bad parse, to show that "1\tfine" from a rejected
        // text isn't taken over in part.
        ASSERT_TRUE(table.parse("7\tkept"));
        int line = 0;
        EXPECT_FALSE(table.parse(c.text, &line));
        EXPECT_EQ(line, c.line);
        ASSERT_NE(table.find(7), nullptr);
        EXPECT_EQ(*table.find(7), "kept");
        EXPECT_EQ(table.entries().size(), 1u);
    }
}

TEST(cStringTableTest, MissingFileDoesNotLoad)
{
    cStringTable table;
    EXPECT_FALSE(table.load("/nonexistent/lindral/strings.txt"));
}

TEST(cStringTableTest, ProgramTableIsTheSourceFileCompiledIn)
{
    cStringTable source;
    int line = 0;
    ASSERT_TRUE(source.load(LINDRAL_STRINGS_FILE, &line)) << "malformed line " << line;
    EXPECT_EQ(cStringTable::program().entries(), source.entries());
}
