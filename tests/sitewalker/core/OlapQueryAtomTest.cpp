// OLAP atoms throw away the local copy of their view and ask before a routed update of a saved
// view; query atoms number their executions. The question is answered by a recording presenter
// of the platform's prompts; view files live in a temporary folder of the test's own.
#include <support/PortalAtomKit.h>
#include <support/PromptRecorder.h>

#include <sitewalker/core/AtomQuestion.h>
#include <sitewalker/core/WebAtomClasses.h>
#include <sitewalker/ui/QuestionBox.h>

#include <platform/Prompt.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Runs OLAP and query atoms against a recording host and checks three traces they leave: files
// deleted, prompts shown and addresses requested. The fixture points TMPDIR at its own folder
// before an atom runs, so the view files a test creates are the ones the atoms look for, and it
// installs the real question so that the presenter can record and answer it. The atoms share one
// toolbar per test, and the lists of the host and presenter are cleared between cases because they
// keep growing.
class OlapQueryAtomTest : public PortalAtomTest
{
protected:
    void SetUp() override
    {
        PortalAtomTest::SetUp();
        ASSERT_TRUE(temp.isValid());
        old_temp = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.path().toUtf8());
        InstallSitewalkerQuestions();
    }
    void TearDown() override
    {
        // The variable and the installed question belong to the whole process, so both are undone
        // before the base fixture is torn down, or later tests would see them.
        qputenv("TMPDIR", old_temp);
        (void)atom_question().install({});
        PortalAtomTest::TearDown();
    }

    std::string view_file(const char* name) const { return temp.path().toStdString() + "/" + name; }
    // The stream is a temporary that closes at the end of the statement, so the file is on disk
    // when this returns.
    void touch(const char* name) const { std::ofstream(view_file(name)) << "view"; }
    bool exists(const char* name) const { return std::filesystem::exists(view_file(name)); }

    QTemporaryDir temp;
    QByteArray old_temp;
    PromptRecorder presenter;
};

TEST_F(OlapQueryAtomTest, ExecutingDeletesTheLocalViewFile)
{
    WebToolBar* toolbar = add_toolbar();
    const struct
    {
        const char* type_path;
        const char* parameters;
        std::int32_t father;
        // A view's file carries the view's number. A view's data uses the number of its father
        // instead, and without one the -1 is written as unsigned 32 bits, 4294967295.
        // FATHER_CREATOR counts just at the start of the parameters: behind A=1 it is not found.
        // OLAP5.TMP, named after the data's own path, is expected to stay in each case.
        const char* deleted;
    } cases[] = {
        {"srv/OLAPView/12", "", -1, "OLAP12.TMP"},
        {"srv/OLAPData/5", "", -1, "OLAP4294967295.TMP"},
        {"srv/OLAPData/5", "FATHER_CREATOR=7&A=1", 7, "OLAP7.TMP"},
        {"srv/OLAPData/5", "A=1&FATHER_CREATOR=7", -1, "OLAP4294967295.TMP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type_path) + " " + c.parameters);
        // The files are created anew for each case, since the case before deleted one of them.
        for (const char* name : {"OLAP12.TMP", "OLAP7.TMP", "OLAP5.TMP", "OLAP4294967295.TMP"})
            touch(name);
        std::unique_ptr<WebAtom> atom =
            create(*toolbar, portal_record(12, "Sales_View", c.type_path, c.parameters));
        auto* olap = dynamic_cast<WebAtomOLAP*>(atom.get());
        ASSERT_NE(olap, nullptr);
        EXPECT_EQ(olap->GetFatherCreator(), c.father);
        EXPECT_TRUE(atom->Execute(nullptr, nullptr, 0, nullptr));
        // Checks the files that must remain as well as the one that must go, so deleting too much
        // fails too.
        for (const char* name : {"OLAP12.TMP", "OLAP7.TMP", "OLAP5.TMP", "OLAP4294967295.TMP"})
            EXPECT_EQ(exists(name), std::string(name) != c.deleted) << name;
        EXPECT_EQ(host.opened.size(), 1u) << "executed as every atom";
        host.opened.clear();
    }
    // A missing file is no error.
    std::unique_ptr<WebAtom> atom = create(*toolbar, portal_record(12, "V", "srv/OLAPView/12"));
    EXPECT_TRUE(atom->Execute(nullptr, nullptr, 0, nullptr));
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(OlapQueryAtomTest, RoutedUpdatesOfASavedViewAskFirstAndCarryTheMarker)
{
    WebToolBar* toolbar = add_toolbar();
    std::unique_ptr<WebAtom> view =
        create(*toolbar, portal_record(12, "Sales_View", "srv/OLAPView/12"));
    const std::string base = "http://portal.test:8080/kvnp$0/srv/OLAPView/12<";
    const struct
    {
        int answer;
        // A rest starting with q? goes out as a download, with the text behind the question mark
        // moved into Data. A rest without a question mark is kept in the path, Data stays empty
        // and the address opens in a new window.
        const char* rest;
        std::int8_t mode;
        std::vector<std::string> downloads;
        std::vector<std::string> opened;
    } cases[] = {
        // Sent with mode 1: in the background, the request its own notice.
        {IDOK,
         "q?v=$OLAPVIEW$",
         -1,
         {base + "q?Button=UPDATE_ATOM&Data=v=$OLAPVIEW$&USERNAME=u1 " + base +
          "q?Button=UPDATE_ATOM&Data=v=$OLAPVIEW$&USERNAME=u1"},
         {}},
        {IDCANCEL, "q?v=$OLAPVIEW$", -1, {}, {}},
        {IDOK,
         "v=$OLAPVIEW$",
         -1,
         {},
         {base + "v=$OLAPVIEW$?Button=UPDATE_ATOM&Data=&USERNAME=u1 _blank"}},
        {IDCANCEL, "v=$OLAPVIEW$", 1, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rest) + (c.answer == IDOK ? " OK" : " Cancel"));
        // One atom serves the whole table, so leftovers of the previous case must go before the
        // next is counted. The answer has to be set before Execute, which asks while it runs.
        presenter.clear();
        presenter.answer = c.answer;
        host.downloads.clear();
        host.opened.clear();
        // True is returned on Cancel as well; that nothing was sent shows just in the empty
        // downloads and opened lists.
        EXPECT_TRUE(view->Execute("kvnp://x", c.rest, c.mode, nullptr));
        ASSERT_EQ(presenter.shown.size(), 1u);
        const Prompt& asked = presenter.shown[0];
        EXPECT_EQ(asked.caption(), "Zenlark Sitewalker");
        // The name was given as Sales_View: the question shows its underscore as a blank.
        EXPECT_EQ(asked.text(), "Are you sure you want to update 'Sales View' view? (cannot undo)");
        EXPECT_EQ(asked.icon(), Prompt::Icon::question);
        ASSERT_EQ(asked.buttons().size(), 2u);
        EXPECT_EQ(asked.buttons()[0].id, IDOK);
        EXPECT_EQ(asked.buttons()[1].id, IDCANCEL);
        EXPECT_EQ(host.downloads, c.downloads);
        EXPECT_EQ(host.opened, c.opened);
        EXPECT_EQ(view->GetExtraQuery(), nullptr) << "the marker does not stay";
    }

    // No question without the marker, nor for a view's data.
    presenter.clear();
    // The question needs both the marker and a view: here the marker is absent, and below it is
    // present but the atom holds a view's data, even with a father given.
    EXPECT_TRUE(view->Execute("kvnp://x", "q?v=1", -1, nullptr));
    std::unique_ptr<WebAtom> data =
        create(*toolbar, portal_record(13, "Data", "srv/OLAPData/13", "FATHER_CREATOR=12"));
    EXPECT_TRUE(data->Execute("kvnp://x", "q?v=$OLAPVIEW$", -1, nullptr));
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(OlapQueryAtomTest, QueryExecutionsCarryTheProcesssNextInstanceNumber)
{
    WebToolBar* toolbar = add_toolbar();
    // The type paths differ, QI and Query, yet both atoms draw from the same counter.
    std::unique_ptr<WebAtom> first = create(*toolbar, portal_record(1, "Q1", "srv/QI/1"));
    std::unique_ptr<WebAtom> second = create(*toolbar, portal_record(2, "Q2", "srv/Query/2"));
    ASSERT_TRUE(first->Execute(nullptr, nullptr, 0, nullptr));
    ASSERT_NE(first->GetExtraQuery(), nullptr);
    const std::string text = *first->GetExtraQuery();
    ASSERT_EQ(text.rfind("INSTANCE_GUID=", 0), 0u) << text;
    // INSTANCE_GUID= has 14 characters, so the number starts at offset 14. It is read, not assumed
    // to be 1, because earlier executions in the process may have moved the counter on.
    const unsigned long number = std::stoul(text.substr(14));
    EXPECT_GE(number, 1u);
    // The instance text comes directly behind the question mark, ahead of the user name.
    EXPECT_EQ(host.opened, std::vector<std::string>{"http://srv/kvnp$0/srv/QI/1?" + text +
                                                    "&USERNAME=u1 _blank"});

    ASSERT_TRUE(second->Execute(nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(*second->GetExtraQuery(), "INSTANCE_GUID=" + std::to_string(number + 1));
    EXPECT_EQ(*first->GetExtraQuery(), text) << "kept until the atom's next execution";
    // With a first number of 5, the second atom gets 6 and this execution 7: the counter runs over
    // both atoms, not per atom.
    ASSERT_TRUE(first->Execute(nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(*first->GetExtraQuery(), "INSTANCE_GUID=" + std::to_string(number + 2));
}

} // namespace
