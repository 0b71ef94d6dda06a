// The white space of the tagged format: what the reader skips, and what a written line carries as
// it stands.
#include "AsciiSpace.h"

#include <gtest/gtest.h>

namespace {

TEST(AsciiSpaceTest, SpaceIsTheCLocaleSixAndInLineSpaceLacksTheLineEnds)
{
    const struct
    {
        char c;
        bool space;
        bool in_line;
    } cases[] = {
        {' ', true, true},
        {'\t', true, true},
        {'\v', true, true},
        {'\f', true, true},
        {'\n', true, false},
        {'\r', true, false},
        {'\b', false, false},
        {'\x0e', false, false},
        {'\x1f', false, false},
        {'!', false, false},
        {'\0', false, false},
        {'%', false, false},
        // Bytes of UTF-8 sequences, among them what other locales call blanks (no-break space,
        // next line).
        {'\xa0', false, false},
        {'\x85', false, false},
        {'\xff', false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.c)));
        EXPECT_EQ(kesto_ascii::is_space(c.c), c.space);
        EXPECT_EQ(kesto_ascii::is_space_in_line(c.c), c.in_line);
    }
}

} // namespace
