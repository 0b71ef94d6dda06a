// Component atoms and folders: what they hand to a recording running component, and the server
// URL they open when the component cannot be reached or may not be.
#include <sitewalker/core/AllowedClasses.h>
#include <sitewalker/core/KVDCParser.h>
#include <sitewalker/core/PluginCore.h>
#include <sitewalker/core/ToolbarCreationRecord.h>
#include <sitewalker/core/ToolbarListHost.h>
#include <sitewalker/core/WebAtomClasses.h>
#include <sitewalker/core/WebMultiToolbar.h>
#include <sitewalker/core/WebToolBar.h>

#include <support/PlatformFixture.h>

#include <com/Com.h>
#include <com/ComPtr.h>

#include <platform/RegKey.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Downloads are logged with "download " in front and frame openings as the bare URL, so an
// expected list also tells which way an address was opened.
class OpenedLog final : public ToolbarListHost
{
public:
    std::vector<std::string> opened;
    HRESULT StartDownload(std::string& url, std::unique_ptr<UrlNotification>) override
    {
        opened.push_back("download " + url);
        return S_OK;
    }
    void AddDownload(DownloadInFlight*) override {}
    void RemoveDownload(DownloadInFlight*) override {}
    void OpenInFrame(const std::string& url, const std::string&) override { opened.push_back(url); }
};

// A running component: every call by name is recorded as "name(text)".
class RecordingComponent final : public DispatchObject<>
{
public:
    // The table gives each method name its dispatch id, and Call below sees only the id. The log
    // is held by reference and must outlive the component.
    explicit RecordingComponent(std::vector<std::string>& calls)
        : DispatchObject({{"ZLPortalAdminMsgProc", 1}, {"Open", 2}}), calls(calls)
    {
    }

protected:
    HRESULT Call(DISPID member, WORD, std::vector<VARIANT>& args, VARIANT&) override
    {
        // Two names are in the table, so an id other than 1 means "Open". Anything but exactly one
        // argument is logged as "?", which makes a wrong argument count fail the comparison.
        calls.push_back(std::string(member == 1 ? "ZLPortalAdminMsgProc" : "Open") + "(" +
                        (args.size() == 1 ? args[0].bstrVal() : std::string("?")) + ")");
        return S_OK;
    }

private:
    std::vector<std::string>& calls;
};

// The two ids differ only in their last digit. Both can be running, but only listed_class is ever
// written to the registry by these tests.
constexpr const char* stranger_class = "0E0E0E0E-1234-4A4A-9B9B-00000000C0DE";
constexpr const char* listed_class = "0E0E0E0E-1234-4A4A-9B9B-00000000C0DF";

class WebAtomXTest : public PlatformFixture
{
protected:
    // The order matters: the platform fixture and COM come first, then the plugin, then an
    // instance whose toolbar list gets the recording host before any toolbar is created in it.
    void SetUp() override
    {
        PlatformFixture::SetUp();
        ASSERT_EQ(CoInitialize(), S_OK);
        SetPluginHost(nullptr);
        PluginInitialize();
        plugin.record = new PluginInstance;
        plugin.record->toolbars->SetHost(&host);
        ToolbarCreationRecord record;
        record.definition_url = "http://portal.test/p/t.kvdc";
        record.target = "Desktop";
        record.protocol = "http";
        toolbar = plugin.record->toolbars->CreateToolbar(record, false);
        KVDCParser parser;
        KVDCParser::RecordList records;
        ToolbarCreationRecord info;
        // Only the header lines are parsed, with no atoms. The version given here is the 30000
        // that later appears after "kvnp$" in the server URLs.
        parser.Parse("#Version=30000\r\n#URL=srv\r\n", 0, records, info, true);
        toolbar->TakeHeader(parser);
    }
    // Undoes SetUp backwards. The components are revoked and released while COM is still up, and
    // the plugin instance with its toolbar goes before CoUninitialize.
    void TearDown() override
    {
        for (DWORD cookie : running)
            EXPECT_EQ(RevokeActiveObject(cookie), S_OK);
        components.clear();
        PluginDestroyInstance(&plugin);
        CoUninitialize();
        PlatformFixture::TearDown();
    }

    // The class id is the name of the registry value, written without braces, and its data stays
    // empty.
    static void allow_listed()
    {
        RegKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, AllowedClasses::registry_key), ERROR_SUCCESS);
        ASSERT_EQ(key.SetString(listed_class, ""), ERROR_SUCCESS);
    }

    // A recording component running under the class id.
    void run_component(const char* class_id)
    {
        CLSID clsid;
        ASSERT_TRUE(AllowedClasses::FromText(class_id, clsid));
        ComPtr<RecordingComponent> component(new RecordingComponent(calls));
        DWORD cookie = 0;
        // A strong registration holds its own reference to the component, so the object stays
        // alive until TearDown revokes the cookie saved below.
        ASSERT_TRUE(
            SUCCEEDED(RegisterActiveObject(component.get(), clsid, ACTIVEOBJECT_STRONG, &cookie)));
        running.push_back(cookie);
        components.push_back(component);
    }

    // The atom is attached to the toolbar's tree, so the pointer returned is only borrowed and
    // callers must not delete it. A null atom is reported and kept out of the tree.
    WebAtom* atom_of(const char* type_path, const std::string& parameters)
    {
        AtomRecord record;
        record.name = "A";
        record.server = "srv";
        record.type_path = type_path;
        record.parameters = parameters;
        WebAtom* atom = toolbar->CreateAtom(record);
        EXPECT_NE(atom, nullptr) << type_path;
        if (atom)
            toolbar->AttachAtoms({atom});
        return atom;
    }

    PluginHandle plugin;
    OpenedLog host;
    // Borrowed from the instance's toolbar list and never deleted here.
    WebToolBar* toolbar = nullptr;
    // Declared before components, so it is destroyed after them; the components write to it by
    // reference.
    std::vector<std::string> calls;
    std::vector<DWORD> running;
    std::vector<ComPtr<RecordingComponent>> components;
};

// GUID and MNAME are cut out of the text but their separators stay, so "GUID=A1&MNAME=Open&X=1"
// leaves "&&X=1". The cut takes every occurrence of the item's text: in the last row the "GUID=C3"
// inside the value of Y goes too. Without the items, a default class and method apply.
TEST_F(WebAtomXTest, ParametersNameTheComponentAndItsMethod)
{
    const struct
    {
        std::string parameters, class_id, method, rest;
    } cases[] = {
        {"GUID=A1&MNAME=Open&X=1", "A1", "Open", "&&X=1"},
        {"X=1", "F00E7FF0-0D06-11D3-A2DB-00104B060FFB", "ZLPortalAdminMsgProc", "X=1"},
        {"MNAME=Go&GUID=B2", "B2", "Go", "&"},
        {"X=1&GUID=C3&Y=GUID=C3", "C3", "ZLPortalAdminMsgProc", "X=1&&Y="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameters);
        for (const char* path : {"srv/AtomX/1", "srv/FolderX/2"}) {
            WebAtom* atom = atom_of(path, c.parameters);
            // The atom and the folder class each have their own GetComponentCall, so the class is
            // tried first. The reference cast throws if the atom is neither, which fails the test
            // instead of reading a null pointer.
            const ComponentCall* call = dynamic_cast<WebAtomX*>(atom)
                                            ? &dynamic_cast<WebAtomX*>(atom)->GetComponentCall()
                                            : &dynamic_cast<WebFolderX&>(*atom).GetComponentCall();
            EXPECT_EQ(call->GetClassId(), c.class_id);
            EXPECT_EQ(call->GetMethodName(), c.method);
            EXPECT_EQ(call->GetComponentParameters(), c.rest);
            EXPECT_EQ(atom->GetParameters(), c.parameters) << "the atom's own stay";
        }
    }
}

TEST_F(WebAtomXTest, RunningComponentTakesTheCallElseTheServerUrlOpens)
{
    allow_listed();
    WebAtom* fallback = atom_of("srv/AtomX/1", "X=1");
    // Nothing is running yet, so this first call has to end at the server URL. The same atom is
    // executed again further down, once its component runs.
    EXPECT_TRUE(fallback->Execute(nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(host.opened, std::vector<std::string>{"http://srv/kvnp$30000/srv/AtomX/1?X=1"});

    run_component(ComponentCall::default_class_id);
    run_component(listed_class);
    run_component(stranger_class);
    host.opened.clear();
    EXPECT_TRUE(fallback->Execute(nullptr, nullptr, 0, nullptr));
    // The class id is accepted with braces here and without them in the last case.
    EXPECT_TRUE(atom_of("srv/AtomX/2", std::string("GUID={") + listed_class + "}&MNAME=Open&X=2")
                    ->Execute(nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(calls, (std::vector<std::string>{"ZLPortalAdminMsgProc(X=1)", "Open(&&X=2)"}));
    EXPECT_TRUE(host.opened.empty());

    // Running, but not a class this machine lets the portal reach: the server URL it is.
    EXPECT_TRUE(atom_of("srv/AtomX/3", std::string("GUID=") + stranger_class + "&X=3")
                    ->Execute(nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(calls.size(), 2u);
    // The GUID item is left out of the server URL as well, but its separator remains, hence
    // "?&X=3".
    EXPECT_EQ(host.opened, std::vector<std::string>{"http://srv/kvnp$30000/srv/AtomX/3?&X=3"});
}

TEST_F(WebAtomXTest, ItemCommandsPrepareOneCall)
{
    // No registry entry is made in this test, and the default class still receives its calls.
    run_component(ComponentCall::default_class_id);
    // A known item command runs at once, with its Action in place of the RSRC_MENU item, and
    // Execute afterwards sends the full parameters again. The unknown command 32999 only leaves
    // "X=1" prepared: the next Execute uses that up, and the one after it sends the full text.
    // Three commands and three executions therefore make five calls.
    WebAtom* atom = atom_of("srv/AtomX/1", "X=1&RSRC_MENU=MENU_ITEM");
    atom->OnMenuCommand(ID_ATOM_DUPLICATE_ITEM);
    atom->Execute(nullptr, nullptr, 0, nullptr);
    atom->OnMenuCommand(ID_ATOM_EDIT_ITEM);
    atom->OnMenuCommand(32999); // no item command: prepared, not run
    atom->Execute(nullptr, nullptr, 0, nullptr);
    atom->Execute(nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "ZLPortalAdminMsgProc(X=1&Action=5)",
                         "ZLPortalAdminMsgProc(X=1&RSRC_MENU=MENU_ITEM)",
                         "ZLPortalAdminMsgProc(X=1&Action=2)",
                         "ZLPortalAdminMsgProc(X=1)",
                         "ZLPortalAdminMsgProc(X=1&RSRC_MENU=MENU_ITEM)",
                     }));
}

// Unlike a component atom, the folder runs on the unknown command 32999 too and sends what is left
// without the menu item, "C=1".
TEST_F(WebAtomXTest, FolderCommandsSetTheirItemsAndRunTheFolder)
{
    run_component(ComponentCall::default_class_id);
    const struct
    {
        int command;
        std::string sent;
    } cases[] = {
        {ID_ATOM_EDIT_CHANNEL, "C=1&Action=1"},
        {ID_ATOM_ROLE_DEFINITION, "C=1&ModulID=2&ItemID=2"},
        {ID_ATOM_ADD_CHANNEL, "C=1&Action=3&ChannelID="},
        {32809, "C=1&TopicID=3&Action=4&ItemID="},
        {32810, "C=1&TopicID=99&Action=4&ItemID="},
        {32814, "C=1&TopicID=10&Action=4&ItemID="},
        {32819, "C=1&TopicID=98&Action=4&ItemID="},
        {ID_ATOM_IMPORT_ITEM, "C=1&Action=6&ItemID=&TopicID=13"},
        {32999, "C=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        calls.clear();
        // Each case gets a new folder, because running one can change its parameters.
        WebAtom* folder = atom_of("srv/FolderX/2", "C=1&RSRC_MENU=MENU_CHANNEL");
        folder->OnMenuCommand(c.command);
        EXPECT_EQ(calls, std::vector<std::string>{"ZLPortalAdminMsgProc(" + c.sent + ")"});
    }
}

TEST_F(WebAtomXTest, PortalEditorDecidesWhetherTheFolderCallsTheComponent)
{
    run_component(ComponentCall::default_class_id);
    WebAtom* editing = atom_of("srv/FolderX/1", "PORTAL_EDITOR=YES&C=1");
    EXPECT_TRUE(editing->Execute(nullptr, nullptr, 0, nullptr));
    EXPECT_TRUE(calls.empty()) << "the editor is on: the folder opens as a folder";
    EXPECT_EQ(host.opened, std::vector<std::string>{
                               "http://srv/kvnp$30000/srv/FolderX/1?PORTAL_EDITOR=YES&C=1"});

    // The component still receives the text with RCLICK, and only the folder's own parameters turn
    // to YES. That is the form of the first folder above, which opened as a folder.
    WebAtom* rclick = atom_of("srv/FolderX/2", "PORTAL_EDITOR=RCLICK&C=1");
    EXPECT_TRUE(rclick->Execute(nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(calls, std::vector<std::string>{"ZLPortalAdminMsgProc(PORTAL_EDITOR=RCLICK&C=1)"});
    EXPECT_EQ(rclick->GetParameters(), "PORTAL_EDITOR=YES&C=1");

    calls.clear();
    WebAtom* menu = atom_of("srv/FolderX/3", "C=1");
    // The menu command works on a folder with no PORTAL_EDITOR item at all. The mark is added to
    // the folder's own parameters but does not appear in the text sent to the component.
    menu->OnMenuCommand(ID_ATOM_NEW_CHANNEL);
    EXPECT_EQ(calls, std::vector<std::string>{"ZLPortalAdminMsgProc(C=1&Action=3&ChannelID=)"});
    EXPECT_EQ(menu->GetParameters(), "C=1&PORTAL_EDITOR=YES")
        << "RCLICK, then the call made it YES";
}

} // namespace
