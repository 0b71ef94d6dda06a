// The words one file names: made from their text once, equal to any type or key of that text.
#include <model/bus/InternedWord.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr auto& tabs_key = interned_word<sKey, "tabs">;
constexpr auto& tabs_type = interned_word<sType, "tabs">;

} // namespace

TEST(InternedWordTest, AWordIsMadeOnceAndEqualsEveryWordOfItsText)
{
    EXPECT_EQ(&tabs_key(), &tabs_key());
    EXPECT_STREQ(static_cast<const char*>(tabs_key()), "tabs");
    EXPECT_TRUE(tabs_key() == sKey("tabs"));
    EXPECT_FALSE(tabs_key() == sKey("visible"));
    EXPECT_STREQ(static_cast<const char*>(tabs_type()), "tabs");
    EXPECT_TRUE(tabs_type() == sType("tabs"));
    EXPECT_FALSE(tabs_type() == sType("visible"));
}
