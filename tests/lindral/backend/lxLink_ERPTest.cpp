// The ERP query link against the stand-in's library "oqzdllreadmenu": the call texts as they
// arrive, the answers, the skipped calls once the library is unavailable, session starts.
#include <support/BackendStandinFixture.h>
#include <support/TevoTestKit.h>

#include <backend/Tevo5Link.h>
#include <backend/lxLinkHost.h>
#include <backend/lxLink_ERP.h>
#include <document/ObjectCore.h>
#include <model/status/UserNotice.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A workplace document for the link: connected through a real automation link when allowed.
class Host : public lxLinkHost
{
public:
    bool connect_back_end() override
    {
        // Attempts are counted before the online check, so a test can tell a call that was skipped
        // (no attempt) from one that failed to connect. The link's connect answers 0 on success.
        ++connects;
        return online && link.connect("Tevo.Application") == 0;
    }
    TevoLink* get_tevo_link() override { return &link; }
    bool is_erp_menu_unavailable() const override { return unavailable; }
    void set_erp_menu_unavailable(bool u) override { unavailable = u; }
    std::string get_user_startup() override { return user_startup; }
    Tevo5Link link;
    bool online = true;
    bool unavailable = false;
    std::string user_startup;
    int connects = 0;
};

class lxLink_ERPTest : public BackendStandinFixture
{
protected:
    // The base fixture comes first because the setting is built on its folder. The link under test
    // gets a plain pointer to the host, which the fixture owns, so the host must exist before the
    // first query.
    void SetUp() override
    {
        BackendStandinFixture::SetUp();
        setting = std::make_unique<LinkSetting>(top);
        notice_target().install([this](const std::string& t) { notices.push_back(t); });
        install();
        host = std::make_unique<Host>();
        erp.set_host(host.get());
    }
    void TearDown() override
    {
        host.reset();
        // The installed receiver holds a pointer to this fixture and must be taken out before the
        // fixture is destroyed, or a later notice would write into a dead vector.
        notice_target().install({});
        setting.reset();
        BackendStandinFixture::TearDown();
    }
    void fixture(const std::string& name, const std::string& text) const
    {
        write_fixture(lxLink_ERP::library, name, text);
    }
    // The call texts that reached the library, in order.
    std::vector<std::string> texts() const { return call_texts(lxLink_ERP::library); }
    std::unique_ptr<LinkSetting> setting;
    std::unique_ptr<Host> host;
    lxLink_ERP erp;
    std::vector<std::string> notices;
};

TEST_F(lxLink_ERPTest, CallTextsArriveByteForByte)
{
    fixture("company.txt", "7\n");
    fixture("company_7.txt", "Tevo Holding");
    fixture("startup_menu.txt", "M100X");
    fixture("resource_lindral_trees.txt", "PB;MB");
    fixture("menus/M100.xml", "<MENU><SESSION CODE=\"S1\"/></MENU>");
    const std::string folder = top + "/erpNodes";
    std::filesystem::create_directories(folder);

    // The answer file ends in a line break; the number is read up to it.
    EXPECT_EQ(erp.get_company(), 7);
    EXPECT_EQ(erp.get_company_description(7), "Tevo Holding");
    EXPECT_TRUE(erp.start_session("SES01", 7));
    EXPECT_EQ(erp.get_startup_menu(), "M100X");
    EXPECT_EQ(erp.get_menu_data_file("M100", 1, folder, "M100.txt"), 0);
    EXPECT_EQ(erp.get_startup_options(), "PB;MB");
    EXPECT_TRUE(std::filesystem::exists(folder + "/M100.txt"));

    // The texts are compared whole, blanks after commas included: getCompanyDesc has one,
    // startSession has none. The description's output argument is 250 blanks wide.
    const std::vector<std::string> want = {
        "getCompany()",
        "getCompanyDesc(7, \"" + std::string(250, ' ') + "\")",
        "startSession(\"SES01\",7)",
        "getStartupMenu()",
        "getMenuDataFile(\"M100\",1, \"" + folder + "\", \"M100.txt\")",
        "getResource$(\"lindral_trees\")"};
    EXPECT_EQ(texts(), want);
    EXPECT_TRUE(notices.empty());
}

TEST_F(lxLink_ERPTest, QuotesInArgumentsAreDoubledAndControlCharactersRefused)
{
    // Undoubled, the first quote in this name would end the string and the rest would be read as
    // part of the call. Doubled, the whole name stays one argument, as the first expected text
    // shows.
    EXPECT_TRUE(erp.start_session("A\",1)+x(\"", 7));
    EXPECT_TRUE(erp.start_session("  two blanks \"q\"", 7));
    EXPECT_FALSE(erp.start_session("line\nbreak", 7));
    const std::vector<std::string> want = {"startSession(\"A\"\",1)+x(\"\"\",7)",
                                           "startSession(\"  two blanks \"\"q\"\"\",7)"};
    EXPECT_EQ(texts(), want);
    // The name with the line break is refused before a call is made, so the library sees two texts
    // while the user gets one notice, with the name as it was given.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "Cannot start session:line\nbreak");
}

TEST_F(lxLink_ERPTest, SessionThatDoesNotStartIsAFailureWithItsMessage)
{
    // The two failures come from different places: SES02 reaches a back end that refuses it, SES01
    // finds no connection. The caller sees false and the same form of notice for both.
    fixture("refused_sessions.txt", "SES02\n");
    EXPECT_FALSE(erp.start_session("SES02", 7));
    host->online = false;
    EXPECT_FALSE(erp.start_session("SES01", 7));
    EXPECT_EQ(notices, (std::vector<std::string>{"Cannot start session:SES02",
                                                 "Cannot start session:SES01"}));
}

TEST_F(lxLink_ERPTest, ABackEndThatCannotAnswerGivesTheProcessBrowserAndSkipsLaterCalls)
{
    host->online = false;
    EXPECT_EQ(erp.get_startup_options(), "PB");
    EXPECT_TRUE(host->unavailable);
    // The connection would work again from here. That get_company still answers -1 without a
    // connection attempt shows that the host's unavailable mark stops the call, not the state of
    // the link.
    host->online = true;
    host->connects = 0;
    EXPECT_EQ(erp.get_company(), -1);
    EXPECT_EQ(host->connects, 0);
    EXPECT_TRUE(texts().empty());
}

TEST_F(lxLink_ERPTest, AProfileValueIsTakenAsItStandsElseTheBackEndsAnswerWithoutItsFirstWLH)
{
    // Taking out WLH leaves its separators alone: "PB MB WLH" keeps its last blank, and
    // "WLH;PB;WLH" becomes ";PB;WLH" because the second WLH stays. A local value is returned with
    // WLH still in it and costs no call, hence the 0 in the last column.
    const struct
    {
        const char* back_end;
        const char* local;
        const char* want;
        std::size_t calls;
    } cases[] = {
        {"PB MB WLH", "", "PB MB ", 1}, {"WLH;PB;WLH", "", ";PB;WLH", 1},
        {"PB;MB", "", "PB;MB", 1},      {"PB", "WLH", "WLH", 0},
        {"PB", "PB WLH", "PB WLH", 0},  {"PB", "PB;MB;WLH", "PB;MB;WLH", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.back_end) + " / " + c.local);
        fixture("resource_lindral_trees.txt", c.back_end);
        host->user_startup = c.local;
        // The journal grows over the cases, so the calls of one case are the difference in length
        // before and after it.
        const std::size_t before = texts().size();
        EXPECT_EQ(erp.get_startup_options(), c.want);
        EXPECT_EQ(texts().size() - before, c.calls);
        EXPECT_FALSE(host->unavailable);
    }
    // Offline, a profile value still stands and nothing is marked.
    host->online = false;
    host->user_startup = "MB";
    EXPECT_EQ(erp.get_startup_options(), "MB");
    EXPECT_FALSE(host->unavailable);
}

TEST_F(lxLink_ERPTest, FailedCallIsLoggedOnce)
{
    int result = 0;
    EXPECT_EQ(erp.run("noSuchFunction()", lxLink_ERP::library, &result), "");
    EXPECT_NE(result, 0);
    EXPECT_EQ(setting->log().size(), 1u);
}

// A number answer is read as a decimal number: blanks before it and a sign are allowed, what
// follows the digits is not read, an answer without digits is 0. One beyond the 32-bit range is
// held at its end, so that a negative answer never reads as a company number or a started
// session.
TEST_F(lxLink_ERPTest, NumberAnswersAreReadAsDecimalNumbersWithinTheRange)
{
    // The large values are chosen to expose a cut to 32 bits: 4294967396 is 2^32 + 100 and would
    // wrap to 100, a plausible company number, and -4294967296 would wrap to 0. The lowest int is
    // written as -2147483647 - 1 because 2147483648 itself does not fit an int.
    const struct
    {
        const char* answer;
        int number;
    } cases[] = {
        {"42", 42},
        {"  7", 7},
        {"-1", -1},
        {"+5", 5},
        {"12 ", 12},
        {"12abc", 12},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"4294967396", 2147483647},
        {"-4294967296", -2147483647 - 1},
        {"-99999999999999999999999", -2147483647 - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lxLink_ERP::number_of_answer(c.answer), c.number) << c.answer;

    // As the back end answers it.
    fixture("company.txt", "4294967396");
    EXPECT_EQ(erp.get_company(), 2147483647);
}

TEST_F(lxLink_ERPTest, UserNamesAndServer)
{
    fixture("user_jdoe.txt", "John Doe");
    fixture("tdnp_server.txt", "host:4711");
    EXPECT_EQ(erp.get_user_name("jdoe"), "John Doe");
    EXPECT_EQ(erp.get_tdnp_server(), "host:4711");
    EXPECT_EQ(erp.change_company(12), 12);
    // An empty name still gets a non-empty answer, and without asking the back end: the expected
    // calls below hold no getUserName for it.
    EXPECT_FALSE(erp.get_user_name("").empty());
    EXPECT_EQ(texts(), (std::vector<std::string>{"getUserName(\"jdoe\")", "gettdnpserver()",
                                                 "changeCompany(12)"}));
}

} // namespace

namespace {

TEST_F(lxLink_ERPTest, StartApplicationReadsTheModesLeadingDigits)
{
    // The mode is the run of digits at the start of the text: "3x" gives 3, while "-2" starts with
    // a sign, has no leading digits and gives 0. In the call the mode stands before the arguments,
    // the reverse of the parameter order here.
    erp.start_application("tdsmm0110m000", "x", "3x");
    erp.start_application("tdsmm0110m000", "", "-2");
    host->online = false;
    erp.start_application("offline", "", "1");
    std::vector<std::string> started;
    // These calls go to a library of their own, so texts() would not show them and the journal is
    // filtered by name. The offline start must leave no entry, which is why two are expected from
    // three starts.
    for (const BackendJournalEntry& entry : entries("call"))
        if (entry.library == "oqzstpextstart")
            started.push_back(entry.function);
    EXPECT_EQ(started, (std::vector<std::string>{R"(tdnp.start.session("tdsmm0110m000",3,"x"))",
                                                 R"(tdnp.start.session("tdsmm0110m000",0,""))"}));
    EXPECT_TRUE(setting->status.shown(39145, "Starting Application..."));
    EXPECT_TRUE(setting->status.shown(39145, "Ready"));
}

} // namespace

namespace {

// Unlike start_session, which doubles quotes, this call is dropped when the session or its
// arguments contain a quote or a control character. A dropped call leaves one log entry with code
// 10, and the status still ends on Ready.
TEST_F(lxLink_ERPTest, StartApplicationSendsNoCallThatItsTextsWouldChange)
{
    const struct
    {
        const char* name;
        std::string session;
        std::string arguments;
    } cases[] = {
        {"a second call in the session", R"(tdsmm0110m000",9,"x")+tdnp.other(")", ""},
        {"a quote in the arguments", "tdsmm0110m000", R"(x")+tdnp.other(")"},
        {"a line break in the arguments", "tdsmm0110m000", "x\ny"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that the single entry expected below belongs to this case.
        setting->clear_log();
        erp.start_application(c.session, c.arguments, "1");
        for (const BackendJournalEntry& entry : entries("call"))
            EXPECT_NE(entry.library, "oqzstpextstart") << entry.function;
        const std::vector<LoggedEntry> logged = setting->log();
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].code, 10);
        EXPECT_TRUE(setting->status.shown(39145, "Ready"));
    }
}

} // namespace
