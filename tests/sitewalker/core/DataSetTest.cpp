// The data-set texts of data blocks: the length-prefixed forms the portal sends and the tagged
// and headed texts the linking server takes.
#include <sitewalker/core/DataSet.h>

#include <support/ActionBlockKit.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads length-prefixed items into a table record or a value list and checks the text each one
// produces for the server. ReadFrom returns the number of characters it used, so a caller can go
// on behind the record, or a negative number when the form is broken. An item is one digit giving
// the number of length digits, then the length, then the characters. Writing is a separate step,
// and for value lists it can fail although the reading succeeded.
TEST(DataSetTest, TableRecordBecomesTheTaggedText)
{
    const struct
    {
        std::string form;
        std::string tagged;
    } cases[] = {
        {blocks::table_record(),
         "<TABLE>ORDERS</TABLE><KEY><FIELD>ORDNO</FIELD><FIELD>POS</FIELD></KEY>"
         "<NUM_REC>12</NUM_REC>"},
        {blocks::items({"T", "0", "5"}), "<TABLE>T</TABLE><KEY></KEY><NUM_REC>5</NUM_REC>"},
        // No record count, no table: both read as absent.
        {blocks::items({"", "1", "F"}),
         "<TABLE></TABLE><KEY><FIELD>F</FIELD></KEY><NUM_REC>0</NUM_REC>"},
        {blocks::items({"T", "x1", "-7"}), "<TABLE>T</TABLE><KEY></KEY><NUM_REC>-7</NUM_REC>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        TableRecord record;
        EXPECT_EQ(record.ReadFrom(c.form), static_cast<long>(c.form.size()));
        EXPECT_EQ(record.ToTaggedText(), c.tagged);
    }
}

TEST(DataSetTest, ValueListBecomesTheHeadedText)
{
    // "11213abc10" splits into "112", the count 2, then "13abc", the value "abc", and "10", an
    // item of length zero. Each value is written behind its length in four hexadecimal digits and
    // followed by a blank, so 17 characters are headed 0011, and 65535, the most that four digits
    // can say, FFFF.
    const struct
    {
        std::string form;
        std::string headed;
    } cases[] = {
        {"11213abc10", "0003abc 0000 "},
        {blocks::items({"1", std::string(17, 'v')}), "0011" + std::string(17, 'v') + " "},
        {blocks::items({"1", std::string(0xFFFF, 'w')}), "FFFF" + std::string(0xFFFF, 'w') + " "},
        {blocks::items({"0"}), ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form.substr(0, 20));
        ValueList values;
        EXPECT_EQ(values.ReadFrom(c.form), static_cast<long>(c.form.size()));
        const auto headed = values.ToHeadedText();
        ASSERT_TRUE(headed.has_value());
        EXPECT_EQ(*headed, c.headed);
    }
}

TEST(DataSetTest, ValueTooLongForItsHeaderGivesNoText)
{
    // 65537 characters would be headed 0001, and the server would read one character.
    for (std::size_t length : {std::size_t(0x10000), std::size_t(0x10001)}) {
        // The first value would fit, but one that does not makes the whole text unavailable, so no
        // shortened list can be sent by mistake.
        ValueList values;
        const std::string form = blocks::items({"2", "ok", std::string(length, 'x')});
        ASSERT_EQ(values.ReadFrom(form), static_cast<long>(form.size()));
        EXPECT_FALSE(values.ToHeadedText().has_value()) << length;
    }
}

TEST(DataSetTest, ReadingTakesExactlyTheRecord)
{
    // A further item follows the record and must be left alone: the returned count is the record's
    // own size, not that of the whole text.
    const std::string rest = blocks::items({"next"});
    TableRecord record;
    EXPECT_EQ(record.ReadFrom(blocks::table_record() + rest),
              static_cast<long>(blocks::table_record().size()));
    ValueList values;
    EXPECT_EQ(values.ReadFrom(blocks::value_list() + rest),
              static_cast<long>(blocks::value_list().size()));
    ASSERT_EQ(values.values.size(), 2u);
    EXPECT_EQ(values.values[0], "abc");
    // An item of length zero is kept as an absent value, not as an empty string, and still counts
    // as one of the two.
    EXPECT_FALSE(values.values[1].has_value());
}

TEST(DataSetTest, BrokenFormsAndCountsBeyondTheItemsFail)
{
    const std::string tables[] = {
        blocks::items({"T", "-5"}),            // negative count
        blocks::items({"T", "99999999", "F"}), // more fields than items, and beyond 16 bits
        blocks::items({"T", "3", "A", "B"}),   // the text ends before the third field
        "6ORDERS",                             // the table's characters run past the text
        blocks::items({"T"}) + "9999999999",   // a length no text holds
    };
    for (const std::string& form : tables) {
        SCOPED_TRACE(form);
        TableRecord record;
        EXPECT_LT(record.ReadFrom(form), 0);
        // Fields read before the error are thrown away. In the third form "A" and "B" are there
        // and only the third field is missing, yet no key field may remain.
        EXPECT_TRUE(record.key_fields.empty());
        EXPECT_EQ(record.field_count, 0);
    }
    const std::string lists[] = {
        blocks::items({"-5", "a"}),
        blocks::items({"99999999", "a", "b"}),
        "1213abc",
        blocks::items({"1"}) + "15ab",
    };
    for (const std::string& form : lists) {
        SCOPED_TRACE(form);
        ValueList values;
        EXPECT_LT(values.ReadFrom(form), 0);
        EXPECT_TRUE(values.values.empty());
    }
}

TEST(DataSetTest, NumbersReadAsTheirLeadingDecimal)
{
    // Reading skips a leading blank, accepts a sign and stops at the first character that is no
    // digit; without a digit the result is 0. Numbers beyond 32 bits stop at the nearest limit
    // instead of wrapping round.
    const struct
    {
        const char* text;
        std::int64_t value;
    } cases[] = {{"12", 12},
                 {"-3x", -3},
                 {" +4", 4},
                 {"x9", 0},
                 {"", 0},
                 {"99999999999", 2147483647},
                 {"-99999999999", -2147483648LL}};
    for (const auto& c : cases)
        EXPECT_EQ(LeadingDecimal(c.text), c.value) << c.text;
}

} // namespace
