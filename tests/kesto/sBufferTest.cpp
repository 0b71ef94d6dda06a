/*
 * Exercises sBuffer, a resizable char buffer, through stream extraction, text and buffer
 * assignment, sizing and attach. Each test builds its own buffers, so no state passes between
 * tests. Contents are read back through the char* cast, as a C string where a terminator is
 * expected and by memcmp where it may be gone.
 */
#include <kesto/kesto.h>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

TEST(sBufferTest, LineReadingStopsBeforeTheBufferEnds)
{
    // Five bytes hold four characters plus the terminator, hence "abcd" from an eight-letter line.
    sBuffer buffer(5);
    std::istringstream in("abcdefgh\nxy\n");
    in >> buffer;
    EXPECT_STREQ(static_cast<char*>(buffer), "abcd");
    EXPECT_TRUE(in.fail()) << "a cut line fails the stream, as getline does";
}

TEST(sBufferTest, LineReadingConsumesTheLineEnd)
{
    const struct
    {
        const char* in;
        const char* first;
        const char* second;
    } cases[] = {{"ab\ncd\n", "ab", "cd"}, {"ab\r\ncd\r\n", "ab", "cd"}, {"\nx", "", "x"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        sBuffer buffer(16);
        std::istringstream in(c.in);
        in >> buffer;
        EXPECT_STREQ(static_cast<char*>(buffer), c.first);
        in >> buffer;
        EXPECT_STREQ(static_cast<char*>(buffer), c.second);
    }
}

TEST(sBufferTest, ReadingIntoNoBufferFailsTheStream)
{
    sBuffer none;
    std::istringstream in("abc\n");
    in >> none;
    EXPECT_TRUE(in.fail());
}

TEST(sBufferTest, TextAssignmentGrowsButNeverShrinks)
{
    sBuffer buffer("ab");
    // The size counts the terminator: two letters give 3, six give 7.
    EXPECT_EQ(buffer.get_size(), 3);
    buffer = "abcdef";
    EXPECT_EQ(buffer.get_size(), 7);
    EXPECT_STREQ(static_cast<char*>(buffer), "abcdef");
    buffer = "x";
    EXPECT_EQ(buffer.get_size(), 7);
    EXPECT_STREQ(static_cast<char*>(buffer), "x");
    // Source and destination are the same block here, so freeing or clearing it before the copy
    // would lose "x".
    buffer = static_cast<char*>(buffer);
    EXPECT_STREQ(static_cast<char*>(buffer), "x");
}

TEST(sBufferTest, SizingKeepsOrDropsContentsAsAsked)
{
    sBuffer buffer("abcdef");
    buffer.set_size(3);
    EXPECT_EQ(buffer.get_size(), 3);
    // Three bytes leave no room for a terminator, so a string comparison could read past the
    // block.
    EXPECT_EQ(std::memcmp(static_cast<char*>(buffer), "abc", 3), 0);
    buffer.set_size(10);
    EXPECT_EQ(std::memcmp(static_cast<char*>(buffer), "abc", 3), 0);

    buffer.resize_buf(4, 1);
    EXPECT_EQ(buffer.get_size(), 10) << "flag 1 only grows";
    buffer.resize_buf(4, 0);
    EXPECT_EQ(buffer.get_size(), 4);
    buffer.resize_buf(0, 0);
    EXPECT_EQ(buffer.get_size(), 0);
    EXPECT_EQ(static_cast<char*>(buffer), nullptr);
}

TEST(sBufferTest, CopiesAreIndependent)
{
    sBuffer original("abc");
    sBuffer copy(original);
    copy[0] = 'x';
    EXPECT_STREQ(static_cast<char*>(original), "abc");
    sBuffer larger(10);
    larger = original;
    EXPECT_EQ(larger.get_size(), 10);
    EXPECT_STREQ(static_cast<char*>(larger), "abc");
    sBuffer& same = larger;
    larger = same;
    EXPECT_STREQ(static_cast<char*>(larger), "abc");
}

TEST(sBufferTest, AttachFreesTheOldBlock)
{
    sBuffer buffer(8);
    // The test keeps no pointer to this array, so releasing it falls to the buffer.
    buffer.attach(new char[4]{'a', 'b', 'c', '\0'}, 4);
    EXPECT_EQ(buffer.get_size(), 4);
    EXPECT_STREQ(static_cast<char*>(buffer), "abc");
}
