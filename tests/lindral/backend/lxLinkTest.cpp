// The query link base: argument quoting both ways, blank outputs, the answer cache.
#include <support/PlatformFixture.h>

#include <backend/lxLink.h>

#include <platform/Files.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The second argument of quote_argument picks the direction: true writes a quote as two, false
// reads doubled quotes back. The third trims trailing blanks when quoting, but reading back drops
// them even with it off, so a""b followed by two blanks gives a"b. A run of three quotes reads
// back as a single one.
TEST(lxLinkTest, QuotingDoublesQuotesAndReadingBackUndoublesThem)
{
    lxLink link;
    const struct
    {
        const char* in;
        bool quote;
        bool trim;
        const char* want;
    } cases[] = {
        {"a\"b", true, false, "a\"\"b"},
        {"ab  ", true, true, "ab"},
        {"a\"  ", true, true, "a\"\""},
        {"ab  ", true, false, "ab  "},
        // Leading blanks are no sign of an output argument: the quote is doubled all the same.
        {"  \"x\"", true, false, "  \"\"x\"\""},
        {"a\"\"b  ", false, false, "a\"b"},
        {"a\"\"\"b", false, true, "a\"b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(link.quote_argument(c.in, c.quote, c.trim), c.want);
    }
}

TEST(lxLinkTest, ArgumentsAreQuotedOutputsKeepTheirWidthControlCharactersRefused)
{
    lxLink link;
    std::string call = "f(";
    ASSERT_TRUE(link.append_text_argument(call, "x\"y"));
    call += ",";
    // The width counts the blanks between the quotes, so 3 gives three blanks of room for the
    // answer. The comma before it is the caller's to add.
    link.append_output_argument(call, 3);
    EXPECT_EQ(call, "f(\"x\"\"y\",\"   \"");
    const char* refused[] = {"a\nb", "a\rb", "\t", "a\x7f"};
    for (const char* r : refused) {
        SCOPED_TRACE(r);
        std::string text = "f(";
        EXPECT_FALSE(link.append_text_argument(text, r));
        // A refused text must leave the call as it was, without a half-written argument.
        EXPECT_EQ(text, "f(");
    }
    EXPECT_EQ(link.append_blanks("ab", 2), "ab  ");
    EXPECT_EQ(link.blanks(0), "");
}

class lxLinkCacheTest : public PlatformFixture
{
};

TEST_F(lxLinkCacheTest, CacheAnswersWhileTheFileExists)
{
    const std::string folder = top + "/cache";
    std::filesystem::create_directories(folder);
    lxLink link;
    const std::string path = lxLink::cache_file_path(folder, "answer.txt");
    ASSERT_TRUE(link.store_cached("key", path, "content"));
    EXPECT_EQ(ReadFileToString(path), "content");
    // The flag chooses the form of the answer: true gives the file's path, false its content.
    EXPECT_EQ(link.find_cached("key", true), path);
    EXPECT_EQ(link.find_cached("key", false), "content");
    EXPECT_EQ(link.find_cached("other", true), "");
    std::filesystem::remove(path);
    // The key was stored, but its file is gone, so both forms give an empty answer and not a stale
    // path.
    EXPECT_EQ(link.find_cached("key", true), "");
    EXPECT_EQ(link.find_cached("key", false), "");

    // Emptied, the cache knows no answer, even one whose file is there.
    ASSERT_TRUE(link.store_cached("key", path, "again"));
    ASSERT_TRUE(link.store_cached("second", folder + "/second.txt", "two"));
    ASSERT_EQ(link.find_cached("key", false), "again");
    link.clear_cache();
    // Clearing forgets the keys and leaves the files on disk.
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(link.find_cached("key", true), "");
    EXPECT_EQ(link.find_cached("key", false), "");
    EXPECT_EQ(link.find_cached("second", false), "");
}

TEST(lxLinkTest, CacheFileNamesFromTheBackEndStayInsideTheFolder)
{
    const struct
    {
        const char* name;
        const char* want;
    } cases[] = {{"M100.txt", "/c/M100.txt"},
                 {"../../etc/x", "/c/..%2F..%2Fetc%2Fx"},
                 {"..", "/c/%2E%2E"},
                 {"a\\b", "/c/a%5Cb"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lxLink::cache_file_path("/c", c.name), c.want);
    }
}

} // namespace
