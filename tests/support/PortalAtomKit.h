#pragma once

// A toolbar list over a host that records what its atoms ask it to fetch and to open, and the
// toolbars made as the control makes them, for tests of what atoms send to the portal.
#include <sitewalker/core/PluginCore.h>
#include <sitewalker/core/ToolbarCreationRecord.h>
#include <sitewalker/core/ToolbarListHost.h>
#include <sitewalker/core/WebAtom.h>
#include <sitewalker/core/WebMultiToolbar.h>
#include <sitewalker/core/WebToolBar.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class RecordingHost final : public ToolbarListHost
{
public:
    std::vector<std::string> downloads; // "url note"
    std::vector<std::string> opened;    // "url target"
    HRESULT StartDownload(std::string& url, std::unique_ptr<UrlNotification> note) override
    {
        downloads.push_back(url + " " + (note ? note->text : "-"));
        return S_OK;
    }
    void AddDownload(DownloadInFlight*) override {}
    void RemoveDownload(DownloadInFlight*) override {}
    void OpenInFrame(const std::string& url, const std::string& target) override
    {
        opened.push_back(url + " " + target);
    }
};

inline AtomRecord portal_record(std::int32_t id, const char* name, const char* type_path,
                                const char* parameters = "")
{
    AtomRecord record;
    record.id = id;
    record.name = name;
    record.server = "portal.test:8080";
    record.type_path = type_path;
    record.parameters = parameters;
    return record;
}

class PortalAtomTest : public ::testing::Test
{
protected:
    static constexpr const char* definition_url = "http://portal.test/p/toolbar.kvdc?USERNAME=u1";

    void SetUp() override
    {
        SetPluginHost(nullptr);
        PluginInitialize();
        plugin.record = new PluginInstance;
        plugin.record->toolbars->SetHost(&host);
    }
    void TearDown() override { PluginDestroyInstance(&plugin); }

    WebToolBar* add_toolbar(const char* protocol = "http", std::int32_t version_argument = 0)
    {
        ToolbarCreationRecord record;
        record.definition_url = definition_url;
        record.protocol = protocol;
        record.user_name = "u1";
        record.login_name = "u1";
        record.login_password = "pw";
        record.version_argument = version_argument;
        return plugin.record->toolbars->CreateToolbar(record, false);
    }

    // Delivers a definition (CR LF lines) for the toolbar `add_toolbar` made, as its download
    // would; its atoms are built when the stream ends.
    void deliver(const std::string& definition)
    {
        plugin.record->toolbars->GetToolbars().back()->SetLoading(true);
        DownloadStream stream{definition_url, nullptr, NP_NORMAL, {}};
        std::uint16_t type = 0;
        (void)PluginNewStream(&plugin, "application/KVDNComponent", &stream, false, &type);
        PluginWrite(&plugin, &stream, 0, definition);
        PluginDestroyStream(&plugin, &stream, NPRES_DONE);
        host.downloads.clear();
    }

    // The atom as its toolbar makes it; the image request it sends is forgotten.
    std::unique_ptr<WebAtom> create(WebToolBar& toolbar, AtomRecord record)
    {
        record.toolbar = &toolbar;
        std::unique_ptr<WebAtom> atom(toolbar.CreateAtom(record));
        host.downloads.clear();
        return atom;
    }

    PluginHandle plugin;
    RecordingHost host;
};
