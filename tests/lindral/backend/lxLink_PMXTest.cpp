// The process-model query link against the stand-in's library "oabrtlindral": call texts as
// they arrive, the answer cache and its file names, the file queries, error texts, leniency and
// the date; and the parts of the call texts and replies that need no back end.
#include <support/BackendStandinFixture.h>
#include <support/TevoTestKit.h>

#include <backend/Tevo5Link.h>
#include <backend/lxLinkHost.h>
#include <backend/lxLink_PMX.h>
#include <model/status/UserNotice.h>

#include <kesto/TaggedElementReceiver.h>
#include <kesto/TaggedFileReader.h>
#include <kesto/sElement.h>
#include <kesto/sElementFactory.h>

#include <platform/Files.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A missing element, a missing value and an empty value all read as "", so a check against "" does
// not tell them apart.
std::string text_of(const sElement* element, const char* key)
{
    const char* text = element ? element->get_value(sKey(key)).get_string() : nullptr;
    return text ? text : "";
}

void set(sElement* element, const char* key, const std::string& value)
{
    static_cast<void>(element->set_value(sKey(key), sValue(value.c_str())));
}

// The query kinds' hierarchy comes from the program's metamodel.
void read_metamodel()
{
    // The metamodel is read once per process, whichever test runs first. ASSERT_EQ returns from
    // this function alone, so after a failed read the flag stays false and the next test's SetUp
    // tries again.
    static bool read = false;
    if (read)
        return;
    sElement metamodel;
    sElementFactory factory;
    TaggedElementReceiver receiver(&factory, &metamodel, &metamodel, 0, nullptr);
    TaggedFileReader reader(&receiver);
    ASSERT_EQ(reader.read(LINDRAL_METAMODEL_FILE), TaggedDataReceiver::read_done);
    read = true;
}

// This is both the host's default dataset and the text the expected calls are built from, so a
// change here moves both sides together.
const std::string dataset =
    "<dataset><atr name=\"user\">u1</atr><atr name=\"company\">100</atr></dataset>";

class Host : public lxLinkHost
{
public:
    // Inside the initializer the name means the parameter, which is moved into the member of the
    // same name.
    explicit Host(std::string cache) : cache(std::move(cache)) {}
    bool connect_back_end() override { return online && link.connect("Tevo.Application") == 0; }
    TevoLink* get_tevo_link() override { return &link; }
    bool is_erp_menu_unavailable() const override { return false; }
    void set_erp_menu_unavailable(bool) override {}
    std::string get_user_startup() override { return {}; }
    bool is_release4() override { return release4; }
    std::string get_dataset_text() override { return dataset_now; }
    std::string get_dataset_user() override { return "u1"; }
    // The kind is the name of a subfolder, created on first request. The fixture's folder() builds
    // the same path without creating it.
    std::string get_cache_directory(const char* kind) override
    {
        const std::string folder = cache + "/" + kind;
        std::filesystem::create_directories(folder);
        return folder;
    }
    Tevo5Link link;
    std::string cache;
    std::string dataset_now = dataset; // the document's dataset as it is
    bool online = true;
    bool release4 = false;
};

class lxLink_PMXTest : public BackendStandinFixture
{
protected:
    // The metamodel is read before a test builds its typed elements, and the host needs the base
    // fixture's folder for its cache. The link keeps a plain pointer to the host, which this
    // fixture owns.
    void SetUp() override
    {
        BackendStandinFixture::SetUp();
        read_metamodel();
        setting = std::make_unique<LinkSetting>(top);
        notice_target().install([this](const std::string& t) { notices.push_back(t); });
        install();
        host = std::make_unique<Host>(top + "/cache");
        pmx.set_host(host.get());
    }
    void TearDown() override
    {
        host.reset();
        // The receiver points into this fixture and has to go before the fixture does.
        notice_target().install({});
        setting.reset();
        BackendStandinFixture::TearDown();
    }
    void fixture(const std::string& name, const std::string& text) const
    {
        write_fixture(lxLink_PMX::library, name, text);
    }
    // Takes an answer away in mid-test, so that the next call finds none. Removing a file that
    // does not exist is no error here.
    void remove_fixture(const std::string& name) const
    {
        std::filesystem::remove(top + "/backend/fixtures/oabrtlindral/" + name);
    }
    // The call texts that reached the library, in order.
    std::vector<std::string> texts() const { return call_texts(lxLink_PMX::library); }
    std::string folder(const char* kind) const { return top + "/cache/" + kind; }

    std::unique_ptr<LinkSetting> setting;
    std::unique_ptr<Host> host;
    lxLink_PMX pmx;
    std::vector<std::string> notices;
};

// Output arguments go out as blanks of a fixed width. The widths come from the link's own
// constants, so the expected texts follow if those change.
const std::string A = std::string(lxLink_PMX::answer_width, ' ');
const std::string E = std::string(lxLink_PMX::error_width, ' ');

// Written apart from the link's own quoting, so that a mistake there is not repeated in the
// expected texts.
std::string doubled(const std::string& text)
{
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out;
}

// The two activities are what the tests count as members of the process once the answer has been
// read.
const char* const process_answer = "<process><atr name=\"id\">P 1</atr>"
                                   "<activity><atr name=\"id\">A1</atr></activity>"
                                   "<activity><atr name=\"id\">A2</atr></activity></process>";

TEST_F(lxLink_PMXTest, CallTextsArriveByteForByte)
{
    fixture("date.txt", "739000");
    fixture("user.txt", "anna");
    EXPECT_EQ(pmx.get_current_date(), 739000);
    // This query has no function of its own name in the journal: its call is the getcompanies one
    // among the expected texts, sent with a dataset whose values are all empty.
    EXPECT_EQ(pmx.get_user(), "anna");

    // The quote in the id passes through two layers: the request writes it unchanged between the
    // tags, and it is then doubled with the rest of the request as a call argument.
    sElement process(sType("process"));
    set(&process, "id", "P\"1");
    set(&process, "proc_vers", "3");
    EXPECT_NE(pmx.get_pxb_nodes(&process), 0); // nothing answers

    // With runtime.auth already set, start_node goes straight to its own call; without it a
    // GetRuntimeAuthorization call would come first and upset the expected list.
    sElement app(sType("application"));
    set(&app, "id", "X");
    set(&app, "runtime.auth", "RA");
    set(&app, "start_option", "so");
    EXPECT_EQ(pmx.start_node(&app), 0);

    sElement parent(sType("activity"));
    // The help element needs a parent, because its request is written under the parent's type: the
    // expected text opens with activity, not help. It is handed over to the parent and not deleted
    // here.
    auto* help = new sElement(sType("help"));
    ASSERT_EQ(parent.insert(help), 0);
    set(help, "id", "H1");
    // The call itself is answered, but this query succeeds by the file it leaves behind, and
    // without a fixture none appears.
    EXPECT_NE(pmx.get_help_texts(help), 0); // no file is written

    const std::string empty_dataset =
        "<dataset><atr name=\"user\"></atr><atr name=\"company\"></atr><atr name=\"model\"></atr>"
        "<atr name=\"version\"></atr><atr name=\"optimization.phase\"></atr></dataset>";
    const std::string nodes_request =
        "<process><atr name=\"id\">P\"1</atr><atr name=\"role.id\"></atr><atr "
        "name=\"process.id\"></atr><atr name=\"proc_vers\">3</atr><atr "
        "name=\"authorization_type\"></atr><atr name=\"support_app_vers\"></atr><atr "
        "name=\"nested.proc.id\"></atr><atr name=\"main\"></atr></process>";
    // A request lists its keys in a fixed order and writes those without a value as empty
    // elements. Three of the keys are set on the application above; the others must still be
    // there, in this order.
    std::string start_request = "<application>";
    for (const char* key : {"id",
                            "role.id",
                            "process.id",
                            "proc_vers",
                            "nested.proc.id",
                            "activity_code",
                            "argument",
                            "component",
                            "release",
                            "start_mode",
                            "activity.type",
                            "start_option",
                            "user.option",
                            "do.find",
                            "browse.group",
                            "auto.refresh",
                            "get.defaults",
                            "start.text",
                            "start.chart",
                            "start.job",
                            "rotate.currency",
                            "runtime.auth",
                            "support.app.id",
                            "support_app_vers",
                            "authorization_type"}) {
        const std::string k = key;
        const std::string value = k == "id"             ? "X"
                                  : k == "runtime.auth" ? "RA"
                                  : k == "start_option" ? "so"
                                                        : "";
        start_request += "<atr name=\"" + k + "\">" + value + "</atr>";
    }
    start_request += "</application>";
    const std::string help_folder = folder("help_directory");
    // The request tells the back end where to write: the cache folder and a file name made of the
    // id and a number, here H1 and 1.
    const std::string help_request =
        "<activity><atr name=\"directory\">" + help_folder +
        "</atr><atr name=\"filename\">H1_1.txt</atr><atr name=\"id\">H1</atr><atr "
        "name=\"process.id\"></atr><atr name=\"proc_vers\"></atr><atr "
        "name=\"model.text.code\"></atr><atr name=\"text.code\"></atr><atr "
        "name=\"ao.document\"></atr><atr name=\"nested.proc.id\"></atr></activity>";
    // The 500 blanks are added after doubling and belong to the argument, inside its quotes.
    const std::string D = doubled(dataset) + std::string(500, ' ');
    const std::vector<std::string> want = {
        "GetCurrentDate(\"" + A + "\",\"" + E + "\")",
        "getcompanies(\"" + doubled(empty_dataset) + std::string(500, ' ') + "\",\"" + A + "\",\"" +
            E + "\")",
        "getpxbnodes(\"" + D + "\",\"" + doubled(nodes_request) + "\",\"" + A + "\",\"" + E + "\")",
        "startnode(\"" + D + "\",\"" + doubled(start_request) + "\",\"" + E + "\")",
        "GetHelpTexts(\"" + D + "\",\"" + doubled(help_request) + "\",\"" + E + "\")"};
    // The five queries above give five texts in the same order, the failed ones included: a call
    // is journalled whether or not it brings an answer.
    EXPECT_EQ(texts(), want);
    EXPECT_TRUE(notices.empty());
}

TEST_F(lxLink_PMXTest, StartNodeAsksForTheAuthorisationFirstWhenItHasNone)
{
    // Answers that depend on an object lie in a folder named after the function, in a file named
    // after the object's id.
    fixture("GetRuntimeAuthorization/X.txt",
            "<answer><atr name=\"runtime.auth\">R7</atr></answer>");
    sElement app(sType("application"));
    set(&app, "id", "X");
    EXPECT_EQ(pmx.start_node(&app), 0);
    // The authorisation is stored on the element itself, so the start call that follows carries it
    // and a later start of the same element need not ask.
    EXPECT_EQ(text_of(&app, "runtime.auth"), "R7");
    const std::vector<std::string> calls = texts();
    ASSERT_EQ(calls.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(calls[0].rfind("GetRuntimeAuthorization(", 0), 0u);
    // The search text has doubled quotes because the request is seen here as it stands inside a
    // call argument.
    EXPECT_NE(calls[1].find("<atr name=\"\"runtime.auth\"\">R7</atr>"), std::string::npos);

    // Neither a release-4 client nor an application by support application asks first.
    for (const bool release4 : {true, false}) {
        SCOPED_TRACE(release4);
        // Without its journal the library has no recorded calls, so the single text expected below
        // is this pass's own.
        std::filesystem::remove(journal());
        host->release4 = release4;
        // The two exceptions are tried one at a time: a plain application under release 4, then an
        // application by support application without it.
        sElement other(sType(release4 ? "application" : "app_by_support_app"));
        set(&other, "id", "X");
        EXPECT_EQ(pmx.start_node(&other), 0);
        ASSERT_EQ(texts().size(), 1u);
        EXPECT_EQ(texts()[0].rfind("startnode(", 0), 0u);
    }
    host->release4 = false;

    // No third element in the reply is a failure, not a crash; the value stays.
    remove_fixture("GetRuntimeAuthorization/X.txt");
    EXPECT_EQ(pmx.get_runtime_authorization(&app), lxLink_PMX::no_answer);
    EXPECT_EQ(text_of(&app, "runtime.auth"), "R7");
}

TEST_F(lxLink_PMXTest, NodesAreCachedInFilesNamedAfterTheObject)
{
    // The answer file keeps the blank of the id, while the cache file name turns it into an
    // underscore: "P 1" with number 1 becomes P_1_1.txt.
    fixture("getpxbnodes/P 1.txt", process_answer);
    sElement process(sType("process"));
    set(&process, "id", "P 1");
    ASSERT_EQ(pmx.get_pxb_nodes(&process), 0);
    ASSERT_EQ(process.get_n_members(), 2);
    EXPECT_EQ(text_of(process.get_member(1), "id"), "A2");
    const std::string first = folder("pxb_nodes_directory") + "/P_1_1.txt";
    EXPECT_EQ(text_of(&process, "pxb_nodes_file"), first);
    EXPECT_TRUE(FileExists(first));

    // A fresh element with the same id knows nothing of the first query. That it gets its members
    // without a second call shows that the cache goes by what was asked, not by the element.
    sElement again(sType("process"));
    set(&again, "id", "P 1");
    ASSERT_EQ(pmx.get_pxb_nodes(&again), 0);
    EXPECT_EQ(again.get_n_members(), 2);
    EXPECT_EQ(texts().size(), 1u); // from the cache

    // Without its file the cached answer no longer counts and the back end is asked again. The new
    // answer takes the next number, 2, and does not reuse the freed name.
    std::filesystem::remove(first);
    sElement third(sType("process"));
    set(&third, "id", "P 1");
    ASSERT_EQ(pmx.get_pxb_nodes(&third), 0);
    EXPECT_EQ(texts().size(), 2u);
    EXPECT_EQ(text_of(&third, "pxb_nodes_file"), folder("pxb_nodes_directory") + "/P_1_2.txt");
}

TEST_F(lxLink_PMXTest, CacheFileNamesStayInsideTheirFolder)
{
    // A name is the id, an underscore, the number and an ending, .tpd for the process directory
    // and .txt for the others shown. With that suffix an id of .. becomes .._1.txt, an ordinary
    // file name, so its dots need no encoding; a separator does, as in ..%2Fx_4.txt.
    const struct
    {
        const char* id;
        const char* kind;
        int number;
        const char* name;
    } cases[] = {
        {"A B", "pxb_nodes_directory", 1, "A_B_1.txt"},
        {"../x", "pxb_nodes_directory", 4, "..%2Fx_4.txt"},
        {"..", "pxb_attributes_directory", 1, ".._1.txt"},
        {"a\\b", "help_directory", 2, "a%5Cb_2.txt"},
        {"P1", "process_directory", 3, "P1_3.tpd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        sElement object(sType("process"));
        set(&object, "id", c.id);
        const std::string path = pmx.make_cache_file(c.kind, c.number, &object, nullptr);
        EXPECT_EQ(path, folder(c.kind) + "/" + c.name);
        // The parent is compared apart from the name, so a separator that slipped through would
        // show up as a deeper or a different folder.
        EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(folder(c.kind)));
    }
}

TEST_F(lxLink_PMXTest, RequestValuesAreEscapedAsTheWriterWritesThem)
{
    // Markup characters in a value must not end its element: the third value would otherwise close
    // the id and open another. Quotes stay, as they do no harm between tags. A percent sign at the
    // start and a leading blank are written as character references; of two blanks the first is
    // replaced and the second stays.
    const struct
    {
        const char* value;
        const char* written;
    } cases[] = {
        {"plain", "plain"},
        {"a<b&c", "a&lt;b&amp;c"},
        {"x</atr><atr name=\"id\">y", "x&lt;/atr&gt;&lt;atr name=\"id\"&gt;y"},
        {"two\nlines", "two&#10;lines"},
        {"%comment", "&#37;comment"},
        {"  ", "&#32; "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        sElement object(sType("obj"));
        set(&object, "id", c.value);
        EXPECT_EQ(pmx.write_request(&object, sType("obj"), {sKey("id")}),
                  std::string("<obj><atr name=\"id\">") + c.written + "</atr></obj>");
    }
    // A user is asked about under the settings' user and keeps 1.
    sElement user(sType("user"));
    // No id was set on this element, so the u1 in the request comes from the host's settings.
    EXPECT_EQ(pmx.write_request(&user, sType("user"), {sKey("id")}),
              "<user><atr name=\"id\">u1</atr></user>");
    EXPECT_EQ(text_of(&user, "id"), "1");
}

// The text is found from the end: the last quote closes the argument, and going back from there a
// pair is part of the text while a single quote opens it. In "say ""hi""" the final three quotes
// are therefore one doubled quote and the closing one. Trailing blanks are dropped, and a reply
// without an opening quote gives Undefined Output.
TEST_F(lxLink_PMXTest, ErrorTextIsTheLastArgumentReadBack)
{
    const struct
    {
        std::string reply;
        std::string error;
    } cases[] = {
        {"f(\"a\",\"no such node   \")", "no such node"},
        {"f(\"a\",\"say \"\"hi\"\"\")", "say \"hi\""},
        {"f(\"a\",\"\"\"\")", "\""},
        // Two quotes of the text side by side are four in the reply, and two again read back.
        {"f(\"a\",\"empty \"\"\"\"\")", "empty \"\""},
        {"f(\"a\",\"\"\"\"\"\"\"x\")", "\"\"\"x"},
        {"f(a,b\")", "Undefined Output"},
        {"\"", "Undefined Output"},
        {"\"\"\"", "Undefined Output"},
        {"\"x\"", "x"},
        // The opening quote is the reply's first byte, on the heap: nothing before it is read.
        {"\"" + std::string(40, 'y') + "\"", std::string(40, 'y')},
        {"no quotes", "Undefined Output"},
        {"", "Undefined Output"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(lxLink_PMX::error_text_of(c.reply), c.error);
    }
}

TEST_F(lxLink_PMXTest, NegativeAnswersShowTheErrorAndAreNeverCached)
{
    // An answer and an error are both in place, so the empty element below shows that a refused
    // call's answer is not read in, although one was there. In an error file the first line is the
    // returned value and the rest is the text.
    fixture("getpxbnodes/P1.txt", "<process><activity/></process>");
    fixture("errors/getpxbnodes.txt", "-42\nnode \"P1\" is locked");
    sElement process(sType("process"));
    set(&process, "id", "P1");
    EXPECT_EQ(pmx.get_pxb_nodes(&process), lxLink_PMX::refused);
    EXPECT_EQ(process.get_n_members(), 0);
    ASSERT_EQ(notices.size(), 1u);
    // The quotes in the message arrive doubled in the reply and are single again here and in
    // get_error_text.
    EXPECT_EQ(notices[0], "Error: \nnode \"P1\" is locked");
    EXPECT_EQ(pmx.get_error_text(), "node \"P1\" is locked");

    // -41 counts as success only once the link is lenient; -42 still fails.
    fixture("errors/getpxbnodes.txt", "-41\nsigned on");
    // The same -41 is tried before and after set_lenient, so the change of result can come only
    // from the setting.
    EXPECT_EQ(pmx.get_pxb_nodes(&process), lxLink_PMX::refused);
    pmx.set_lenient();
    // The refused -41 above has left a notice of its own, which would spoil the check that a
    // lenient success shows none.
    notices.clear();
    EXPECT_EQ(pmx.get_pxb_nodes(&process), 0);
    EXPECT_TRUE(notices.empty());
    fixture("errors/getpxbnodes.txt", "-42\nlocked");
    // Another id is used from here, so that an answer kept for P1 cannot stand in for the refusal.
    sElement other(sType("process"));
    set(&other, "id", "P2");
    EXPECT_EQ(pmx.get_pxb_nodes(&other), lxLink_PMX::refused);
    EXPECT_EQ(notices, std::vector<std::string>{"Error: \nlocked"});

    // The other caching queries keep no refused answer either.
    fixture("GetProperties/P1.txt", "<process><properties/></process>");
    fixture("errors/GetProperties.txt", "-5\nno");
    sElement target;
    EXPECT_EQ(pmx.get_properties(&process, &target), lxLink_PMX::refused);
    // With the error gone the same query succeeds. Had the refused answer been kept, or the
    // refusal itself, the first result would have come back.
    remove_fixture("errors/GetProperties.txt");
    EXPECT_EQ(pmx.get_properties(&process, &target), 0);
    // Three calls for P1's nodes, one for P2's and two for the properties make six; a smaller
    // number would mean that one of them was answered from the cache.
    EXPECT_EQ(texts().size(), 6u);
}

TEST_F(lxLink_PMXTest, AnExecuteFailureIsAFailureAndTheNextCallAsksAgain)
{
    fixture("getpxbnodes/P1.txt", process_answer);
    BackendSwitches faults;
    // Here the execution of the call fails, not the function called: the link reports no_answer
    // and not refused, even with a good answer waiting in the fixture.
    faults.result = -3;
    set_switches(faults);
    sElement process(sType("process"));
    set(&process, "id", "P1");
    EXPECT_EQ(pmx.get_pxb_nodes(&process), lxLink_PMX::no_answer);
    // No file name may be left on the element, or it would point to an answer that never came.
    EXPECT_EQ(text_of(&process, "pxb_nodes_file"), "");
    EXPECT_EQ(process.get_n_members(), 0);

    set_switches(BackendSwitches{});
    EXPECT_EQ(pmx.get_pxb_nodes(&process), 0);
    EXPECT_EQ(process.get_n_members(), 2);
    // The failed call is journalled too, so two texts mean that the second query really went out.
    EXPECT_EQ(texts().size(), 2u);

    // Offline nothing is asked and nothing is answered.
    host->online = false;
    // A new id makes sure that nothing in the cache can answer while the host is offline.
    sElement date_less(sType("process"));
    set(&date_less, "id", "P9");
    EXPECT_EQ(pmx.get_pxb_nodes(&date_less), lxLink_PMX::no_answer);
    EXPECT_EQ(pmx.get_process_diagram(&date_less), lxLink_PMX::no_answer);
    EXPECT_EQ(text_of(&date_less, "pathname"), "");
}

TEST_F(lxLink_PMXTest, FileQueriesSetThePathOnlyWhenTheFileIsThere)
{
    sElement process(sType("process"));
    set(&process, "id", "P1");
    set(&process, "proc_vers", "2");
    // No fixture: the back end answers 0 but writes nothing.
    EXPECT_EQ(pmx.get_process_diagram(&process), lxLink_PMX::no_answer);
    EXPECT_EQ(text_of(&process, "pathname"), "");

    fixture("GetProcessDiagram/P1.tpd", "<diagram/>");
    EXPECT_EQ(pmx.get_process_diagram(&process), 0);
    const std::string path = folder("process_directory") + "/P1_2.tpd";
    // On success the three attributes are set together: the full path and its two parts, file name
    // and folder.
    EXPECT_EQ(text_of(&process, "pathname"), path);
    EXPECT_EQ(text_of(&process, "filename"), "P1_2.tpd");
    EXPECT_EQ(text_of(&process, "directory"), folder("process_directory"));
    EXPECT_EQ(ReadFileToString(path), "<diagram/>");

    // A second element with the same id and version is served by the file already there, and gets
    // its path without a call.
    sElement again(sType("process"));
    set(&again, "id", "P1");
    set(&again, "proc_vers", "2");
    EXPECT_EQ(pmx.get_process_diagram(&again), 0);
    EXPECT_EQ(text_of(&again, "pathname"), path);
    EXPECT_EQ(texts().size(), 2u); // the cached file answered

    // A refusal answers the back end's own value.
    fixture("errors/GetProcessDiagram.txt", "-3\nbusy");
    sElement refused_one(sType("process"));
    set(&refused_one, "id", "P3");
    EXPECT_EQ(pmx.get_process_diagram(&refused_one), -3);
    EXPECT_EQ(text_of(&refused_one, "pathname"), "");
}

TEST_F(lxLink_PMXTest, IconsAreWrittenWhereTheCallerAsks)
{
    fixture("GetIcons/FIN16.gif", "GIF89a-16");
    fixture("GetIcons/FIN32.gif", "GIF89a-32");
    // The query adds the size and the ending to the name given: FIN_7 becomes FIN_716.gif and
    // FIN_732.gif. The back end's own files are named after the component, so the two names need
    // not agree.
    sElement icon(sType("application"));
    set(&icon, "component", "FIN");
    set(&icon, "directory", top + "/icons");
    set(&icon, "filename", "FIN_7");
    // The target folder lies outside the cache folders, which the host creates, so the test has to
    // make it.
    std::filesystem::create_directories(top + "/icons");
    EXPECT_EQ(pmx.get_icons(&icon), 0);
    EXPECT_EQ(ReadFileToString(top + "/icons/FIN_716.gif"), "GIF89a-16");
    EXPECT_EQ(ReadFileToString(top + "/icons/FIN_732.gif"), "GIF89a-32");
}

// The answers as the back end writes them into the answer output; the reply also echoes the
// dataset and the request, which are not answers.
const char* const companies_answer =
    "<companies><company><atr name=\"id\">812</atr><atr name=\"description\">Tevo North</atr>"
    "</company><company><atr name=\"id\">900</atr></company></companies>";
const char* const models_answer =
    "<models><model><atr name=\"model\">M1</atr><atr name=\"version\">V1</atr></model></models>";
const char* const roles_answer =
    "<roles><role><atr name=\"id\">R1</atr><atr name=\"description\">Clerk</atr><atr "
    "name=\"authorization_desc\">Full</atr></role><role><atr name=\"id\">R2</atr></role></roles>";
const char* const subapplications_answer =
    "<subapplications><subapplication><atr name=\"id\">S1</atr><atr "
    "name=\"description\">Credit Notes</atr><atr name=\"authorization_desc\">Read</atr>"
    "</subapplication></subapplications>";
// The properties are nested twice, properties in groups and groups in one list; the test below
// checks that the target receives the groups directly, without the list between them.
const char* const properties_answer =
    "<activity><properties><group><atr name=\"label\">Details</atr><property><atr "
    "name=\"label\">Owner</atr><atr name=\"code\">jdoe</atr></property><property><atr "
    "name=\"label\">Version</atr><atr name=\"code\">3</atr></property></group><group><atr "
    "name=\"label\">Audit</atr></group></properties></activity>";

// "type id|label" of each member: what a reader of the target sees.
std::vector<std::string> members_of(const sElement& target)
{
    std::vector<std::string> out;
    for (int i = 0; i < target.get_n_members(); ++i) {
        const sElement* member = target.get_member(i);
        const std::string id = text_of(member, "id");
        out.push_back(std::string(static_cast<const char*>(member->get_type())) + " " +
                      (id.empty() ? text_of(member, "label") : id));
    }
    return out;
}

TEST_F(lxLink_PMXTest, AnswersLandInTheTargetWhereTheirReadersLook)
{
    // Companies and models are asked without an object and have one file each; the other answers
    // are stored by function and object id.
    fixture("companies.txt", companies_answer);
    fixture("models.txt", models_answer);
    fixture("GetRoles/P1.txt", roles_answer);
    fixture("GetSubapplications/A1.txt", subapplications_answer);
    fixture("GetProperties/A1.txt", properties_answer);
    sElement companies, models, roles, subapps, properties;
    EXPECT_EQ(pmx.get_companies(&companies), 0);
    EXPECT_EQ(pmx.get_models(&models), 0);
    sElement process(sType("process"));
    set(&process, "id", "P1");
    EXPECT_EQ(pmx.get_roles(&process, &roles), 0);
    sElement activity(sType("activity"));
    set(&activity, "id", "A1");
    EXPECT_EQ(pmx.get_subapplications(&activity, &subapps), 0);
    EXPECT_EQ(pmx.get_properties(&activity, &properties), 0);

    // The members sit directly under the target: the enclosing companies element of the answer
    // does not appear as a level of its own.
    EXPECT_EQ(members_of(companies), (std::vector<std::string>{"company 812", "company 900"}));
    EXPECT_EQ(text_of(companies.get_member(0), "description"), "Tevo North");
    ASSERT_EQ(models.get_n_members(), 1);
    EXPECT_EQ(std::string(static_cast<const char*>(models.get_member(0)->get_type())), "model");
    EXPECT_EQ(text_of(models.get_member(0), "model"), "M1");
    EXPECT_EQ(members_of(roles), (std::vector<std::string>{"role R1", "role R2"}));
    EXPECT_EQ(text_of(roles.get_member(0), "authorization_desc"), "Full");
    EXPECT_EQ(members_of(subapps), std::vector<std::string>{"subapplication S1"});
    EXPECT_EQ(text_of(subapps.get_member(0), "description"), "Credit Notes");
    // One member per page; each page's members are its rows.
    EXPECT_EQ(members_of(properties), (std::vector<std::string>{"group Details", "group Audit"}));
    EXPECT_EQ(members_of(*properties.get_member(0)),
              (std::vector<std::string>{"property Owner", "property Version"}));
    EXPECT_EQ(text_of(properties.get_member(0)->get_member(1), "code"), "3");
    // Both answers for A1 go to the same folder, and the running number keeps them apart, 1 for
    // the subapplications and 2 for the properties. Each path is kept under an attribute of its
    // own, so neither replaces the other.
    EXPECT_EQ(text_of(&activity, "sub_apps_file"),
              folder("pxb_attributes_directory") + "/A1_1.txt");
    EXPECT_EQ(text_of(&activity, "pxb_properties_file"),
              folder("pxb_attributes_directory") + "/A1_2.txt");

    // Read again from the cache files, the answers land alike.
    sElement subapps_again, properties_again;
    EXPECT_EQ(pmx.get_subapplications(&activity, &subapps_again), 0);
    EXPECT_EQ(pmx.get_properties(&activity, &properties_again), 0);
    EXPECT_EQ(members_of(subapps_again), members_of(subapps));
    EXPECT_EQ(members_of(properties_again), members_of(properties));
    // Five queries went out above; the two repeated ones must add none.
    EXPECT_EQ(texts().size(), 5u);

    // An answer without the element asked for is a failure.
    sElement nothing;
    remove_fixture("models.txt");
    // The same query succeeded earlier in this test, so the failure also shows that the list of
    // models is asked for anew and not kept.
    EXPECT_EQ(pmx.get_models(&nothing), lxLink_PMX::no_answer);
    EXPECT_EQ(nothing.get_n_members(), 0);
}

TEST_F(lxLink_PMXTest, CompaniesAndModelsAskWithTheDocumentsDatasetAndLeaveTheContextAlone)
{
    fixture("companies.txt", companies_answer);
    fixture("models.txt", models_answer);
    fixture("GetRoles/P1.txt", roles_answer);
    const std::string document_812 =
        "<dataset><atr name=\"user\">u1</atr><atr name=\"company\">812</atr></dataset>";
    const std::string browsing_900 =
        "<dataset><atr name=\"user\">u1</atr><atr name=\"company\">900</atr></dataset>";
    host->dataset_now = document_812;
    // This takes the host's dataset over as the request context. The change below is made without
    // another refresh, so from then on the context and the document differ on purpose.
    pmx.refresh_dataset();
    // The document's dataset changes (a company chosen while signing on) and the lists are asked
    // with it as it is now.
    host->dataset_now = browsing_900;
    sElement companies, models, roles;
    EXPECT_EQ(pmx.get_companies(&companies), 0);
    EXPECT_EQ(pmx.get_models(&models), 0);
    // Asking for the two lists with the newer dataset must not replace the context that other
    // requests are sent with.
    EXPECT_EQ(pmx.get_dataset_text(), document_812);
    sElement process(sType("process"));
    set(&process, "id", "P1");
    EXPECT_EQ(pmx.get_roles(&process, &roles), 0);
    const std::vector<std::string> sent = texts();
    ASSERT_EQ(sent.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(sent[i].substr(0, 20));
        // The dataset is searched for in its doubled form, as it stands inside the call argument.
        EXPECT_NE(sent[i].find(doubled(browsing_900)), std::string::npos);
    }
    // The roles carry the request context, which holds the document's company.
    EXPECT_EQ(sent[2].rfind("GetRoles(\"" + doubled(document_812), 0), 0u) << sent[2];
}

// Today's day by an independent count: the local calendar date taken as a UTC midnight.
int expected_local_day()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::tm midnight{};
    // Copying the date alone leaves the time at zero, so the seconds divide by 86400 without a
    // remainder. Taking the date as UTC keeps clock changes out of the count: 2 January 1970 gives
    // 1 and so day 719164.
    midnight.tm_year = local.tm_year;
    midnight.tm_mon = local.tm_mon;
    midnight.tm_mday = local.tm_mday;
    return static_cast<int>(timegm(&midnight) / 86400) + 719163;
}

TEST_F(lxLink_PMXTest, TheDateIsTheQuotedNumberOrTheLocalDay)
{
    // The number is the first quoted text of the reply, with blanks allowed on both sides of it. A
    // missing closing quote does no harm, but a blank text or a reply without a quote gives -1,
    // which get_current_date answers with the local day.
    const struct
    {
        std::string reply;
        int day;
    } cases[] = {
        {"GetCurrentDate(\"739001   \",\"   \")", 739001},
        {"GetCurrentDate(\"  739002\",\"\")", 739002},
        {"GetCurrentDate(\"739003", 739003},
        {"GetCurrentDate(\"    \",\"\")", -1},
        {"GetCurrentDate()", -1},
        {"offline", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(lxLink_PMX::day_of_reply(c.reply), c.day);
    }
    // Two zones lie far from UTC on either side, 14 hours ahead and, in winter, 10 hours behind.
    // In winter one of them has a different date from UTC at whatever hour the test runs, so a day
    // counted in UTC would show.
    for (const char* zone : {"UTC", "Pacific/Kiritimati", "America/Adak"}) {
        SCOPED_TRACE(zone);
        const char* saved = std::getenv("TZ");
        // The value is copied because setenv may invalidate the pointer that getenv returned. The
        // pointer is still compared with null below, to tell a variable that was unset from an
        // empty one.
        const std::string restore = saved ? saved : "";
        ::setenv("TZ", zone, 1);
        // localtime_r need not look at TZ again by itself, so the new zone is made known first,
        // and the old one again after restoring.
        tzset();
        EXPECT_EQ(lxLink_PMX::local_day(), expected_local_day());
        // A variable that was not set before is removed again, not left empty, so that the tests
        // that follow run in the zone they started with.
        if (saved)
            ::setenv("TZ", restore.c_str(), 1);
        else
            ::unsetenv("TZ");
        tzset();
    }

    // No number back (no fixture, an error, offline): the local day.
    EXPECT_EQ(pmx.get_current_date(), expected_local_day());
    fixture("date.txt", "739004");
    // The number 739004 is there to be read, but an error comes with it, and the error decides:
    // the local day is returned.
    fixture("errors/GetCurrentDate.txt", "-1\nno date");
    notices.clear();
    EXPECT_EQ(pmx.get_current_date(), expected_local_day());
    host->online = false;
    EXPECT_EQ(pmx.get_current_date(), expected_local_day());
}

} // namespace
