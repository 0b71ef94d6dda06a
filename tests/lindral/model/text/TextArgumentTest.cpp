/*
 * Checks that insert_text_argument() does a plain text replacement of the first %s.
 */
#include <model/text/TextArgument.h>

#include <gtest/gtest.h>

TEST(TextArgumentTest, OnlyTheFirstPlaceholderTakesTheArgumentAndNothingIsAFormat)
{
    // The inserted text isn't searched again: "/p/%s%n" stays as it is, and %d or a lone percent
    // sign is ordinary text.
    const struct
    {
        const char* text;
        const char* argument;
        const char* want;
    } cases[] = {
        {"Install version %s or newer.", "2.5.9.9", "Install version 2.5.9.9 or newer."},
        {"%s and %s", "a", "a and %s"},
        {"100% %d %s", "x", "100% %d x"},
        {"no placeholder", "x", "no placeholder"},
        {"Error running %s.", "/p/%s%n", "Error running /p/%s%n."},
        {"%s", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(insert_text_argument(c.text, c.argument), c.want);
    }
}
