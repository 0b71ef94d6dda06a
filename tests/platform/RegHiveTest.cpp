// The hive file below the key interface: what a read keeps, how the writer's output grows, and
// that neither a deep nor a wide tree costs more than its size.
#include <platform/RegKey.h>

#include <support/PlatformFixture.h>
#include "RegHive.h"

#include <string>
#include <vector>

namespace {

class RegHiveTest : public PlatformFixture
{
protected:
    std::string user_hive()
    {
        std::filesystem::create_directories(top + "/config/lindral");
        return Registry::hive_file(HKEY_CURRENT_USER);
    }
};

// Two trees hold the same keys, values and kept lines, in the same order.
void expect_same_tree(const RegNode& a, const RegNode& b)
{
    std::vector<std::pair<const RegNode*, const RegNode*>> pending{{&a, &b}};
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        SCOPED_TRACE(x->name);
        ASSERT_EQ(x->name, y->name);
        ASSERT_EQ(x->values().size(), y->values().size());
        for (std::size_t i = 0; i < x->values().size(); ++i) {
            EXPECT_EQ(x->values()[i].name, y->values()[i].name);
            EXPECT_TRUE(x->values()[i].value == y->values()[i].value);
        }
        EXPECT_EQ(x->kept_lines, y->kept_lines);
        ASSERT_EQ(x->subkeys().size(), y->subkeys().size());
        for (std::size_t i = 0; i < x->subkeys().size(); ++i)
            pending.emplace_back(x->subkeys()[i].get(), y->subkeys()[i].get());
    }
}

TEST_F(RegHiveTest, LinesTheReaderDoesNotUnderstandSurviveTheNextWrite)
{
    const std::string deep_header = [] {
        std::string path = "[Software";
        for (std::size_t i = 0; i < max_key_depth; ++i)
            path += "\\d";
        return path + "]";
    }();
    const std::string long_name_header = "[Software\\" + std::string(256, 'n') + "]";
    const std::vector<std::string> unknown = {
        "\"Path\"=hex(2):25,00,48,00", // a value type of another version
        "\"Count\"=dword:12",          // a number with too few digits
        "\"Open",                      // a value line cut short
        "something a hand wrote",      // not a value line at all
        "[Software\\Broken",           // a header without its bracket...
        "\"UnderBroken\"=\"1\"",       // ...and what stands below it
        deep_header,                   // a key deeper than the limit...
        "\"Deep\"=\"2\"",              // ...with its value
        long_name_header,              // a key name over the limit
        "@=\"3\"",
    };
    std::string text = "[Software\\Tevo\\Lindral]\n\"Known\"=\"yes\"\n";
    for (std::size_t i = 0; i < 4; ++i)
        text += unknown[i] + "\n";
    text += "[Software\\Other]\n";
    for (std::size_t i = 4; i < unknown.size(); ++i)
        text += unknown[i] + "\n";
    const std::string file = user_hive();
    write_file(file, text);

    RegKey key;
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, "Software\\Tevo\\Lindral", RegAccess::All),
              ERROR_SUCCESS);
    ASSERT_EQ(key.SetString("Added", "1"), ERROR_SUCCESS);

    const std::string saved = read_file(file);
    for (const std::string& line : unknown) {
        SCOPED_TRACE(line.substr(0, 60));
        EXPECT_NE(saved.find("\n" + line + "\n"), std::string::npos);
    }
    // What stands below an unusable header belongs to no key, before and after the save.
    std::string value;
    EXPECT_EQ(key.QueryString("Known", value), ERROR_SUCCESS);
    RegKey other;
    ASSERT_EQ(other.Open(HKEY_CURRENT_USER, "Software\\Other"), ERROR_SUCCESS);
    EXPECT_EQ(other.QueryString("UnderBroken", value), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(other.QueryString("", value), ERROR_FILE_NOT_FOUND);
    // And a second save writes the same again: nothing moves into a key it was not in.
    ASSERT_EQ(key.SetString("Added", "2"), ERROR_SUCCESS);
    const auto first = RegHive::parse(saved);
    const auto second = RegHive::parse(read_file(file));
    EXPECT_EQ(RegHive::serialize(*first).size(), RegHive::serialize(*second).size());
    EXPECT_EQ(second->kept_lines, first->kept_lines);
}

TEST_F(RegHiveTest, TreesSurviveTheFileInOrderAndOldFilesStillRead)
{
    // The writer leaves out headers of keys that hold nothing but subkeys; the same tree must
    // come back, empty leaves and sibling order included.
    RegNode root;
    root.set_value("top", RegValue::Dword(1));
    RegNode& a = root.subkey("A");
    a.subkey("Zeta").subkey("Empty leaf");
    a.subkey("Alpha").set_value("", RegValue::String("default"));
    a.subkey("Mid");
    root.subkey("B").subkey("C").subkey("D").set_value("list", RegValue::MultiString({"x", "y"}));
    root.subkey("B").set_value("later", RegValue::Binary({1, 2}));
    const std::string text = RegHive::serialize(root);
    expect_same_tree(root, *RegHive::parse(text));
    EXPECT_EQ(text.find("[A]"), std::string::npos) << text;

    // A file as the writer of every level's header made it reads the same.
    const std::string old_style = "; Lindral registry hive. Keys in [brackets], one value a line.\n"
                                  "\"top\"=dword:00000001\n"
                                  "\n[A]\n\n[A\\Zeta]\n\n[A\\Zeta\\Empty leaf]\n"
                                  "\n[A\\Alpha]\n@=\"default\"\n\n[A\\Mid]\n"
                                  "\n[B]\n\"later\"=hex:01,02\n\n[B\\C]\n"
                                  "\n[B\\C\\D]\n\"list\"=multi:\"x\",\"y\"\n";
    expect_same_tree(root, *RegHive::parse(old_style));
}

TEST_F(RegHiveTest, TheFileOfADeepChainGrowsWithTheChainNotWithItsDepthSquared)
{
    RegNode root;
    RegNode* node = &root;
    for (std::size_t i = 0; i < max_key_depth; ++i)
        node = &node->subkey("level");
    node->set_value("v", RegValue::Dword(7));
    const std::string text = RegHive::serialize(root);
    EXPECT_LT(text.size(), max_key_depth * 6 + 200);
    expect_same_tree(root, *RegHive::parse(text));
}

TEST_F(RegHiveTest, TreesFarDeeperThanAFileCanHoldAreSavedAndFreedWithoutRecursion)
{
    // Built in memory, not read: a read stops at the depth limit. A recursive walk of this
    // chain overflows the stack.
    const std::size_t depth = 200000;
    auto root = std::make_unique<RegNode>();
    RegNode* node = root.get();
    for (std::size_t i = 0; i < depth; ++i)
        node = &node->subkey("k");
    node->set_value("v", RegValue::Dword(1));
    const std::string text = RegHive::serialize(*root);
    EXPECT_LT(text.size(), depth * 2 + 200);
    root.reset();

    // Read back, the header over the limit is kept as a line, and no key is made of it.
    const auto read = RegHive::parse(text);
    EXPECT_TRUE(read->subkeys().empty());
    ASSERT_EQ(read->kept_lines.size(), 2u);
    EXPECT_EQ(read->kept_lines[1], "\"v\"=dword:00000001");
}

TEST_F(RegHiveTest, ReadingAndWritingAHiveOfManySiblingsIsLinear)
{
    const std::string file = user_hive();
    const auto comparisons_for = [&](std::size_t siblings) {
        std::string text = "[Software\\Wide]\n\"v\"=dword:00000001\n";
        for (std::size_t i = 0; i < siblings; ++i)
            text += "[Software\\Wide\\Sibling " + std::to_string(i) + "]\n\"n\"=\"" +
                    std::to_string(i) + "\"\n";
        write_file(file, text);
        const std::size_t before = name_comparisons();
        RegKey key;
        std::uint32_t number = 0;
        std::string last;
        EXPECT_EQ(key.Open(HKEY_CURRENT_USER, "Software\\Wide", RegAccess::All), ERROR_SUCCESS);
        EXPECT_EQ(key.SetDword("v", 2), ERROR_SUCCESS);
        EXPECT_EQ(key.QueryDword("v", number), ERROR_SUCCESS);
        EXPECT_EQ(number, 2u);
        RegKey sibling;
        EXPECT_EQ(sibling.Open(key, "Sibling " + std::to_string(siblings - 1)), ERROR_SUCCESS);
        EXPECT_EQ(sibling.QueryString("n", last), ERROR_SUCCESS);
        EXPECT_EQ(last, std::to_string(siblings - 1));
        return name_comparisons() - before;
    };
    const std::size_t small = comparisons_for(1000);
    const std::size_t large = comparisons_for(8000);
    // Eight times the siblings: about eight times the work, not sixty-four.
    EXPECT_LT(large, small * 12) << small << " then " << large;
}

} // namespace
