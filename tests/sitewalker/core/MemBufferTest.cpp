// The control's memory buffer and the length-prefixed strings the portal's texts carry.
#include <sitewalker/core/MemBuffer.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks the buffer and the counted strings on small inputs whose results can be worked out by
// hand. The buffer tests watch length, capacity, position and the zero behind the content, since
// one call can change several of them. The counted string tests write items one after another into
// a single text and read them back, moving on by the number of characters that a read reports as
// taken.
TEST(CMemBufferTest, CapacityGrowsInStepsAboveTheLength)
{
    CMemBuffer buffer;
    EXPECT_EQ(buffer.GetGrowStep(), 30);
    const struct
    {
        // Capacity is the next multiple of the step above the length, (length / step + 1) * step.
        // So 29 gives 30 but 30 gives 60, as the closing zero needs a byte too. Going from 30 down
        // to 7 shrinks the capacity again.
        std::int32_t length;
        std::int32_t capacity;
        bool same_block;
    } steps[] = {{0, 30, false}, {29, 30, true}, {30, 60, false}, {7, 30, false}, {59, 60, false}};
    const char* block = nullptr;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.length);
        ASSERT_TRUE(buffer.SetLength(s.length));
        EXPECT_EQ(buffer.GetCapacity(), s.capacity);
        EXPECT_EQ(buffer.GetLength(), s.length);
        EXPECT_EQ(buffer.GetData()[s.length], 0);
        if (s.same_block) {
            EXPECT_EQ(buffer.GetData(), block);
        }
        block = buffer.GetData();
    }
    EXPECT_FALSE(buffer.SetLength(-1));
    // A step of 0 does not take hold and 30 remains. With a step of 8, length 8 gives (8 / 8 + 1)
    // * 8 = 16.
    buffer.SetGrowStep(0);
    EXPECT_EQ(buffer.GetGrowStep(), 30);
    buffer.SetGrowStep(8);
    ASSERT_TRUE(buffer.SetLength(8));
    EXPECT_EQ(buffer.GetCapacity(), 16);
}

TEST(CMemBufferTest, AppendKeepsTheContentAcrossGrowthAndEndsWithAZero)
{
    CMemBuffer buffer;
    std::string want;
    // The pieces come to 10 * 7 + 30 * 8 = 310 characters, so the content must survive several
    // growths.
    for (int i = 0; i < 40; ++i) {
        const std::string piece = "piece" + std::to_string(i) + ";";
        buffer.AppendText(piece.c_str());
        want += piece;
    }
    buffer.AppendText(nullptr);
    // A null source adds nothing, even with a length of 5.
    buffer.Append(nullptr, 5);
    ASSERT_EQ(buffer.GetLength(), static_cast<std::int32_t>(want.size()));
    EXPECT_EQ(std::string(buffer.GetData()), want);
    EXPECT_EQ(buffer.GetPosition(), buffer.GetLength());

    buffer.Assign("abc", 3);
    EXPECT_EQ(std::string(buffer.GetData()), "abc");
    EXPECT_EQ(buffer.GetCapacity(), 30);
}

TEST(CMemBufferTest, ReadPeekAndWriteStopAtTheLength)
{
    CMemBuffer buffer;
    buffer.Assign("0123456789", 10);
    buffer.SetPosition(6);
    // One byte more than the largest read: a zero goes behind the count asked for, not the count
    // delivered, so out[10] is written although four characters came.
    char out[11];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(buffer.Peek(out, 10), 4);
    EXPECT_EQ(buffer.GetPosition(), 6);
    EXPECT_EQ(buffer.Read(out, 10), 4);
    EXPECT_EQ(std::string(out, 4), "6789");
    EXPECT_EQ(out[10], 0);
    EXPECT_EQ(buffer.GetPosition(), 10);
    // Nothing is left to read, yet out[3], which held the 9, becomes zero.
    EXPECT_EQ(buffer.Read(out, 3), 0);
    EXPECT_EQ(out[3], 0);

    buffer.SetPosition(7);
    // Write does not lengthen the buffer: from position 7 of 10, three of the six characters fit.
    EXPECT_EQ(buffer.Write("ABCDEF", 6), 3);
    EXPECT_EQ(buffer.GetLength(), 10);
    EXPECT_EQ(std::string(buffer.GetData()), "0123456ABC");

    ASSERT_TRUE(buffer.SetLengthZeroed(4));
    EXPECT_EQ(std::string(buffer.GetData(), 5), std::string(5, '\0'));
}

TEST(CountedStringTest, ItemsRunTogetherAndReadBackInOrder)
{
    const std::string twelve = "twelve chars";
    std::string text;
    EXPECT_EQ(AppendCountedString(text, "abc"), 3u);
    EXPECT_EQ(AppendCountedString(text, ""), 0u);
    EXPECT_EQ(AppendCountedString(text, twelve), 12u);
    // An item is one digit telling how many digits the length has, then the length, then the text:
    // 1, 3, abc for the first and 2, 12, text for the last.
    EXPECT_EQ(text, "13abc10212" + twelve);

    std::string_view rest = text;
    std::optional<std::string> item = "unset";
    const std::optional<std::string> want[] = {"abc", std::nullopt, twelve};
    // The count includes the prefix: 1 + 1 + 3 = 5, 1 + 1 = 2 and 1 + 2 + 12 = 15. An empty string
    // reads back as nullopt.
    const long taken[] = {5, 2, 15};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const long n = ReadCountedString(rest, item);
        EXPECT_EQ(n, taken[i]);
        EXPECT_EQ(item, want[i]);
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    EXPECT_TRUE(rest.empty());
}

TEST(CountedStringTest, ALengthBeyondTheTextFailsAndLeavesTheOutValue)
{
    const struct
    {
        // 15abc promises five characters and has three. In 9999999999 the first 9 asks for nine
        // digits, which make a length of 999999999. A first character that is 0 or no digit is not
        // a failure: it alone is taken and the item becomes nullopt.
        const char* text;
        long taken;
    } cases[] = {{"15abc", -1},        {"213ab", -1},      {"3", -1}, {"31", -1}, {"", -1},
                 {"2a5xxxxxxxxx", -1}, {"9999999999", -1}, {"x", 1},  {"0abc", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<std::string> item = "kept";
        EXPECT_EQ(ReadCountedString(c.text, item), c.taken);
        if (c.taken < 0)
            EXPECT_EQ(item, "kept");
        else
            EXPECT_EQ(item, std::nullopt);
    }
    std::optional<std::string> item = "kept";
    // A view without data takes 0, unlike the empty text above, which fails with -1.
    EXPECT_EQ(ReadCountedString(std::string_view(), item), 0);
    EXPECT_EQ(item, "kept");
}

} // namespace
