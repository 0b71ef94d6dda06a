/*
 * Checks how TevoConfig reads values from configuration files and how it picks an environment and
 * a configuration. The fixture installs a fake list of environments as the global one; tests fill
 * it first, and load_environments then makes one entry current. Getters without a path read the
 * current configuration's file, while those with a path work without any environment loaded. The
 * chosen configuration is seen by each reader of the same list.
 */
#include <backend/TevoConfig.h>

#include <support/EnvironmentFake.h>
#include <support/PlatformFixture.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class TevoConfigTest : public PlatformFixture
{
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        installed_environment().install(&environments);
    }
    void TearDown() override
    {
        // The global holder keeps a pointer to a member of this fixture, so it has to be cleared
        // before the fixture is destroyed.
        installed_environment().install(nullptr);
        PlatformFixture::TearDown();
    }

    // Creates the storage folder but none of the listed configuration files; a test that reads
    // values writes the file itself. The returned reference lets a test change the entry before it
    // is loaded.
    ClientEnvironment& add(const std::string& name, const std::string& version,
                           std::vector<std::string> files = {"prod.twc", "test.twc"})
    {
        ClientEnvironment environment;
        environment.name = name;
        environment.client_version = version;
        environment.storage_path = top + "/" + name;
        std::filesystem::create_directories(environment.storage_path);
        // Has to stand before the move of the list in the next line, which leaves files without
        // dependable content.
        environment.default_configuration = files.empty() ? "" : files.front();
        environment.configuration_files = std::move(files);
        return environments.add(std::move(environment));
    }

    EnvironmentFake environments;
};

} // namespace

TEST_F(TevoConfigTest, ValuesComeFromTheSectionsOfTheConfigurationFile)
{
    TevoConfig config;
    // The path is joined from two adjacent string literals, so the macro must expand to a literal.
    const std::string file = BACKEND_TEST_DATA "/production.twc";
    EXPECT_EQ(config.get_tse(file), "/opt/tevo/prod");
    EXPECT_EQ(config.get_tshell(file), "bshell6");
    EXPECT_EQ(config.get_command(file), "rexec -n");
    EXPECT_EQ(config.get_hostname(file), "erp01.example.net");
    EXPECT_EQ(config.get_username(file), ""); // not in the file
    EXPECT_EQ(config.get_class_name(file), "Tevo.Application.prod");
    EXPECT_EQ(config.get_class_id(file), "{0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9}");
    EXPECT_EQ(config.read_value("Automation", "CLASSNAME", file), "Tevo.Application.prod");
    // A missing file gives an empty value, the same answer as a missing key.
    EXPECT_EQ(config.get_hostname(top + "/missing.twc"), "");
    EXPECT_EQ(config.get_hostname(), ""); // no current file

    write_file(top + "/long.twc", "[Remote]\nhostname=" + std::string(300, 'h') + "\n");
    // Values are cut to 259 characters: of the 300 written, 41 are dropped.
    EXPECT_EQ(config.get_hostname(top + "/long.twc"), std::string(259, 'h'));
}

// Versions are compared character by character: T40c beats 7.2 because a letter sorts after a
// digit, and 9.0 beats 10.0 because 9 sorts after 1. Only a greater text replaces the earlier
// pick, so among equal ones the first stays.
TEST_F(TevoConfigTest, NewestEnvironmentByVersionTextBecomesCurrent)
{
    const struct
    {
        const char* name;
        std::vector<std::string> versions;
        std::string current; // name of the current environment, "" for none
    } cases[] = {
        {"letter after digit", {"7.1a", "T40c", "7.2"}, "e1"},
        {"text, not numbers", {"10.0", "9.0"}, "e1"},
        {"equal versions: the first", {"T5", "T5"}, "e0"},
        {"no versions at all: the first", {"", ""}, "e0"},
        {"no environments", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list belongs to the fixture and outlives a single case; entries left over would
        // change both the count and the winner.
        environments.clear();
        // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
        // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        for (std::size_t i = 0; i < c.versions.size(); ++i)
            add("e" + std::to_string(i), c.versions[i]);
#pragma GCC diagnostic pop
        TevoConfig config;
        config.load_environments();
        EXPECT_EQ(config.get_environment_count(), c.versions.size());
        EXPECT_EQ(config.get_environment_name(), c.current);
        // The 2 comes from the default file list of add.
        EXPECT_EQ(config.get_configuration_count(), c.current.empty() ? 0u : 2u);
    }
}

// Prod has the higher version and is current after loading, so selecting Test is a real change.
// Its default is neither the first file nor the one marked as selected, which shows that the
// default wins over both.
TEST_F(TevoConfigTest, CurrentEnvironmentStartsWithItsDefaultConfiguration)
{
    add("Prod", "T5");
    ClientEnvironment& test = add("Test", "T4", {"a.twc", "b.twc", "c.twc"});
    test.default_configuration = "b.twc";
    test.selected_configuration = "c.twc";
    write_file(top + "/Test/b.twc", "[Remote]\nhostname=testhost\n");

    TevoConfig config;
    config.load_environments();
    // The name is matched without regard to case, but the getter returns it as the list spells it.
    EXPECT_TRUE(config.select_environment("tEST"));
    EXPECT_EQ(config.get_environment_name(), "Test");
    EXPECT_EQ(config.get_client_version(), "T4");
    EXPECT_EQ(config.get_selected_configuration(), "b.twc");
    EXPECT_EQ(config.get_configuration_path(), top + "/Test/b.twc");
    EXPECT_EQ(config.get_hostname(), "testhost");

    EXPECT_FALSE(config.select_environment("Other"));
    // With two environments the valid indexes are 0 and 1. A failed selection leaves the current
    // environment as it was; the cast picks the overload that takes an index.
    EXPECT_FALSE(config.select_environment(std::size_t(2)));
    EXPECT_EQ(config.get_environment_name(), "Test");
    EXPECT_TRUE(config.select_environment(std::size_t(0)));
    EXPECT_EQ(config.get_environment_name(), "Prod");
    EXPECT_EQ(config.get_selected_configuration(), "prod.twc");
}

TEST_F(TevoConfigTest, SelectedConfigurationKeepsItsSpellingAndIsSharedByReaders)
{
    add("Prod", "T5", {"prod.twc", "test.twc"});
    // The list says test.twc, the file on disk TEST.twc. Where file names are case-sensitive, the
    // host name is found only if the path keeps the spelling given to the selection.
    write_file(top + "/Prod/TEST.twc", "[Remote]\nhostname=upper\n");
    TevoConfig first;
    TevoConfig second;
    first.load_environments();
    second.load_environments();

    EXPECT_TRUE(first.select_configuration("TEST.twc"));
    EXPECT_EQ(first.get_selected_configuration(), "TEST.twc");
    EXPECT_EQ(first.get_configuration_path(), top + "/Prod/TEST.twc");
    EXPECT_EQ(first.get_hostname(), "upper");
    // The second reader sees the choice without loading again, so the selection is kept in the
    // shared environment and not in the reader.
    EXPECT_EQ(second.get_selected_configuration(), "TEST.twc");

    EXPECT_FALSE(first.select_configuration("other.twc"));
    EXPECT_FALSE(first.select_configuration(std::size_t(2)));
    EXPECT_EQ(first.get_selected_configuration(), "TEST.twc");
    EXPECT_TRUE(first.select_configuration(std::size_t(0)));
    // Selection by index takes the spelling of the list.
    EXPECT_EQ(first.get_selected_configuration(), "prod.twc");
    // The comparison with the default, prod.twc, ignores case.
    EXPECT_TRUE(first.is_default_configuration("PROD.TWC"));
    EXPECT_FALSE(first.is_default_configuration("test.twc"));
}
