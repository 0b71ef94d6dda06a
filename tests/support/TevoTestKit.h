#pragma once

#include <backend/TevoDispatchDriver.h>
#include <model/places/Installation.h>
#include <model/places/LogError.h>

#include <support/PlatformFixture.h>
#include <support/StatusPaneRecorder.h>

#include <com/Com.h>

#include <platform/RegKey.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// One entry of the diagnostic log: its number and its parameter line (empty without one).
struct LoggedEntry
{
    int code = 0;
    std::string params;
    bool operator==(const LoggedEntry&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const LoggedEntry& entry)
{
    return out << "{" << entry.code << ", \"" << entry.params << "\"}";
}

// The entries of a log file in order.
inline std::vector<LoggedEntry> read_log(const std::string& path)
{
    std::vector<LoggedEntry> entries;
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find("\r\n\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        const std::string chunk = text.substr(at, end - at);
        at = end + 4;
        LoggedEntry entry;
        for (const char* kind : {"Error ", "Warning "}) {
            const std::size_t found = chunk.find(kind);
            if (found != std::string::npos) {
                entry.code = std::stoi(chunk.substr(found + std::string(kind).size(), 3));
                break;
            }
        }
        const std::size_t params = chunk.find("<params: ");
        if (params != std::string::npos)
            entry.params = chunk.substr(params + 9, chunk.rfind('>') - params - 9);
        if (entry.code != 0)
            entries.push_back(entry);
    }
    return entries;
}

// Records the status bar and tells whether a text was shown in a pane.
struct StatusRecorder : StatusPaneRecorder
{
    bool shown(int pane, const std::string& text) const
    {
        for (const auto& [id, shown_text] : texts)
            if (id == pane && shown_text == text)
                return true;
        return false;
    }
};

// What a test of the links sets up beside the machine: an installation root that is not the
// local installation, the diagnostic log in the test's folder and a status bar that records.
class LinkSetting
{
public:
    explicit LinkSetting(std::string top) : top(std::move(top))
    {
        forget_installation_facts();
        SetRootFolder(this->top + "/install");
        log_folder_source().install([folder = this->top + "/logs"] { return folder; });
    }
    ~LinkSetting()
    {
        log_folder_source().install({});
        SetRootFolder("");
        forget_installation_facts();
    }
    LinkSetting(const LinkSetting&) = delete;
    LinkSetting& operator=(const LinkSetting&) = delete;

    std::vector<LoggedEntry> log() const { return read_log(top + "/logs/" + LogFileName); }
    void clear_log() const { std::filesystem::remove(top + "/logs/" + LogFileName); }

    StatusRecorder status;

private:
    std::string top;
};

// A fresh machine with the COM runtime started and the links' setting.
class TevoFixture : public PlatformFixture
{
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        setting = std::make_unique<LinkSetting>(top);
        CoSetTimeouts(ComTimeouts{});
        ASSERT_EQ(CoInitialize(), S_OK);
    }

    void TearDown() override
    {
        CoUninitialize();
        setting.reset();
        PlatformFixture::TearDown();
    }

    std::vector<LoggedEntry> log() const { return setting->log(); }
    void clear_log() const { setting->clear_log(); }

    static void set_class_value(const std::string& key, const std::string& value)
    {
        RegKey k;
        ASSERT_EQ(k.Create(HKEY_CLASSES_ROOT, key), ERROR_SUCCESS);
        ASSERT_EQ(k.SetString("", value), ERROR_SUCCESS);
    }
    static void delete_class_key(const std::string& key)
    {
        RegKey root;
        ASSERT_EQ(root.Open(HKEY_CLASSES_ROOT, "", RegAccess::All), ERROR_SUCCESS);
        (void)root.DeleteKey(key);
    }

    std::unique_ptr<LinkSetting> setting;
};
