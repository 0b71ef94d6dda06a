#pragma once

#include <platform/Registry.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Points every folder the platform layer looks at (home, XDG folders, temp, installation root)
// into a fresh temporary folder, so that no test touches the real home, and removes it after,
// giving the variables back what they held: a later test of another fixture in the same process
// must not find TMPDIR naming a folder that is gone.
class PlatformFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Taken once: the fixture moves TMPDIR into the folder it deletes afterwards.
        static const std::filesystem::path system_temp = std::filesystem::temp_directory_path();
        std::string pattern = (system_temp / "lindral-platform-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        top = pattern;
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR", "LINDRAL_ROOT",
                                 "LINDRAL_REGISTRY_DIR", "LINDRAL_PROGRAM_DIR"}) {
            const char* value = std::getenv(name);
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        for (const char* sub : {"home", "config", "data", "install", "tmp"})
            std::filesystem::create_directories(top + "/" + sub);
        ::setenv("HOME", (top + "/home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (top + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (top + "/data").c_str(), 1);
        ::setenv("TMPDIR", (top + "/tmp").c_str(), 1);
        ::setenv("LINDRAL_ROOT", (top + "/install").c_str(), 1);
        ::unsetenv("LINDRAL_REGISTRY_DIR");
        ::unsetenv("LINDRAL_PROGRAM_DIR");
        Registry::set_read_only(HKEY_CURRENT_USER, false);
        Registry::set_read_only(HKEY_LOCAL_MACHINE, false);
    }

    void TearDown() override
    {
        Registry::set_read_only(HKEY_CURRENT_USER, false);
        Registry::set_read_only(HKEY_LOCAL_MACHINE, false);
        std::error_code ignored;
        std::filesystem::remove_all(top, ignored);
        for (const auto& [name, value] : saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        saved.clear();
    }

    static std::string read_file(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static void write_file(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }

    // Replaces the file by a copy of itself, as another process's save would: a reader holding
    // a cached copy must read it again.
    static void replace_as_another_process(const std::string& path, const std::string& text)
    {
        write_file(path + ".other", text);
        std::filesystem::rename(path + ".other", path);
    }

    std::string top; // the temporary folder that stands for the whole machine

private:
    // The variables as they were before SetUp, in the order taken; nullopt: not set.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};
