/*
 * Builds start tags, stop tags and runs of blanks, streams them into a string and compares the
 * exact characters. Pairs are streamed into a start tag first and appear when the tag itself is
 * written, in the order they were added.
 */
#include <kesto/SgmlTag.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

template <class T> std::string written(const T& item)
{
    std::ostringstream out;
    out << item;
    return out.str();
}

TEST(SgmlTagTest, StartTagWritesItsPairsQuotedInOrder)
{
    SgmlStartTag atr("atr");
    atr << SgmlKeyValuePair("name", "a b") << SgmlKeyValuePair("view", "2");
    EXPECT_EQ(written(atr), "<atr name=\"a b\" view=\"2\">");

    SgmlStartTag odd("x");
    // A pair with a null key is dropped whole, a null value leaves the bare key, and an empty
    // value still gets its quotes, as in e="".
    odd << SgmlKeyValuePair(nullptr, "left out") << SgmlKeyValuePair("flag", nullptr)
        << SgmlKeyValuePair("q", "say \"hi\"\n\\") << SgmlKeyValuePair("e", "");
    EXPECT_EQ(written(odd), "<x flag q=\"say \\\"hi\\\"\\n\\\\\" e=\"\">");
    EXPECT_EQ(written(SgmlStartTag("node")), "<node>");
}

TEST(SgmlTagTest, StartTagKeepsManyPairs)
{
    SgmlStartTag tag("t");
    std::string want = "<t";
    for (int i = 0; i < 40; ++i) {
        // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
        // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        std::string key = "k" + std::to_string(i);
#pragma GCC diagnostic pop
        tag << SgmlKeyValuePair(key.c_str(), std::to_string(i).c_str());
        want += " " + key + "=\"" + std::to_string(i) + "\"";
    }
    EXPECT_EQ(written(tag), want + ">");
}

TEST(SgmlTagTest, PairsOwnCopiesOfTheirTexts)
{
    SgmlStartTag tag("t");
    {
        std::string key = "key";
        std::string value = "value";
        tag << SgmlKeyValuePair(key.c_str(), value.c_str());
        // Had the pair or the tag kept the callers' pointers, these new texts, and then the end of
        // the strings' scope, would spoil the output below.
        key.assign("XXX");
        value.assign("YYYYY");
    }
    EXPECT_EQ(written(tag), "<t key=\"value\">");
}

TEST(SgmlTagTest, StopTagsAndSpaces)
{
    EXPECT_EQ(written(SgmlStopTag("atr")), "</atr>");
    EXPECT_EQ(written(SgmlStopTag(nullptr)), "</>");
    EXPECT_EQ(written(SgmlStartTag(nullptr)), "<>");
    EXPECT_EQ(written(spaces(4)) + "|", "    |");
    EXPECT_EQ(written(spaces(0)), "");
    EXPECT_EQ(written(spaces(-3)), "");
}

} // namespace
