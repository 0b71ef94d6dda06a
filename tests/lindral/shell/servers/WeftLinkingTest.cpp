// The navigator control's notify blocks against the program's own Weft linking server, served
// in this process as the control reaches it: by class id, through the interfaces' slots.
#include <shell/servers/ComServers.h>

#include <sitewalker/core/ToolbarListHost.h>
#include <sitewalker/core/WebAction.h>
#include <sitewalker/core/WebMultiToolbar.h>

#include <com/Com.h>
#include <com/ComPtr.h>
#include <com/NavigatorInterfaces.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each piece goes through AppendCountedString, so a packed list can itself be one item of an outer
// list, as the ORDERS lists below are.
std::string items(std::initializer_list<std::string_view> list)
{
    std::string text;
    for (std::string_view item : list)
        AppendCountedString(text, item);
    return text;
}

// Keeps each error box as "code text number", so a test can compare the whole box in one string.
// Downloads are accepted with S_OK and dropped.
class BoxHost : public ToolbarListHost
{
public:
    HRESULT StartDownload(std::string&, std::unique_ptr<UrlNotification>) override { return S_OK; }
    void AddDownload(DownloadInFlight*) override {}
    void RemoveDownload(DownloadInFlight*) override {}
    void ShowErrorBox(std::int16_t code, unsigned, const std::string& text, long number) override
    {
        boxes.push_back(std::to_string(code) + " " + text + " " + std::to_string(number));
    }
    std::vector<std::string> boxes;
};

TEST(WeftLinkingTest, ProgramsServerTakesDataAndMessagesButNoCursors)
{
    ASSERT_EQ(CoInitialize(), S_OK);
    {
        // The inner scope makes the factory pointer, the list and the host go before
        // CoUninitialize.
        ComPtr<IClassFactory> factory(CWeft::factory());
        DWORD cookie = 0;
        ASSERT_EQ(CoRegisterClassObject(CLSID_Weft, factory.get(), CLSCTX_INPROC_SERVER,
                                        REGCLS_MULTIPLEUSE, &cookie),
                  S_OK);
        BoxHost host;
        WebMultiToolbar list;
        list.SetHost(&host);
        const std::string weft = "{94A37A53-B527-11D2-B913-00105AAFE402}";
        // A new action for each block keeps one block's parsed state out of the next; the result
        // is what Execute returns.
        const auto run = [&](const std::string& body) {
            WebActionNotify action;
            const std::string block = "<START_NSNOTIFY>" + body + "<END_NSNOTIFY>";
            EXPECT_TRUE(action.Parse(block));
            return action.Execute(&list, nullptr);
        };
        // The three blocks share this tail, so they differ in the part in front of it.
        const std::string linking = items({"1", weft, "u1", "pw", weft});
        EXPECT_EQ(run(items({"ORD", "2", "2", items({"ORDERS", "1", "ORDNO", "1"}),
                             items({"1", "4711"})}) +
                      linking),
                  S_OK);
        EXPECT_EQ(run(items({"ORD", "2", "Z", "Hello"}) + linking), S_OK);
        // Checked before the refused block, so the box found afterwards can come from that block
        // alone.
        EXPECT_TRUE(host.boxes.empty());
        EXPECT_EQ(run(items({"ORD", "2", "3", "N", "", "", "", ""}) + linking), E_NOINTERFACE);
        EXPECT_EQ(host.boxes, std::vector<std::string>{"-1010 WeftCursorData " +
                                                       std::to_string(E_NOINTERFACE)});
        // Revoked while the factory pointer is still held and COM is still initialized.
        EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    }
    CoUninitialize();
}

} // namespace
