/*
 * Checks the parsing of a call text into a name and arguments, and the building of a reply from
 * it. The reply is made from the parsed call by putting outputs over arguments, which is why
 * parsing keeps the original text too.
 */
#include "CallText.h"

#include <gtest/gtest.h>

namespace {

TEST(CallTextTest, ParsesNamesAndArgumentsAsTheProgramWritesThem)
{
    const struct
    {
        const char* text;
        const char* name;
        // The quoted flag keeps "12" as text apart from 12 as number; a doubled quote inside a
        // value comes out as one.
        std::vector<std::pair<std::string, bool>> arguments; // value, quoted
    } cases[] = {
        {"getCompany()", "getCompany", {}},
        {R"(getCompanyDesc(12, "   "))", "getCompanyDesc", {{"12", false}, {"   ", true}}},
        {R"(tdnp.start.session("S1",-2,"a b"))",
         "tdnp.start.session",
         {{"S1", true}, {"-2", false}, {"a b", true}}},
        {R"(getResource$("lindral_trees"))", "getResource$", {{"lindral_trees", true}}},
        {R"(f("a ""b"""))", "f", {{"a \"b\"", true}}},
        {R"(f(""))", "f", {{"", true}}},
        {R"( f ( "x" , 3 ) )", "f", {{"x", true}, {"3", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CallText call;
        ASSERT_TRUE(CallText::parse(c.text, call));
        EXPECT_EQ(call.name, c.name);
        EXPECT_EQ(call.text, c.text);
        ASSERT_EQ(call.arguments.size(), c.arguments.size());
        for (std::size_t i = 0; i < c.arguments.size(); ++i) {
            EXPECT_EQ(call.arguments[i].value, c.arguments[i].first);
            EXPECT_EQ(call.arguments[i].quoted, c.arguments[i].second);
        }
    }
}

TEST(CallTextTest, RefusesTextsThatAreNoWellFormedCall)
{
    // The delimiter x in one raw string is needed because that text itself contains a parenthesis
    // followed by a quote.
    const char* const cases[] = {
        "getCompany",    "()",    "f(",    R"(f("abc))",    R"(f("a"b))",
        "f(1,)",         "f(,1)", "f(1)x", R"x(f("a")"))x", "my func()",
        R"(f("a" "b"))", "",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        CallText call;
        EXPECT_FALSE(CallText::parse(text, call));
    }
}

TEST(CallTextTest, FunctionNameIsFoundInTextsThatDoNotParse)
{
    // The name ends before the parenthesis and loses its outer blanks, even though the quote after
    // it is never closed.
    EXPECT_EQ(CallText::function_name(R"( getCompanyDesc (12, "x)"), "getCompanyDesc");
    EXPECT_EQ(CallText::function_name("getCompany"), "getCompany");
}

TEST(CallTextTest, OutputsOverwriteTheirArgumentsInPlaceAndKeepEveryOtherByte)
{
    // Outputs are keyed by argument position from 0 and padded with blanks to the old width,
    // counted after quotes are doubled: a"b becomes four characters, so a field of six gets two
    // blanks. A longer output isn't cut: abcdef replaces two blanks whole and the text grows.
    const struct
    {
        const char* text;
        std::map<std::size_t, std::string> outputs;
        const char* reply;
    } cases[] = {
        {R"(GetCurrentDate("          ","     "))",
         {{0, "730000"}},
         R"(GetCurrentDate("730000    ","     "))"},
        {R"(f("      "))", {{0, "a\"b"}}, R"(f("a""b  "))"},
        {R"(f("  ",7))", {{0, "abcdef"}}, R"(f("abcdef",7))"},
        {R"(f( "x" , "    " ))", {{1, "ab"}}, R"(f( "x" , "ab  " ))"},
        {R"(f("in   ","   "))", {{0, "out"}, {1, "e"}}, R"(f("out  ","e  "))"},
        {R"(f("  "))", {}, R"(f("  "))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CallText call;
        ASSERT_TRUE(CallText::parse(c.text, call));
        EXPECT_EQ(call.with_outputs(c.outputs), c.reply);
    }
}

} // namespace
