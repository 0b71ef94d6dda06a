// The wrapper of the navigator control against a recording control that answers by name: the
// portal tab's calls in order, the arguments of every member, unknown names, a replaced control.
#include <shell/servers/CSitewalker.h>

#include <support/PlatformFixture.h>
#include <support/TevoTestKit.h>

#include <com/DispatchObject.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Answers the names it is made with (ids from 1) and records each call as
// "name:kind(arg,arg)"; property gets answer "<name>-value", methods 7.
class RecordingControl final : public DispatchObject<>
{
public:
    // The base class is built before the members, so members_of still reads the whole parameter,
    // and the move into the member comes after it. The vector behind calls belongs to the test and
    // has to outlive the calls made on the control.
    explicit RecordingControl(std::vector<std::string> names, std::vector<std::string>& calls)
        : DispatchObject<>(members_of(names)), names(std::move(names)), calls(calls)
    {
    }

protected:
    HRESULT Call(DISPID member, WORD flags, std::vector<VARIANT>& args, VARIANT& result) override
    {
        // The id is checked before it serves as an index. With a single name, ids 0 and 2 both get
        // DISP_E_MEMBERNOTFOUND and leave no record.
        if (member < 1 || member > static_cast<DISPID>(names.size()))
            return DISP_E_MEMBERNOTFOUND;
        const std::string& name = names[member - 1];
        // The get flag is tested first, so a call carrying both the get and the method flag is
        // recorded as a get.
        std::string text = name + (flags & DISPATCH_PROPERTYGET   ? ":get("
                                   : flags & DISPATCH_PROPERTYPUT ? ":put("
                                                                  : ":call(");
        // Arguments are written in the order in which Call receives them. The conversion goes into
        // a separate VARIANT, so the number 3 is shown as "3" while args keeps its type.
        for (std::size_t i = 0; i < args.size(); ++i) {
            VARIANT shown;
            // A dispatch argument that has no text form is named by its type alone, so a null
            // pointer is shown as "dispatch" too.
            text += (i ? "," : "") + (SUCCEEDED(VariantChangeType(shown, args[i], VT_BSTR))
                                          ? shown.bstrVal()
                                          : std::string(args[i].vt() == VT_DISPATCH ? "dispatch"
                                                                                   : "?"));
        }
        calls.push_back(text + ")");
        result = flags & DISPATCH_PROPERTYGET ? VARIANT::Bstr(name + "-value") : VARIANT::I4(7);
        return S_OK;
    }

private:
    static std::vector<DispatchMember> members_of(const std::vector<std::string>& names)
    {
        std::vector<DispatchMember> members;
        // Ids are the position plus one, which Call undoes when it indexes names; the two have to
        // change together.
        for (std::size_t i = 0; i < names.size(); ++i)
            members.push_back({names[i], static_cast<DISPID>(i + 1)});
        return members;
    }
    std::vector<std::string> names;
    std::vector<std::string>& calls;
};

// The position in this list gives the id: "src" is 1, "Connect" 13 and "AddToolbarSpecial" 20. The
// tests compare names only, so the order may change.
const std::vector<std::string> all_members = {
    "src",          "target",         "externalUrlHandling", "username",      "protocolName",
    "ISAPIDllPath", "autoSize",       "lookType",            "requestSenderCLSID", "GoToUrl",
    "GetNextDataAsync", "RedirectURL", "Connect",            "AddToolbar",    "ActivateToolbar",
    "SetExternalMgr", "RefreshToolbar", "CallComponent",     "SetActiveMode", "AddToolbarSpecial"};

class CSitewalkerTest : public PlatformFixture
{
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        setting = std::make_unique<LinkSetting>(top);
    }
    void TearDown() override
    {
        // The setting goes before the base class tears down, the reverse of the order in SetUp.
        setting.reset();
        PlatformFixture::TearDown();
    }
    int logged_27() const
    {
        // The tests expect one entry with code 27 for each call on a name the control does not
        // know.
        int n = 0;
        for (const LoggedEntry& entry : setting->log())
            n += entry.code == 27;
        return n;
    }
    std::unique_ptr<LinkSetting> setting;
    std::vector<std::string> calls;
};

TEST_F(CSitewalkerTest, ThePortalTabsCallsReachTheControlByNameInOrder)
{
    CSitewalker window;
    window.set_control(new RecordingControl(all_members, calls));
    window.SetSrc("http://portal/toolbars.xml");
    window.SetTarget("main");
    window.SetUsername("jdoe");
    window.SetRequestSenderCLSID("{A85CAE89-910D-11D3-9930-00805FC1C6BC}");
    window.Connect();
    window.SetActiveMode(1);
    // Comparing whole vectors also fixes the number of calls, so a repeated or additional call
    // fails the test as a wrong order would.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "src:put(http://portal/toolbars.xml)", "target:put(main)",
                         "username:put(jdoe)",
                         "requestSenderCLSID:put({A85CAE89-910D-11D3-9930-00805FC1C6BC})",
                         "Connect:call()", "SetActiveMode:call(1)"}));
    EXPECT_EQ(logged_27(), 0);
}

TEST_F(CSitewalkerTest, EveryMemberPassesItsArgumentsAsTheControlTakesThem)
{
    CSitewalker window;
    window.set_control(new RecordingControl(all_members, calls));
    EXPECT_EQ(window.GetProtocolName(), "protocolName-value");
    window.SetAutoSize(3);
    window.SetLookType(10);
    window.GoToUrl(VARIANT::Bstr("http://h"));
    window.GetNextDataAsync(VARIANT::Bstr("d"), 4);
    // The 7 is the answer of RecordingControl to a method, so it shows that the control's result
    // comes back through the wrapper.
    EXPECT_EQ(window.RedirectURL("http://r", 2), 7);
    // Every argument has a different value, so two that change places show up in the recorded
    // text.
    EXPECT_EQ(window.AddToolbar("s", "t", "u", "http", "/isapi", 5), 7);
    window.ActivateToolbar(9);
    window.SetExternalMgr(nullptr);
    window.RefreshToolbar("bar");
    EXPECT_EQ(window.CallComponent("a", "b", "c", "d", nullptr), 7);
    EXPECT_EQ(window.AddToolbarSpecial("x", "y"), 7);
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "protocolName:get()", "autoSize:put(3)", "lookType:put(10)",
                         "GoToUrl:call(http://h)", "GetNextDataAsync:call(d,4)",
                         "RedirectURL:call(http://r,2)", "AddToolbar:call(s,t,u,http,/isapi,5)",
                         "ActivateToolbar:call(9)", "SetExternalMgr:call(dispatch)",
                         "RefreshToolbar:call(bar)", "CallComponent:call(a,b,c,d,dispatch)",
                         "AddToolbarSpecial:call(x,y)"}));
}

TEST_F(CSitewalkerTest, AnUnknownNameIsLoggedOnEachCallAndNothingIsCalled)
{
    CSitewalker window;
    // A control whose first member would be reached by id 0 or 1 if the wrapper went on.
    window.set_control(new RecordingControl({"src"}, calls));
    window.Connect();
    window.Connect();
    // The failed get yields an empty text and the failed method below yields -1, which a caller
    // can tell from the control's 7.
    EXPECT_EQ(window.GetUsername(), "");
    EXPECT_EQ(window.AddToolbarSpecial("x", "y"), -1);
    EXPECT_TRUE(calls.empty());
    // The four entries are the two Connect calls, the get and AddToolbarSpecial; the second
    // Connect is logged again although the name is the same.
    EXPECT_EQ(logged_27(), 4);
}

TEST_F(CSitewalkerTest, AControlReplacedInTheWindowIsServed)
{
    CSitewalker window;
    window.set_control(new RecordingControl({"Connect"}, calls));
    window.Connect();
    std::vector<std::string> second_calls;
    // "Connect" has id 1 in the first control and id 2 here, where 1 is "username". An id kept
    // from the first control would therefore reach the wrong member.
    window.set_control(new RecordingControl({"username", "Connect"}, second_calls));
    window.SetUsername("jdoe");
    window.Connect();
    EXPECT_EQ(calls, (std::vector<std::string>{"Connect:call()"}));
    EXPECT_EQ(second_calls, (std::vector<std::string>{"username:put(jdoe)", "Connect:call()"}));
    EXPECT_EQ(logged_27(), 0);
}

} // namespace
