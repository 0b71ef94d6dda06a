#include <kesto/TaggedElementReceiver.h>
#include <kesto/TranslationTable.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

TEST(TranslationTableTest, TheDefaultTableHoldsTheFiveEntitiesOfXml)
{
    const TranslationTable& table = TaggedElementReceiver::default_translations;
    EXPECT_EQ(table.getSize(), 5);
    const struct
    {
        const char* name;
        const char* replacement;
    } cases[] = {{"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(table.translate(c.name), nullptr);
        EXPECT_STREQ(table.translate(c.name), c.replacement);
    }
    EXPECT_EQ(table.translate("LT"), nullptr);
    EXPECT_EQ(table.translate("nbsp"), nullptr);
}

TEST(TranslationTableTest, TranslateReplacesKnownEntitiesAndLeavesEverythingElse)
{
    const struct
    {
        const char* in;
        const char* want;
    } cases[] = {
        {"&lt;b&gt;", "<b>"},
        {"&amp;lt;", "&lt;"}, // one pass
        {"&quot;x&apos;", "\"x'"},
        {"R&D; plan", "R&D; plan"}, // an unknown entity stays
        {"a &nbsp; b", "a &nbsp; b"},
        // As long as an entity's name and spelt as it is up to its last byte: no entity.
        {"&lx; &amq; &apoz; &quoo;", "&lx; &amq; &apoz; &quoo;"},
        {"R&D &lt; x", "R&D < x"}, // an "&" that starts no entity hides none further on
        {"a & b;c &gt;", "a & b;c >"},
        {"no semicolon &lt", "no semicolon &lt"},
        {"&;", "&;"},
        {"&&lt;", "&<"},
        {"tail &amp;", "tail &"},
        // Character references, whatever the table holds.
        {"a&#10;b&#13;", "a\nb\r"},
        {"&#37;x", "%x"},
        {"&#x41;&#X42;", "AB"},
        {"&#228;&#x20AC;&#x1F600;", "\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80"},
        {"&amp;#10;", "&#10;"},
        {"&#0;&#;&#x;&#12a;&#xD800;&#1114112;&#99999999999999999999;",
         "&#0;&#;&#x;&#12a;&#xD800;&#1114112;&#99999999999999999999;"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(translate(c.in, TaggedElementReceiver::default_translations), c.want);
    }
}

TEST(TranslationTableTest, TranslatingAViewReadsOnlyItsBytes)
{
    // Each view is the text's first `size` bytes: a ";" beyond them ends no entity.
    const struct
    {
        const char* text;
        std::size_t size;
        const char* want;
    } cases[] = {
        {"&lt;", 3, "&lt"},   {"a &amp;b", 6, "a &amp"}, {"&amp;&gt;", 8, "&&gt"},
        {"&#10;", 4, "&#10"}, {"x&quot;y", 8, "x\"y"},   {"R&D &lt; x;", 10, "R&D < x"},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out = "kept ";
        translate_into(out, std::string_view(c.text, c.size),
                       TaggedElementReceiver::default_translations);
        EXPECT_EQ(out, std::string("kept ") + c.want);
    }
}

// Replacements longer than their entities, one after another, among references, unknown names
// and what the text held before: each comes whole, and nothing of the text before is lost.
TEST(TranslationTableTest, ReplacementsLongerThanTheirEntitiesComeWhole)
{
    TranslationTable table;
    const std::string long_text(300, 'L');
    (void)table.add("co", "Company");
    (void)table.add("x", long_text.c_str());
    (void)table.add("lt", "<");
    (void)table.add("abcdefgh", "eight");
    (void)table.add("abcdefghi", "nine");
    const struct
    {
        const char* text;
        std::string want;
    } cases[] = {
        {"&co;", "Company"},
        {"&co;&co;&co;", "CompanyCompanyCompany"},
        {"a&x;b", "a" + long_text + "b"},
        {"&x;&x;", long_text + long_text},
        {"&co;&#10;&nope;&lt;&x;!", "Company\n&nope;<" + long_text + "!"},
        {"&co; &#x1F600; &co", "Company \xf0\x9f\x98\x80 &co"},
        // Names of eight bytes and one more, and their neighbours, near the text's end.
        {"&abcdefgh;", "eight"},
        {"&abcdefghi;", "nine"},
        {"&abcdefgx;&abcdefghx;&abcdefg;", "&abcdefgx;&abcdefghx;&abcdefg;"},
        {"&c;&cox;&o;", "&c;&cox;&o;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(translate(c.text, table), c.want);
        std::string out = "kept before the text ";
        translate_into(out, std::string_view(c.text), table);
        EXPECT_EQ(out, "kept before the text " + c.want);
    }
}

TEST(TranslationTableTest, NamesOfAnyLengthAreFound)
{
    TranslationTable table;
    const std::string names[] = {std::string(31, 'a'), std::string(32, 'b'), std::string(40, 'c')};
    for (const std::string& name : names)
        (void)table.add(name.c_str(), name.substr(0, 1).c_str());
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        const std::string text = "<&" + name + ";>";
        // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
        // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        EXPECT_EQ(translate(text.c_str(), table), "<" + name.substr(0, 1) + ">");
#pragma GCC diagnostic pop
        std::string out;
        translate_into(out, std::string_view(text), table);
        // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
        // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        EXPECT_EQ(out, "<" + name.substr(0, 1) + ">");
#pragma GCC diagnostic pop
        // One byte short of the name is another name.
        // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
        // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        const std::string shorter = "&" + name.substr(1) + ";";
#pragma GCC diagnostic pop
        EXPECT_EQ(translate(shorter.c_str(), table), shorter);
    }
}

TEST(TranslationTableTest, TablesOfFewAndOfManyEntriesFindWhatTheyHold)
{
    for (const int n : {1, 8, 9, 30}) {
        SCOPED_TRACE(n);
        TranslationTable table;
        // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
        // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        for (int i = 0; i < n; ++i)
            (void)table.add(("e" + std::to_string(i)).c_str(), ("r" + std::to_string(i)).c_str());
#pragma GCC diagnostic pop
        (void)table.add("e0", "again"); // kept: the first replacement stays
        (void)table.remove("e0");
        EXPECT_EQ(table.getSize(), n - 1);
        EXPECT_EQ(table.translate("e0"), nullptr);
        for (int i = 1; i < n; ++i) {
            // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
            // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
            const std::string name = "e" + std::to_string(i);
#pragma GCC diagnostic pop
            ASSERT_NE(table.translate(name.c_str()), nullptr) << name;
            // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
            // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
            EXPECT_EQ(std::string(table.translate(name.c_str())), "r" + std::to_string(i));
#pragma GCC diagnostic pop
            EXPECT_EQ(translate(("<&" + name + ";>").c_str(), table),
                      "<r" + std::to_string(i) + ">");
        }
        EXPECT_EQ(table.translate("e"), nullptr);
        EXPECT_EQ(table.translate(std::string_view("e1x", 2)), table.translate("e1"));
        // Emptied, it takes entries anew.
        table.empty();
        EXPECT_EQ(table.translate("e1"), nullptr);
        (void)table.add("e1", "new");
        EXPECT_STREQ(table.translate("e1"), "new");
        EXPECT_EQ(translate("&e1;&e2;", table), "new&e2;");
    }
}

TEST(TranslationTableTest, AddKeepsTheFirstReplacementAndRemoveDeletes)
{
    TranslationTable table;
    EXPECT_EQ(table.add("co", "Company"), 0);
    EXPECT_EQ(table.add("co", "Other"), 0);
    EXPECT_EQ(table.getSize(), 1);
    EXPECT_STREQ(table.translate("co"), "Company");
    EXPECT_EQ(translate("&co; &lt;", table), "Company &lt;");
    EXPECT_EQ(translate("&#65;", table), "A");
    EXPECT_EQ(table.remove("co"), 0);
    EXPECT_EQ(table.remove("co"), 0);
    EXPECT_EQ(table.getSize(), 0);
    EXPECT_EQ(translate("&co;", table), "&co;");
}

TEST(TranslationTableTest, TheDefaultTableWrittenAndReadBackAddsFiveThenNone)
{
    std::ostringstream out;
    TaggedElementReceiver::default_translations.write(out);
    TranslationTable table;
    std::istringstream first(out.str());
    EXPECT_EQ(table.read(first), 5);
    std::istringstream again(out.str());
    EXPECT_EQ(table.read(again), 0);
    // The entries that stand for markup come back, "lt" among them.
    for (const char* name : {"amp", "lt", "gt", "quot", "apos"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(table.translate(name), nullptr);
        EXPECT_STREQ(table.translate(name),
                     TaggedElementReceiver::default_translations.translate(name));
    }
}

TEST(TranslationTableTest, WritesTheTranslationsFileWithEscapes)
{
    TranslationTable table;
    (void)table.add("lt", "<");
    (void)table.add("co", "A & B");
    std::ostringstream out;
    table.write(out);
    EXPECT_EQ(out.str(), "<translations>\n"
                         "  <translation>\n"
                         "    <from>co</from>\n"
                         "    <to>A &amp; B</to>\n"
                         "  </translation>\n"
                         "  <translation>\n"
                         "    <from>lt</from>\n"
                         "    <to>&lt;</to>\n"
                         "  </translation>\n"
                         "</translations>\n");
}

// Names and replacements of any length and bytes come back as they were.
TEST(TranslationTableTest, EntriesRoundTripByteForByte)
{
    const std::string long_name(3000, 'n');
    const std::string long_text = std::string(20000, 'r') + "\n<&>";
    const struct
    {
        std::string name;
        std::string replacement;
    } cases[] = {
        {"pct", "%not a comment"},  {"blanks", "   "},  {"%", "  % "},
        {"lines", "a\r\nb\n\nc\n"}, {"empty", ""},      {"a b", "x;y"},
        {long_name, long_text},     {"quote", "\"'\\"}, {"umlaut", "\xc3\xa4"},
    };
    TranslationTable table;
    for (const auto& c : cases)
        (void)table.add(c.name.c_str(), c.replacement.c_str());
    std::ostringstream out;
    table.write(out);
    TranslationTable back;
    std::istringstream in(out.str());
    EXPECT_EQ(back.read(in), table.getSize());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 20));
        ASSERT_NE(back.translate(c.name.c_str()), nullptr);
        EXPECT_EQ(std::string(back.translate(c.name.c_str())), c.replacement);
    }
}

TEST(TranslationTableTest, ATranslationsFileReadOnlyInPartIsNotReportedAsRead)
{
    TranslationTable table;
    std::istringstream in("<translations>\n"
                          "  <translation><from>a</from><to>1</to></translation>\n"
                          "  <translation><from>b</from><to>2");
    EXPECT_EQ(table.read(in), -1);
    // What was read whole stays.
    EXPECT_STREQ(table.translate("a"), "1");
    EXPECT_EQ(table.translate("b"), nullptr);
}

TEST(TranslationTableTest, TagNamesOfTheFileIgnoreAsciiCaseOnly)
{
    const struct
    {
        const char* text;
        int want_read;
        const char* want_a; // null: no entry
    } cases[] = {
        {"<TRANSLATIONS><Translation><FROM>a</FROM><To>1</tO></Translation></TRANSLATIONS>", 1,
         "1"},
        {"<translations><translation><from>a</from><to>1</to></translation></translations>", 1,
         "1"},
        // Not ASCII: U+0130 is no capital i here, so this is no translation tag.
        {"<translations><translat\xc4\xb0on><from>a</from><to>1</to></translat\xc4\xb0on>"
         "</translations>",
         0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TranslationTable table;
        std::istringstream in(c.text);
        EXPECT_EQ(table.read(in), c.want_read);
        if (c.want_a) {
            ASSERT_NE(table.translate("a"), nullptr);
            EXPECT_STREQ(table.translate("a"), c.want_a);
        } else {
            EXPECT_EQ(table.translate("a"), nullptr);
        }
    }
}
