/*
 * Checks that a DataToken takes a line's text as it stands, entities and blanks included, up to
 * the next '<', and that it keeps its own copy of text it is given.
 */
#include <kesto/DataToken.h>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

namespace {

TEST(DataTokenTest, ParseTakesTheTextUpToTheNextTag)
{
    const struct
    {
        const char* line;
        const char* data;
    } cases[] = {
        {"abc<atr>", "abc"},
        {"   leading blanks stay", "   leading blanks stay"},
        {"a &amp; b</atr> more", "a &amp; b"},
        {"<at once", ""},
        {"", ""},
        {"%not a comment here", "%not a comment here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        DataToken text;
        const char* end = text.parse(c.line);
        EXPECT_STREQ(text.get_data(), c.data);
        EXPECT_EQ(text.get_size(), int(std::strlen(c.data)));
        // The result points into the line, where reading can go on: for "abc<atr>" it is line + 3,
        // at the '<'.
        EXPECT_EQ(end, c.line + std::strlen(c.data));
        std::ostringstream out;
        text.write(out);
        EXPECT_EQ(out.str(), c.data);
    }
}

TEST(DataTokenTest, SetDataCopiesTheText)
{
    DataToken token;
    EXPECT_STREQ(token.get_data(), "");
    std::string text = "value";
    token.set_data(text.c_str());
    // Overwrites the source string; a token that had kept only the pointer would no longer read
    // "value".
    text.assign("XXXXX");
    EXPECT_STREQ(token.get_data(), "value");
    DataToken copy(token);
    token.set_data("other");
    EXPECT_STREQ(copy.get_data(), "value");
    EXPECT_EQ(copy.get_refcount(), 0);
}

} // namespace
