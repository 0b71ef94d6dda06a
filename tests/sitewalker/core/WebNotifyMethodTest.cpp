// Notify blocks delivered through a recording Weft linking server, called through the linking
// interfaces' slots, and the classes a block may reach.
#include <sitewalker/core/AllowedClasses.h>
#include <sitewalker/core/ToolbarListHost.h>
#include <sitewalker/core/WebAction.h>
#include <sitewalker/core/WebMultiToolbar.h>
#include <sitewalker/core/WebNotifyMethod.h>

#include <support/ActionBlockKit.h>
#include <support/ComObjectKit.h>

#include <support/PlatformFixture.h>

#include <com/Com.h>
#include <com/ComPtr.h>
#include <com/NavigatorInterfaces.h>

#include <platform/RegKey.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

// Parses Notify blocks from text, runs them against a toolbar list and checks two ends: the calls
// that arrive at an in-process COM server and the boxes that arrive at the list's host. A test
// registers a class factory under a new class id, allows that id in the registry and then runs
// blocks naming it. Servers from one factory write into one WeftLog, compared in order. Query,
// data and cursor methods return 3 to 6, so a run's result tells which was reached. The logs are
// locals of the tests and must outlive the servers referring to them.
std::string text(const char* value)
{
    // A null argument is logged as a word of its own, so it stays distinct from an empty text, and
    // std::string is never built from a null pointer.
    return value ? std::string(value) : std::string("(null)");
}

// What the recording linking servers of one class were asked, in order.
struct WeftLog
{
    // Counts constructions, so a test can show that a class was not even created, which an empty
    // call list alone would not prove.
    int made = 0;
    int login_failures = 0; // the next logins that fail
    bool offers_cursor = true;
    std::vector<std::string> calls;
};

class RecordingWeft final
    : public NamelessDispatchObject<RecordingWeft, IWeftApp, IWeftQuery, IWeftData, WeftCursorData>
{
    friend TestComObject;

public:
    // The log is kept by reference and shared by the servers of one factory: two blocks that
    // create two objects still give one list of calls.
    explicit RecordingWeft(WeftLog& log) : log(log) { ++log.made; }

    HRESULT QueryInterface(const IID& riid, void** out) override
    {
        // Only the cursor interface is withheld, and only while the log says so. The null pointer
        // makes this a refusal: the block that needs the interface ends with E_NOINTERFACE, while
        // the login through IWeftApp still works.
        if (riid == IID_WeftCursorData && !log.offers_cursor)
            return answer_query(out, static_cast<IWeftApp*>(nullptr));
        return NamelessDispatchObject::QueryInterface(riid, out);
    }

    HRESULT Login(const char* name, const char* password) override
    {
        // Logged before the outcome is decided, so a failed login shows in the list too. With
        // login_failures at 1 the first login returns E_FAIL and the second S_OK.
        log.calls.push_back("Login(" + text(name) + "," + text(password) + ")");
        if (log.login_failures > 0) {
            --log.login_failures;
            return E_FAIL;
        }
        return S_OK;
    }
    // The failure is returned on purpose of the check: a block that sends a message must end with
    // the login's result or 0, never with this E_FAIL.
    HRESULT ShowMessage(const char* message) override
    {
        log.calls.push_back("ShowMessage(" + text(message) + ")");
        return E_FAIL; // not taken
    }
    HRESULT StartApplication(const char* application, const char* arguments,
                             const char* mode) override
    {
        // Logged as "Query", the word the expected lists use. The result 3 is positive, hence a
        // success as an HRESULT, and must come back from the run unchanged.
        log.calls.push_back("Query(" + text(application) + "," + text(arguments) + "," +
                            text(mode) + ")");
        return 3;
    }
    HRESULT SetData(const char* application, const char* table, const char* values,
                    const char* mode) override
    {
        log.calls.push_back("SetData(" + text(application) + "," + text(table) + "," +
                            text(values) + "," + text(mode) + ")");
        return 4;
    }
    HRESULT OpenCursorWithCallback(IDispatch* caller, std::int32_t number, VARIANT cursor,
                                   const char* application, const char* table, const char* values,
                                   const char* mode) override
    {
        // The caller is logged as present or absent, since its address differs from run to run and
        // could not be compared with a fixed text.
        log.calls.push_back("OpenCursorWithCallback(" + std::string(caller ? "control" : "none") +
                            "," + std::to_string(number) + "," + cursor.bstrVal() + "," +
                            text(application) + "," + text(table) + "," + text(values) + "," +
                            text(mode) + ")");
        return 5;
    }
    HRESULT OpenCursor(VARIANT cursor, const char* application, const char* table,
                       const char* values, const char* mode) override
    {
        log.calls.push_back("OpenCursor(" + cursor.bstrVal() + "," + text(application) + "," +
                            text(table) + "," + text(values) + "," + text(mode) + ")");
        return 6;
    }

private:
    // Private, so code outside the class and its friend can neither delete a server nor put one on
    // the stack; its life is left to the reference count.
    ~RecordingWeft() = default;
    WeftLog& log;
};

// The control, as far as a linking server sees it.
class PlainControl final : public DispatchObject<>
{
public:
    PlainControl() : DispatchObject({}) {}

protected:
    // Refuses whatever is called: the blocks need a control that is not null, and the recording
    // server looks at no more than that.
    HRESULT Call(DISPID, WORD, std::vector<VARIANT>&, VARIANT&) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }
};

// Comparable as a whole, so one comparison of vectors checks the number of boxes, their order and
// their four values.
struct Box
{
    std::int16_t code;
    unsigned style;
    std::string text;
    long number;
    friend bool operator==(const Box&, const Box&) = default;
};

// Stands in for the control as the list's host. Boxes are stored instead of shown, and the
// download calls do nothing.
class BoxHost : public ToolbarListHost
{
public:
    HRESULT StartDownload(std::string&, std::unique_ptr<UrlNotification>) override { return S_OK; }
    void AddDownload(DownloadInFlight*) override {}
    void RemoveDownload(DownloadInFlight*) override {}
    void ShowErrorBox(std::int16_t code, unsigned style, const std::string& text,
                      long number) override
    {
        boxes.push_back({code, style, text, number});
    }
    std::vector<Box> boxes;
};

// A class id no other test uses: the login list lasts as long as the process.
CLSID fresh_class()
{
    // Counted up before use, so the first id has Data1 0x5EED0001. Being static, the counter goes
    // on across the tests of the process and does not start again with each fixture.
    static std::uint32_t next = 0x5EED0000;
    CLSID clsid = make_guid("00000000-7A11-4C1A-9A55-00000000C1D0");
    clsid.Data1 = ++next;
    return clsid;
}

std::string unbraced(const CLSID& clsid)
{
    // Cuts the first and last character, the braces: the 38 characters of a written class id
    // become 36.
    const std::string braced = StringFromCLSID(clsid);
    return braced.substr(1, braced.size() - 2);
}

class WebNotifyMethodTest : public PlatformFixture
{
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        // S_OK and not just success: S_FALSE would mean COM was still initialised on this thread,
        // so an earlier test had not balanced its calls.
        ASSERT_EQ(CoInitialize(), S_OK);
        list.SetHost(&host);
    }
    void TearDown() override
    {
        // Runs after the test's body, whose logs are gone by then: the factories may only be
        // dropped here, not asked for another server. They go before CoUninitialize, which ends
        // the COM state they are registered in.
        for (DWORD cookie : cookies)
            EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
        CoUninitialize();
        PlatformFixture::TearDown();
    }

    // A recording linking server registered in this process under a fresh class id, allowed
    // by the machine's list when `allowed`.
    CLSID weft_class(WeftLog& log, bool allowed = true)
    {
        const CLSID clsid = fresh_class();
        register_weft(clsid, log);
        // The id is registered in either case. A class that is not allowed is thus refused because
        // of the list, not because COM cannot find it.
        if (allowed)
            allow(StringFromCLSID(clsid));
        return clsid;
    }
    // Returns void because the ASSERT macros need that. A failure leaves this helper, not the
    // test, which then runs with an id nobody serves.
    void register_weft(const CLSID& clsid, WeftLog& log)
    {
        // The factory captures the log by reference, so the caller's log has to live for as long
        // as blocks may create servers of this class.
        ComPtr<IClassFactory> factory(new ClassFactory([&log](const IID& riid, void** out) {
            auto* weft = static_cast<IWeftApp*>(new RecordingWeft(log));
            // This reference holds the new object while it is queried and is given back
            // afterwards, so a caller that was answered is left with the one QueryInterface took
            // for it.
            weft->AddRef();
            const HRESULT hr = weft->QueryInterface(riid, out);
            weft->Release();
            return hr;
        }));
        DWORD cookie = 0;
        ASSERT_EQ(CoRegisterClassObject(clsid, factory.get(), CLSCTX_INPROC_SERVER,
                                        REGCLS_MULTIPLEUSE, &cookie),
                  S_OK);
        cookies.push_back(cookie);
    }
    // The class stands in the name of a registry value, written exactly as given. Tests can
    // therefore enter braced ids, unbraced ids and text that is no id.
    static void allow(const std::string& name, RegRoot root = HKEY_LOCAL_MACHINE)
    {
        RegKey key;
        ASSERT_EQ(key.Create(root, AllowedClasses::registry_key), ERROR_SUCCESS);
        ASSERT_EQ(key.SetString(name, ""), ERROR_SUCCESS);
    }

    // Parses and runs a block as the control does; the block must parse.
    std::int32_t run(const std::string& block, IDispatch* control = nullptr)
    {
        // A block that does not parse is reported with its text, but the run goes on, as EXPECT
        // does not return.
        WebActionNotify action;
        EXPECT_TRUE(action.Parse(block)) << block;
        return action.Execute(&list, control);
    }

    // Declared before the list, which is given a pointer to it: members are destroyed in reverse
    // order, so the list goes first.
    BoxHost host;
    WebMultiToolbar list;
    std::vector<DWORD> cookies;
};

// Each run parses a new action, so the login remembered from the first cannot live in the action.
// One id serves as application and data server here.
TEST_F(WebNotifyMethodTest, SecondQueryForTheSameServerSendsNoLogin)
{
    WeftLog log;
    const std::string id = unbraced(weft_class(log));
    EXPECT_EQ(run(blocks::query(id, id)), 3);
    EXPECT_EQ(run(blocks::query(id, id)), 3);
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"Login(u1,pw)", "Query(ORD,a=1,2)", "Query(ORD,a=1,2)"}));
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(WebNotifyMethodTest, DataBlockHandsOnItsTaggedAndHeadedTexts)
{
    WeftLog log;
    const std::string id = unbraced(weft_class(log));
    EXPECT_EQ(run(blocks::data(id, id)), 4);
    // The table field is left empty while a value list is still given. Both texts then reach
    // SetData as null, not as empty strings, and the login of the first block still holds.
    EXPECT_EQ(
        run(blocks::notify({"ORD", "2", "2", "", blocks::value_list(), "1", id, "u1", "pw", id})),
        4);
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{
                  "Login(u1,pw)",
                  "SetData(ORD,<TABLE>ORDERS</TABLE><KEY><FIELD>ORDNO</FIELD><FIELD>POS</FIELD>"
                  "</KEY><NUM_REC>12</NUM_REC>,0003abc 0000 ,2)",
                  "SetData(ORD,(null),(null),2)"}));
}

TEST_F(WebNotifyMethodTest, CursorBlockOpensTheCursorWithItsComponent)
{
    WeftLog log;
    const std::string id = unbraced(weft_class(log));
    const std::string cursor = "CRLTN.QueryNumber=3&CRLTN.BlockSize=10";
    ComPtr<IDispatch> control(new PlainControl);
    // The flag chooses the method: Y goes to OpenCursorWithCallback with the control and returns
    // 5, N goes to OpenCursor without it and returns 6.
    for (const char* flag : {"Y", "N"})
        EXPECT_EQ(run(blocks::notify({"ORD", "2", "3", flag, cursor, blocks::table_record(), "",
                                      "srv/ExternalData[Tevo]/7", "1", id, "u1", "pw", id}),
                      control.get()),
                  *flag == 'Y' ? 5 : 6);
    // The block names just a query number and a block size. The server gets the whole descriptor
    // in a fixed order: 3 and 10 are kept, the other fields are filled in, and the component id
    // from the block is put at the end.
    const std::string full = "CRLTN.UseCache=FALSE&CRLTN.QueryNumber=3&CRLTN.UseHDQ=FALSE&"
                             "CRLTN.QueryStatement=&CRLTN.CurrentPosition=0&CRLTN.BlockSize=10&"
                             "CRLTN.CMPID=srv/ExternalData[Tevo]/7";
    const std::string table = "<TABLE>ORDERS</TABLE><KEY><FIELD>ORDNO</FIELD><FIELD>POS</FIELD></"
                              "KEY><NUM_REC>12</NUM_REC>";
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"Login(u1,pw)",
                                        "OpenCursorWithCallback(control,7," + full + ",ORD," +
                                            table + ",(null),2)",
                                        "OpenCursor(" + full + ",ORD," + table + ",(null),2)"}));
}

TEST_F(WebNotifyMethodTest, MissingInterfaceShowsItsNameAfterTheLogin)
{
    WeftLog log;
    // Read by the server at each QueryInterface, so it has to be set before the run.
    log.offers_cursor = false;
    const std::string id = unbraced(weft_class(log));
    EXPECT_EQ(run(blocks::notify({"ORD", "2", "3", "N", "", "", "", "", "1", id, "u1", "pw", id})),
              E_NOINTERFACE);
    // The login stands alone in the list: the cursor interface is asked for after it, and without
    // that interface no cursor call follows.
    EXPECT_EQ(log.calls, std::vector<std::string>{"Login(u1,pw)"});
    EXPECT_EQ(host.boxes,
              (std::vector<Box>{{-1010, error_box_stop, "WeftCursorData", E_NOINTERFACE}}));
}

TEST_F(WebNotifyMethodTest, ClassIdsThatAreNoIdsStopBeforeTheLogin)
{
    WeftLog log;
    const std::string id = unbraced(weft_class(log));
    const struct
    {
        std::string app, data, shown;
    } cases[] = {{"xyz", id, "xyz"}, {id, "xyz", "xyz"}, {"", id, ""}, {"{" + id, id, "{" + id}};
    // Both ids are checked before anything is created: in the second case the application id is
    // good, yet no server is made. The box shows the text that failed as it was written, including
    // one with an opening brace and no closing one.
    for (const auto& c : cases) {
        host.boxes.clear();
        EXPECT_EQ(run(blocks::query(c.app, c.data)), 1705);
        EXPECT_EQ(host.boxes, (std::vector<Box>{{-1015, error_box_stop, c.shown, 0}}));
    }
    EXPECT_EQ(log.made, 0);
    EXPECT_TRUE(log.calls.empty());
}

// The login is remembered by the class id, not by its spelling. The second run swaps braced and
// unbraced, and no second login is sent.
TEST_F(WebNotifyMethodTest, BracedAndUnbracedIdsNameTheSameServer)
{
    WeftLog log;
    const CLSID clsid = weft_class(log);
    EXPECT_EQ(run(blocks::query(StringFromCLSID(clsid), unbraced(clsid))), 3);
    EXPECT_EQ(run(blocks::query(unbraced(clsid), StringFromCLSID(clsid))), 3);
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"Login(u1,pw)", "Query(ORD,a=1,2)", "Query(ORD,a=1,2)"}));
}

TEST_F(WebNotifyMethodTest, FailedLoginIsTriedAgainNextTime)
{
    WeftLog log;
    log.login_failures = 1;
    const std::string id = unbraced(weft_class(log));
    // The failed login ends the run with its own result and the query is not sent. It is not
    // remembered as done, so the next run logs in again before its query.
    EXPECT_EQ(run(blocks::query(id, id)), E_FAIL);
    EXPECT_EQ(run(blocks::query(id, id)), 3);
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"Login(u1,pw)", "Login(u1,pw)", "Query(ORD,a=1,2)"}));
    EXPECT_TRUE(host.boxes.empty()) << "a failed login ends silently";
}

TEST_F(WebNotifyMethodTest, MessagesGoToTheServerOrTheControlsBox)
{
    WeftLog log;
    const std::string id = unbraced(weft_class(log));
    const std::string to_server = blocks::notify({"ORD", "2", "Z", "Hi", "1", id, "u1", "pw", id});
    // The first run logs in and returns that result. The second has no login to make and ends with
    // 0, although ShowMessage answers E_FAIL both times.
    EXPECT_EQ(run(to_server), S_OK) << "the login's result: the message's is not taken";
    EXPECT_EQ(run(to_server), 0);
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"Login(u1,pw)", "ShowMessage(Hi)", "ShowMessage(Hi)"}));
    EXPECT_TRUE(host.boxes.empty());

    EXPECT_EQ(run(blocks::message("Hello")), 0);
    EXPECT_EQ(host.boxes, (std::vector<Box>{{-1055, error_box_information, "Hello", 0}}));
    // Called directly, without a parsed block, the internal notifier refuses a query method and
    // shows nothing: the one box counted is the Hello from above.
    WebNotifyMethodInternal internal(&list);
    NotifyData query;
    query.method = '1';
    EXPECT_EQ(internal.Notify(query, nullptr), E_FAIL);
    EXPECT_EQ(host.boxes.size(), 1u);
}

TEST_F(WebNotifyMethodTest, ClassesNotAllowedAreNeverCreated)
{
    WeftLog app_log, data_log;
    // Both application classes write into app_log, so its counts cover the refused one and the
    // allowed one together.
    const CLSID app = weft_class(app_log, false);
    const CLSID data = weft_class(data_log);
    const CLSID allowed_app = weft_class(app_log);
    // Allowed only for the user, who may not widen the machine's list.
    allow(StringFromCLSID(app), HKEY_CURRENT_USER);

    // The application class is refused first, so the data server is not created either, although
    // its class is allowed.
    EXPECT_EQ(run(blocks::query(unbraced(app), unbraced(data))), E_ACCESSDENIED);
    EXPECT_EQ(host.boxes,
              (std::vector<Box>{{-1010, error_box_stop, "IID_IWeftApp", E_ACCESSDENIED}}));
    EXPECT_EQ(app_log.made, 0);
    EXPECT_EQ(data_log.made, 0);

    host.boxes.clear();
    const CLSID stranger = weft_class(data_log, false);
    // Now the application class is allowed and its login is made; the data class is refused
    // afterwards. The box names the interface that was wanted from the refused class.
    EXPECT_EQ(run(blocks::query(unbraced(allowed_app), unbraced(stranger))), E_ACCESSDENIED);
    EXPECT_EQ(host.boxes,
              (std::vector<Box>{{-1010, error_box_stop, "IWeftQuery", E_ACCESSDENIED}}));
    EXPECT_EQ(app_log.calls, std::vector<std::string>{"Login(u1,pw)"});
    EXPECT_EQ(data_log.made, 0);
}

TEST_F(WebNotifyMethodTest, AllowedClassesAreTheFixedOnesAndTheMachinesList)
{
    const CLSID added = fresh_class();
    const CLSID added_unbraced = fresh_class();
    const CLSID other = fresh_class();
    // Checked before the list is filled, so the later true results can only come from the entries
    // added in between.
    for (const CLSID& clsid : {added, added_unbraced, other})
        EXPECT_FALSE(AllowedClasses::IsAllowed(clsid));
    EXPECT_TRUE(AllowedClasses::IsAllowed(CLSID_Weft));
    EXPECT_TRUE(AllowedClasses::IsAllowed(make_guid("F00E7FF0-0D06-11D3-A2DB-00104B060FFB")));

    allow(StringFromCLSID(added));
    allow(unbraced(added_unbraced));
    // An entry that is no class id must neither stop the list from being read nor let an id
    // through. The GUID_NULL check below covers a parse that fails and leaves a null id.
    allow("not a class id");
    allow(StringFromCLSID(other), HKEY_CURRENT_USER);
    EXPECT_TRUE(AllowedClasses::IsAllowed(added));
    EXPECT_TRUE(AllowedClasses::IsAllowed(added_unbraced));
    EXPECT_FALSE(AllowedClasses::IsAllowed(other));
    EXPECT_FALSE(AllowedClasses::IsAllowed(GUID_NULL));
    EXPECT_TRUE(AllowedClasses::IsAllowed(CLSID_Weft));
}

} // namespace
