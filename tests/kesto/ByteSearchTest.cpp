// The byte search the reader runs over every line and value: the first byte sought in a range, or
// none, and never a byte read outside the range (the ranges here are heap blocks of their own
// size, which the ASan build watches).
#include "ByteSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Each length a line's key or value has, each place of the byte sought, and around it bytes that
// differ from it in one bit (those a word-wise test could take for it) and bytes that borrow.
TEST(ByteSearchTest, FindsTheFirstSoughtByteAtEveryPlaceOfRangesUpTo40Bytes)
{
    const struct
    {
        char sought;
        char filler;
    } cases[] = {
        {'<', '=' /* one bit away */}, {'&', '\x01' /* borrows below it */},
        {'\n', '\x0b'},               {'\0', '\x01'},
        {'\xff', '\x7f'},             {'\x80', '\0'},
        // Bytes of UTF-8 text, far from the byte sought.
        {'&', '\xc3'},               {'<', '\xa9'},
    };
    for (const auto& c : cases) {
        for (std::size_t n = 0; n <= 40; ++n) {
            SCOPED_TRACE("sought " + std::to_string(static_cast<unsigned char>(c.sought)) +
                         ", length " + std::to_string(n));
            const auto block = std::make_unique<char[]>(n ? n : 1);
            char* const begin = block.get();
            char* const end = begin + n;
            std::fill(begin, end, c.filler);
            EXPECT_EQ(find_byte(begin, end, c.sought), nullptr);
            for (std::size_t at = 0; at < n; ++at) {
                SCOPED_TRACE("at " + std::to_string(at));
                std::fill(begin, end, c.filler);
                begin[at] = c.sought;
                EXPECT_EQ(find_byte(begin, end, c.sought), begin + at);
                // A second one further on is not the first.
                for (std::size_t later = at + 1; later < n; ++later) {
                    begin[later] = c.sought;
                    ASSERT_EQ(find_byte(begin, end, c.sought), begin + at) << "later " << later;
                    begin[later] = c.filler;
                }
                // A range starting after it finds the next or none.
                EXPECT_EQ(find_byte(begin + at + 1, end, c.sought), nullptr);
            }
        }
    }
}

} // namespace
