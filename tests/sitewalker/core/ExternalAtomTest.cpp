// The atoms that act outside the browser: launcher atoms that start back-end sessions and
// programs through the back end's automation object (the stand-in on the private bus, or a
// recording object in this process where the test needs an answer the stand-in does not give),
// and integrate atoms whose requests go out in the background.
#include <support/BackendStandinFixture.h>

#include <support/PortalAtomKit.h>

#include <sitewalker/core/BackEndAutomation.h>
#include <sitewalker/core/PluginCore.h>
#include <sitewalker/core/ToolbarCreationRecord.h>
#include <sitewalker/core/ToolbarListHost.h>
#include <sitewalker/core/WebAtomClasses.h>
#include <sitewalker/core/WebAtomFactory.h>
#include <sitewalker/core/WebMultiToolbar.h>
#include <sitewalker/core/WebToolBar.h>

#include <com/Com.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string call_text(const std::string& kind, const std::string& code)
{
    return "abrtlnkdsp.start.node(\"<node><atr name=\"\"type\"\">" + kind +
           "</atr><atr name=\"\"id\"\">" + code + "</atr></node>" + std::string(3800, ' ') + "\")";
}

// With the defaults, the type path and the id both carry 99, the number under which a name is
// split into a shown part and a launch command. Tests of other kinds change one of the two.
AtomRecord launcher_record(const char* name, const char* type_path = "srv/ExternalAction[Tevo]/99",
                           std::int32_t id = 99)
{
    AtomRecord record;
    record.id = id;
    record.name = name;
    record.server = "portal.test:8080";
    record.type_path = type_path;
    return record;
}

std::unique_ptr<WebAtom> make(const AtomRecord& record)
{
    return std::unique_ptr<WebAtom>(WebAtomFactory().CreateFromRecord(record));
}

// The back end's object in this process: records every call and answers property 4 with
// `reply`.
class RecordingBackEnd final : public DispatchObject<>
{
public:
    // The table of names is empty, so the object can be reached only by member number, which is
    // how the back end is called here.
    RecordingBackEnd() : DispatchObject({}) {}
    std::vector<std::string> calls;
    std::string reply = "done";

protected:
    // Each call becomes one line, such as "2 get" or "8 method [library] [text]", so a test can
    // compare a whole sequence at once. Arguments are read as strings.
    HRESULT Call(DISPID member, WORD flags, std::vector<VARIANT>& args, VARIANT& result) override
    {
        std::string line =
            std::to_string(member) + ((flags & DISPATCH_METHOD) ? " method" : " get");
        for (const VARIANT& arg : args)
            line += " [" + arg.bstrVal() + "]";
        calls.push_back(line);
        if (member == 4)
            result = VARIANT::Bstr(reply);
        else if (member == 3)
            result = VARIANT::Bstr("status");
        else
            result = VARIANT::I4(0);
        return S_OK;
    }
};

class ExternalAtomTest : public BackendStandinFixture
{
protected:
    // The order matters. The shared automation object is released first, as it would otherwise
    // carry this test's back end into the next one. The class is revoked before `recording` is
    // dropped, because its factory holds only a plain pointer to that object. The cookie stays 0
    // in tests that serve no class of their own.
    void TearDown() override
    {
        BackEndAutomation::Instance().Release();
        if (cookie)
            (void)CoRevokeClassObject(cookie);
        recording.reset();
        SetDebugTextSink({});
        BackendStandinFixture::TearDown();
    }

    // Serves the back end's class from this process.
    void serve_recording()
    {
        recording = ComPtr<RecordingBackEnd>(new RecordingBackEnd);
        RecordingBackEnd* object = recording.get();
        // Every creation hands out the same object, so the test can read the calls and change the
        // reply through `recording`.
        ComPtr<IClassFactory> factory(new ClassFactory(
            [object](const IID& riid, void** out) { return object->QueryInterface(riid, out); }));
        ASSERT_EQ(CoRegisterClassObject(BackEndAutomationClsid, factory.get(), CLSCTX_INPROC_SERVER,
                                        REGCLS_MULTIPLEUSE, &cookie),
                  S_OK);
    }

    void install_launcher()
    {
        BackendStandinSettings settings;
        settings.prog_id = "Tevo.DesktopClient";
        settings.class_id = StringFromCLSID(BackEndAutomationClsid);
        settings.release = 5;
        install(settings);
    }

    std::vector<std::string> debug_texts;
    void capture_debug_texts()
    {
        SetDebugTextSink([this](std::string_view text) { debug_texts.emplace_back(text); });
    }

    ComPtr<RecordingBackEnd> recording;
    DWORD cookie = 0;
};

TEST_F(ExternalAtomTest, LauncherStartsASessionOrAProgramInTheBackEndStandin)
{
    install_launcher();
    const struct
    {
        const char* name;
        const char* kind;
    } cases[] = {{"Orders[click]ab1234", "session"}, {"Orders[exec ]ab1234", "other_program"}};
    // The journal keeps growing over the cases, so each one looks only at the entries behind this
    // mark.
    std::size_t seen = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<WebAtom> atom = make(launcher_record(c.name));
        ASSERT_NE(atom, nullptr);
        EXPECT_EQ(atom->GetName(), "Orders");
        EXPECT_TRUE(atom->Execute(nullptr, nullptr, 0, nullptr));

        std::vector<BackendJournalEntry> calls = entries("call");
        // One launch makes four calls: member 8 with the library and the text, then reads of
        // members 2, 3 and 4.
        ASSERT_EQ(calls.size(), seen + 4);
        const std::string sent = call_text(c.kind, "ab1234");
        // The fixed pieces take 3886 characters and the code "ab1234" 6, which makes 3892 before
        // the kind. "session" adds 7 and gives 3899, "other_program" adds 13 and gives 3905.
        EXPECT_EQ(sent.size(), 3892 + std::strlen(c.kind)) << "3899 for a session";
        EXPECT_EQ(calls[seen].dispid, 8);
        EXPECT_EQ(calls[seen].kind, "method");
        EXPECT_EQ(calls[seen].library, "oabrtlnkdsp");
        EXPECT_EQ(calls[seen].function, sent);
        EXPECT_EQ(calls[seen].result, 0) << "the stand-in's library runs the call";
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(calls[seen + i].dispid, i + 1);
            EXPECT_EQ(calls[seen + i].kind, "get");
        }
        seen = calls.size();
    }
    const std::vector<BackendJournalEntry> starts = entries("start");
    ASSERT_EQ(starts.size(), 1u) << "the object is made once and kept";
    EXPECT_EQ(starts[0].clsid, StringFromCLSID(BackEndAutomationClsid));
}

TEST_F(ExternalAtomTest, OnlyPlainCommandCodesReachTheBackEnd)
{
    serve_recording();
    // The code is placed inside a quoted string with tags, so a quote would end that string early
    // and "<" would open a tag. Such codes and those with a line break are refused as a whole, not
    // stripped. An empty code is accepted and still makes the call.
    const struct
    {
        const char* name;
        bool called;
    } cases[] = {
        {"Orders[click]ab 12_3.4-5", true},
        {"Orders[click]ab\"1234", false},
        {"Orders[click]ab1234\")+evil(\"", false},
        {"Orders[click]ab<1", false},
        {"Orders[exec ]a\nb", false},
        {"Orders[click]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recording->calls.clear();
        std::unique_ptr<WebAtom> atom = make(launcher_record(c.name));
        // Execute answers true for a refused code as well, so only the recorder shows whether a
        // call was made.
        EXPECT_TRUE(atom->Execute(nullptr, nullptr, 0, nullptr));
        EXPECT_EQ(!recording->calls.empty(), c.called);
    }
}

TEST_F(ExternalAtomTest, CallGivesLibraryThenTextAndCutsTheReply)
{
    serve_recording();
    const struct
    {
        std::size_t reply;
        std::size_t kept;
    } cases[] = {{5000, 3999}, {3999, 3999}, {12, 12}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        recording->calls.clear();
        recording->reply = std::string(c.reply, 'r');
        char buffer[BackEndReplySize];
        // Filled with a visible character so that a missing end mark shows: for a reply of 12
        // characters the call itself must write the zero behind them, or strlen would run on into
        // the filling.
        std::memset(buffer, 'x', sizeof buffer);
        std::strcpy(buffer, "f(\"a\")");
        // The same buffer gives the call text and takes the reply, so the text has to be handed
        // over before anything is written back. The expected line with f("a") proves that it was.
        RunBackEndCall(buffer, buffer);
        EXPECT_EQ(std::strlen(buffer), c.kept);
        EXPECT_EQ(std::string(buffer), std::string(c.kept, 'r'));
        const std::vector<std::string> want = {"8 method [oabrtlnkdsp] [f(\"a\")]", "2 get",
                                               "3 get", "4 get"};
        EXPECT_EQ(recording->calls, want);
    }
}

TEST_F(ExternalAtomTest, LongCommandCodesAreCutToTheLongestCall)
{
    std::string text;
    // 3893 fixed characters leave 106 of the 500 for the code, 3999 in all. The cut is made in the
    // code and not at the end of the text, so the closing quote and bracket are still there.
    ASSERT_TRUE(WebAtomTevoOstra::BuildCallText("[click]" + std::string(500, 'c'), text));
    EXPECT_EQ(text.size(), 3999u);
    EXPECT_EQ(text.substr(text.size() - 2), "\")");
    // The fixed pieces take 3893 characters with the kind "session".
    EXPECT_NE(text.find("\"\"id\"\">" + std::string(106, 'c') + "</atr>"), std::string::npos);
    // A marker other than the known ones gives no call, and the text of the earlier call is
    // cleared rather than left for the caller to send.
    EXPECT_FALSE(WebAtomTevoOstra::BuildCallText("[run  ]ab", text));
    EXPECT_TRUE(text.empty());
}

TEST_F(ExternalAtomTest, UnregisteredBackEndWritesOneDebugTextAndLeavesTheReply)
{
    capture_debug_texts();
    char buffer[BackEndReplySize] = "unchanged";
    // No class has been registered in this test, so the object cannot be made. The reply buffer
    // must keep its content, and the failure is told only by the debug text, with
    // REGDB_E_CLASSNOTREG as 80040154.
    RunBackEndCall("f()", buffer);
    EXPECT_STREQ(buffer, "unchanged");
    ASSERT_EQ(debug_texts.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this compares the
    // beginning of the text and leaves the rest open.
    EXPECT_EQ(debug_texts[0].rfind("Oops - hit an error (TevoDispach) !\n"
                                   " Code =         80040154 \n"
                                   " Code meaning = Class not registered ",
                                   0),
              0u)
        << debug_texts[0];
    EXPECT_NE(debug_texts[0].find(" Source =       null \n  Description =  null \n"),
              std::string::npos)
        << debug_texts[0];

    // A failed creation is tried again on the next call.
    serve_recording();
    RunBackEndCall("f()", buffer);
    EXPECT_STREQ(buffer, "done");
    EXPECT_EQ(debug_texts.size(), 1u);
}

TEST_F(ExternalAtomTest, LauncherNamesKeepTheirMarkerOnlyWithId99)
{
    // Underscores become blanks before the marker is looked for, so "[exec_]" is found as "[exec
    // ]". With two markers the last one splits the name, and the earlier one stays in the shown
    // part. Under id 99 a name without a marker gives two empty texts; under 98 the name is kept
    // whole and there is no command.
    const struct
    {
        std::int32_t id;
        const char* name;
        const char* shown;
        const char* command;
    } cases[] = {
        {99, "Orders[click]ab1234", "Orders", "[click]ab1234"},
        {99, "Or_ders[exec_]a_b", "Or ders", "[exec ]a b"},
        {99, "A[exec ]x[click]y", "A[exec ]x", "[click]y"},
        {99, "Plain", "", ""},
        {98, "Orders[click]ab1234", "Orders[click]ab1234", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<WebAtom> atom =
            make(launcher_record(c.name, "srv/ExternalAction[Tevo]/99", c.id));
        auto* launcher = dynamic_cast<WebAtomTevoOstra*>(atom.get());
        ASSERT_NE(launcher, nullptr);
        EXPECT_EQ(launcher->GetName(), c.shown);
        EXPECT_EQ(launcher->GetLaunchCommand(), c.command);
    }
}

// --- atoms whose requests go to the portal ------------------------------------------------------

TEST_F(PortalAtomTest, LauncherKindsWithoutALaunchGoToThePortal)
{
    WebToolBar* toolbar = add_toolbar();
    // The name holds a marker and the record's id is still 99, but the type path ends in 12, and
    // that sends the request to the portal. An action goes out as a download in the background,
    // data is opened in a new window.
    const struct
    {
        const char* type_path;
        std::vector<std::string> downloads;
        std::vector<std::string> opened;
    } cases[] = {
        {"srv/ExternalAction[Tevo]/12",
         {"http://srv/kvnp$0/srv/ExternalAction[Tevo]/12?USERNAME=u1 ExternalAction"},
         {}},
        {"srv/ExternalData[Tevo]/12",
         {},
         {"http://srv/kvnp$0/srv/ExternalData[Tevo]/12?USERNAME=u1 _blank"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type_path);
        host.opened.clear();
        std::unique_ptr<WebAtom> atom =
            create(*toolbar, launcher_record("Orders[click]ab1234", c.type_path));
        EXPECT_TRUE(atom->Execute(nullptr, nullptr, 0, nullptr));
        EXPECT_EQ(host.downloads, c.downloads);
        EXPECT_EQ(host.opened, c.opened);
    }
}

TEST_F(PortalAtomTest, IntegrateActionsAskInTheBackgroundOverTheToolbarsProtocol)
{
    for (const char* protocol : {"http", "https"}) {
        SCOPED_TRACE(protocol);
        WebToolBar* toolbar = add_toolbar(protocol);
        toolbar->SetActiveMode(1);
        AtomRecord record = launcher_record("New_Order", "srv/Action/102", 102);
        // This parameter turns the record's "Action" into "IntegrateAction" in the type path, and
        // the atom into one that asks in the background.
        record.parameters = "MODES=INTEGRATED";
        std::unique_ptr<WebAtom> atom = create(*toolbar, record);
        ASSERT_NE(dynamic_cast<WebAtomExternal*>(atom.get()), nullptr);
        EXPECT_EQ(atom->GetTypePath(), "srv/IntegrateAction/102");

        // Three runs lead to two downloads: a URL without a rest is accepted but sends nothing.
        // Without a URL the address uses the toolbar's server, "srv"; with one and a rest it uses
        // the record's own server and puts the rest behind "<". Both take the scheme from the
        // toolbar, not from the URL that was passed in.
        EXPECT_TRUE(atom->Execute(nullptr, nullptr, 0, nullptr));
        EXPECT_TRUE(atom->Execute("kvnp://x/y", nullptr, 0, nullptr)) << "a URL without rest";
        EXPECT_TRUE(atom->Execute("kvnp://x/y", "A=1", 0, nullptr));
        const std::string scheme = protocol;
        const std::vector<std::string> want = {
            scheme + "://srv/kvnp$0/srv/IntegrateAction/102?USERNAME=u1 <START_NSNOTIFY>",
            scheme + "://portal.test:8080/kvnp$0/srv/IntegrateAction/102<A=1?USERNAME=u1 "
                     "ExternalAction"};
        EXPECT_EQ(host.downloads, want);
        EXPECT_TRUE(host.opened.empty());
    }
}

} // namespace
