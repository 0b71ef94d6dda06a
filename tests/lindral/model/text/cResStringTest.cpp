/*
 * Looks up texts by id through cResString, which asks the installed language module first and the
 * program's table second, and limits the length of what it returns. Both tables are shared by the
 * whole process, so the fixture installs the program's table before each test and empties both
 * afterwards. Tests install a module before they construct the cResString that should see it.
 */
#include <model/text/cResString.h>
#include <model/text/cStringTable.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Checks the parse, so a badly written test table shows up here and not as a puzzling lookup
// result.
std::shared_ptr<const cStringTable> table_of(const std::string& text)
{
    auto table = std::make_shared<cStringTable>();
    EXPECT_TRUE(table->parse(text));
    return table;
}

// The program's table here holds ids 1 and 2; no language module is loaded at the start.
class cResStringTest : public ::testing::Test
{
protected:
    void SetUp() override { cResString::program_table().install(table_of("1\tHello\n2\tWorld\n")); }
    void TearDown() override
    {
        cResString::language_module().install(nullptr);
        cResString::program_table().install(nullptr);
    }
};

} // namespace

TEST_F(cResStringTest, TextComesFromTheModuleFirstThenTheProgram)
{
    const struct
    {
        const char* module; // null: no language module loaded
        unsigned id;
        const char* want;
    } cases[] = {
        {nullptr, 1, "Hello"},
        {nullptr, 3, ""},
        {"1\tHallo\n3\tDrei\n", 1, "Hallo"},
        {"1\tHallo\n3\tDrei\n", 3, "Drei"},
        {"1\tHallo\n3\tDrei\n", 2, "World"}, // the module lacks it: the program's text
        {"1\tHallo\n3\tDrei\n", 4, ""},
        {"2\t\n", 2, ""}, // an empty text in the module is the module's text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.module ? c.module : "(none)") + " id " + std::to_string(c.id));
        // Installed anew for each row, null included, so that the module of the row before doesn't
        // answer.
        cResString::language_module().install(c.module ? table_of(c.module) : nullptr);
        cResString text(c.id);
        EXPECT_STREQ(text.get_text(), c.want);
        EXPECT_STREQ(static_cast<const char*>(text), c.want);
    }
}

TEST_F(cResStringTest, LongTextIsCutAt499BytesWithoutSplittingACharacter)
{
    const std::string e_acute = "\xC3\xA9";  // two bytes
    const std::string euro = "\xE2\x82\xAC"; // three bytes
    // The limit counts bytes, and a character that would cross it is dropped whole. 498 letters
    // plus a two-byte character make 500, so 498 bytes remain; 496 letters plus a three-byte
    // character make exactly 499 and stay complete.
    const struct
    {
        std::string text;
        std::string want;
    } cases[] = {
        {std::string(600, 'a'), std::string(499, 'a')},
        {std::string(499, 'b'), std::string(499, 'b')},
        {std::string(500, 'c'), std::string(499, 'c')},
        {std::string(497, 'd') + e_acute + "x", std::string(497, 'd') + e_acute},
        {std::string(498, 'e') + e_acute, std::string(498, 'e')},
        {std::string(497, 'f') + euro, std::string(497, 'f')},
        {std::string(496, 'g') + euro + "x", std::string(496, 'g') + euro},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        cResString::language_module().install(table_of("9\t" + c.text + "\n"));
        cResString text(9);
        EXPECT_EQ(std::string(text.get_text()), c.want);
    }
}

TEST_F(cResStringTest, LanguageModuleLoadedFromAFile)
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("lindral-lang-" + std::to_string(::getpid()) + ".txt"))
                                 .string();
    // Binary mode writes the line ends as given. The file holds a backslash and a t, which loading
    // turns into a tab, and the carriage return must not end up in the text.
    std::ofstream(path, std::ios::binary) << "# German\r\n1\tHallo\\tWelt\r\n";
    auto module = std::make_shared<cStringTable>();
    ASSERT_TRUE(module->load(path));
    // The lookups below run with the file gone, so the texts must come from the loaded table.
    std::filesystem::remove(path);
    cResString::language_module().install(module);
    EXPECT_STREQ(cResString(1), "Hallo\tWelt");
    EXPECT_STREQ(cResString(2), "World");
}
