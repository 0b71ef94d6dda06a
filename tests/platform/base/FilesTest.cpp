// The file helpers: verbatim reads, atomic replacement, existence checks and safe file names.
#include <platform/Files.h>

#include <support/PlatformFixture.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using FilesTest = PlatformFixture;

TEST_F(FilesTest, FilesAreReadVerbatim)
{
    const struct
    {
        const char* what;
        std::string content;
    } cases[] = {
        {"lines", "first line\nsecond line\n"},
        {"CR LF and no last line end", "a\r\nb\r\nc"},
        {"a long line", std::string(5000, 'x') + "\n"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(top + "/file.txt", c.content);
        EXPECT_EQ(ReadFileToString(top + "/file.txt"), c.content);
    }
    EXPECT_EQ(ReadFileToString(top + "/missing.txt"), "");
}

TEST_F(FilesTest, WritingReplacesTheFileOrLeavesItWhole)
{
    const std::string path = top + "/out.txt";
    ASSERT_TRUE(WriteStringToFile("one\ntwo", path));
    EXPECT_EQ(read_file(path), "one\ntwo");
    ASSERT_TRUE(WriteStringToFile("", path));
    EXPECT_EQ(read_file(path), "");

    EXPECT_FALSE(WriteStringToFile("x", top + "/no/such/folder/out.txt"));
    std::filesystem::create_directories(top + "/a folder");
    write_file(top + "/a folder/keep", "");
    EXPECT_FALSE(WriteStringToFile("x", top + "/a folder")); // a folder is not replaced
    EXPECT_TRUE(std::filesystem::is_directory(top + "/a folder"));
    // No temporary file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(top))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(FilesTest, ExistenceOfFilesAndFolders)
{
    write_file(top + "/file", "");
    const struct
    {
        std::string path;
        bool file;
        bool folder;
    } cases[] = {
        {top + "/file", true, false},
        {top + "/home", true, true},
        {top + "/none", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileExists(c.path), c.file);
        EXPECT_EQ(DirectoryExists(c.path), c.folder);
    }
}

TEST_F(FilesTest, SafeFileNamesStayInsideTheirFolder)
{
    const struct
    {
        std::string in;
        std::string want;
    } cases[] = {
        {"jdoe", "jdoe"},
        {"../../etc/passwd", ".._.._etc_passwd"},
        {"dom\\user", "dom_user"},
        {"..", "__"},
        {".", "_"},
        {"", "_"},
        {std::string("a\0b", 3), "a_b"},
        {"line\nbreak", "line_break"},
        {"Müller", "Müller"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(SafeFileName(c.in), c.want);
    }
}

} // namespace
