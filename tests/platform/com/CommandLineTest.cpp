/*
 * Compares SplitCommandLine with a table of command lines, each paired with the exact argument
 * list it has to give.
 */
#include <com/ComApi.h>

#include <gtest/gtest.h>

TEST(CommandLineTest, SplitsAsWindowsProgramsReadTheirCommandLine)
{
    using Args = std::vector<std::string>;
    // Backslashes matter only in front of a quote. In a\\"b c" the two become one backslash and
    // the quote opens a quoted part, so the blank stays inside the argument; with three, the third
    // makes the quote literal.
    const struct
    {
        const char* line;
        Args args;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"/opt/tevo/tw", {"/opt/tevo/tw"}},
        {R"("/opt/te vo/tw" /Automation "/cfg/a b.twc")",
         {"/opt/te vo/tw", "/Automation", "/cfg/a b.twc"}},
        {"prog  a\t b ", {"prog", "a", "b"}},
        {R"("C:\dir\" x)", {R"(C:\dir\)", "x"}}, // the program name knows no escapes
        {R"(prog a\\b)", {"prog", R"(a\\b)"}},   // backslashes before no quote are literal
        {R"(prog a\"b)", {"prog", R"(a"b)"}},
        {R"(prog a\\"b c")", {"prog", R"(a\b c)"}},
        {R"(prog a\\\"b)", {"prog", R"(a\"b)"}},
        {R"(prog "a b"c)", {"prog", "a bc"}},
        {R"(prog "a""b")", {"prog", R"(a"b)"}},
        {R"(prog "")", {"prog", ""}},
        {R"(prog "unterminated arg)", {"prog", "unterminated arg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SplitCommandLine(c.line), c.args);
    }
}
