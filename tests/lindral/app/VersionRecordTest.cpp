// The version records the build writes beside our own program and the navigator's library, read
// back as the environment check reads them: the four numbers first, then all ten strings.
#include <backend/EnvironmentCheck.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

namespace {

// The names of the lines after the first, each once; empty when a line is not "Name=value".
std::multiset<std::string> string_names(const std::string& path)
{
    std::ifstream in(path + ".version");
    std::string line;
    std::multiset<std::string> names;
    if (!std::getline(in, line))
        return names;
    while (std::getline(in, line)) {
        const std::size_t equals = line.find('=');
        names.insert(equals == std::string::npos ? std::string() : line.substr(0, equals));
    }
    return names;
}

TEST(VersionRecordTest, OurFilesCarryRecordsTheEnvironmentCheckReads)
{
    const struct
    {
        const char* file;
        std::uint32_t high, low;
        const char* file_version;
        const char* original_filename;
        const char* product_name;
    } cases[] = {
        {LINDRAL_PROGRAM, 2u << 16 | 1u, 14u << 16, "2.1.14.0", "lindral", "Tevo Lindral"},
        {SITEWALKER_LIBRARY, 2u << 16 | 5u, 9u << 16 | 9u, "2.5.9.9", "sitewalker.so",
         "Tevo Sitewalker"},
    };
    const std::multiset<std::string> all_names{
        "Comments",       "CompanyName",     "FileDescription",  "FileVersion", "InternalName",
        "LegalCopyright", "LegalTrademarks", "OriginalFilename", "ProductName", "ProductVersion"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        FileVersionInfo record;
        ASSERT_TRUE(ReadFileVersionInfo(c.file, record));
        EXPECT_EQ(record.fixed.high, c.high);
        EXPECT_EQ(record.fixed.low, c.low);
        EXPECT_EQ(record.file_version, c.file_version);
        EXPECT_EQ(record.original_filename, c.original_filename);
        EXPECT_EQ(record.product_name, c.product_name);
        EXPECT_EQ(record.company_name, "Tevo");
        EXPECT_FALSE(record.file_description.empty());
        EXPECT_FALSE(record.product_version.empty());
        EXPECT_EQ(string_names(c.file), all_names);
    }
}

} // namespace
