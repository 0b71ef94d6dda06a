// The component toolbar's parameter items: exact tags, separators, and counts that never reach
// past the text (the caller moves on by them).
#include <sitewalker/core/XParamParser.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Pair
{
    std::string name;
    std::string value;
    int count;
    bool operator==(const Pair&) const = default;
};

// Every pair the toolbar list's loop reads from `text`, and where the loop ended.
std::vector<Pair> read_all(const char* text, std::size_t* end = nullptr)
{
    std::vector<Pair> pairs;
    std::size_t at = 0;
    for (;;) {
        std::optional<std::string> name;
        std::optional<std::string> value;
        const int count = XParamParser::Parse(text + at, name, value);
        if (count < 0) {
            EXPECT_FALSE(name);
            EXPECT_FALSE(value);
            break;
        }
        EXPECT_GT(count, 0);
        EXPECT_LE(static_cast<std::size_t>(count), std::strlen(text + at));
        pairs.push_back({*name, *value, count});
        at += static_cast<std::size_t>(count);
    }
    if (end)
        *end = at;
    return pairs;
}

} // namespace

TEST(XParamParserTest, ReadsItemsOneAfterTheOther)
{
    const struct
    {
        const char* text;
        std::vector<Pair> want;
    } cases[] = {
        {"<param name='A' value='1'><param name='B' value='2'>", {{"A", "1", 26}, {"B", "2", 26}}},
        {"\r\n\t <param name='A'\n\t value='1'>", {{"A", "1", 32}}},
        {"\x01\x1f<param name='A'value='1'>", {{"A", "1", 27}}},
        {"<param name='' value=''>", {{"", "", 24}}},
        {"<param name='a b' value='x=\"y\"'>", {{"a b", "x=\"y\"", 32}}},
        {"<PARAM name='A' value='1'>", {}},
        {"<param NAME='A' value='1'>", {}},
        {"<param name='A' VALUE='1'>", {}},
        {"<param name = 'A' value='1'>", {}},
        {"<param name='A' value ='1'>", {}},
        {"<param name='A'>", {}},
        {"<param name='A", {}},
        {"<param name='A' value='1", {}},
        {"no items", {}},
        {"", {}},
        // The slash after the blank ends the reading: what follows it is not read.
        {"<param name='A' value='1' /><param name='B' value='2'>", {{"A", "1", 26}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_all(c.text), c.want);
    }
}

TEST(XParamParserTest, CountStopsAtTheEndOfTheText)
{
    // The value's closing quote is the last character: nothing is behind it to consume.
    const char text[] = "<param name='A' value='1'";
    std::size_t end = 0;
    EXPECT_EQ(read_all(text, &end), (std::vector<Pair>{{"A", "1", 25}}));
    EXPECT_EQ(end, std::strlen(text));
}

TEST(XParamParserTest, NoTextLeavesTheOutputsAlone)
{
    std::optional<std::string> name = "n";
    std::optional<std::string> value = "v";
    EXPECT_EQ(XParamParser::Parse(nullptr, name, value), -1);
    EXPECT_EQ(name, "n");
    EXPECT_EQ(value, "v");
    EXPECT_EQ(XParamParser::Parse("junk", name, value), -1);
    EXPECT_FALSE(name);
    EXPECT_FALSE(value);
}
