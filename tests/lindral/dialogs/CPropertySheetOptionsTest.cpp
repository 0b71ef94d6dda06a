// The options sheet over a real document record and its settings, with frames that keep a
// journal of what the sheet asks of them; prompts are kept, not shown.
#include <support/DialogTestKit.h>

#include <dialogs/CPropertySheetOptions.h>

#include <backend/EnvironmentCheck.h>
#include <document/OC_Document.h>
#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/bus/sSubscriber.h>
#include <model/nodes/lxTree.h>

#include <support/ObjectCoreTestKit.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <memory>

using namespace dialog_test;

namespace {

// Questions are answered from the public arrays, which a test sets before it makes the sheet.
// Changes are only written to the journal: after HidePane 3, IsPaneVisible(3) still gives what the
// test stored.
class Frames : public OptionsHost
{
public:
    OC_Document* active_record() override { return record; }
    bool IsPaneVisible(int pane) override { return panes[pane]; }
    void ShowPane(int pane) override { journal.push_back("ShowPane " + std::to_string(pane)); }
    void HidePane(int pane) override { journal.push_back("HidePane " + std::to_string(pane)); }
    bool IsBarVisible(int bar) override { return bars[bar]; }
    void SetBarVisible(int bar, bool visible, int delay) override
    {
        journal.push_back("SetBarVisible " + std::to_string(bar) + " " + std::to_string(visible) +
                          " " + std::to_string(delay));
    }
    bool has_tabs_on_top(int strip) override { return top[strip]; }
    void set_tabs_top(int strip) override { journal.push_back("top " + std::to_string(strip)); }
    void set_tabs_bottom(int strip) override
    {
        journal.push_back("bottom " + std::to_string(strip));
    }
    void show_tree_tab() override { journal.push_back("show_tree_tab"); }
    void add_navigator_tab() override { journal.push_back("add_navigator_tab"); }
    void remove_navigator_tab() override { journal.push_back("remove_navigator_tab"); }
    // A fixed answer, so that a sheet which restores the selected tab can be recognised by
    // "select_tab 2" in the journal.
    int selected_tab() override { return 2; }
    void select_tab(int tab) override { journal.push_back("select_tab " + std::to_string(tab)); }
    void lock_view_updates(bool locked) override { journal.push_back(locked ? "lock" : "unlock"); }
    void repaint() override { journal.push_back("repaint"); }
    // Kept apart from the journal, so that asking for help does not disturb the comparisons of
    // frame calls.
    void ShowHelpTopic(int topic) override { topics.push_back(topic); }

    // The tab and pane calls only, in order.
    std::vector<std::string> tab_calls() const
    {
        // An entry is kept if it contains "tab" in lower case or is exactly "lock", "unlock" or
        // "repaint". ShowPane, HidePane and SetBarVisible entries do not match and drop out, so
        // tests of the navigator tab need not list them.
        std::vector<std::string> calls;
        for (const std::string& call : journal)
            if (call.find("tab") != std::string::npos || call == "lock" || call == "unlock" ||
                call == "repaint")
                if (call.rfind("top ", 0) != 0 && call.rfind("bottom ", 0) != 0)
                    calls.push_back(call);
        return calls;
    }

    OC_Document* record = nullptr;
    bool panes[4] = {true, true, true, true};
    bool bars[4] = {true, true, true, true};
    // Strip 0 has its tabs on top and strip 1 at the bottom, so a fresh sheet shows one of the two
    // "bottom" boxes clear and the other checked.
    bool top[2] = {true, false};
    std::vector<std::string> journal;
    std::vector<int> topics;
};

class Events : public sSubscriber
{
public:
    Events()
    {
        subscribe(types::set_active_mode_event, nullptr);
        subscribe(types::change_pxb_days_event, nullptr);
    }
    void process(sEvent& event) override
    {
        std::string seen = "change_pxb_days_event";
        // Only two event types are subscribed to, so whatever is not a mode change is taken as the
        // days event. The mode is recorded with its number, the days event by name only.
        if (event.is_of_type(types::set_active_mode_event))
            seen = "set_active_mode_event " +
                   std::to_string(static_cast<int>(event.get_value(keys::mode)));
        published.push_back(seen);
    }
    std::vector<std::string> published;
};

class CPropertySheetOptionsTest : public core_test::CoreFixture
{
protected:
    void SetUp() override
    {
        core_test::CoreFixture::SetUp();
        // Both controls are reported as usable, because the sheet unchecks and disables pull and
        // link if either is missing. The tests below start from a sheet on which it is available.
        InstalledControls controls;
        controls.browser_usable = true;
        controls.navigator_usable = true;
        installed_controls().install(controls);
        record = open_record(1);
        // The same host and port as in the settings stored below, so the sheet starts out with a
        // server that agrees with the links.
        links.server = "nav.example:8080";
        record->set_links(&links);
        frames.record = record;
        set(types::sct, keys::server, "nav.example");
        set(types::sct, keys::port, "8080");
        set(types::gct, keys::user, "jdoe");
        set(types::gct, keys::enabled, "1");
        set(types::gct, keys::mode, "1");
    }

    void TearDown() override
    {
        // The installed controls are not part of the fixture and would carry over into the next
        // test, so they are set back to their defaults here.
        installed_controls().install(InstalledControls{});
        core_test::CoreFixture::TearDown();
    }

    void set(const sType& kind, const sKey& key, const char* value)
    {
        static_cast<void>(record->get_settings(kind, {types::tdn})->set_value(key, sValue(value)));
    }
    std::string get(const sType& kind, const sKey& key)
    {
        return text(record->get_settings(kind, {types::tdn}), key);
    }

    // Gives the record a process-browser root.
    void add_browser_root()
    {
        ObjectCore::instance().select_document(core_test::doc(1));
        sElement* s =
            record->get_settings(types::sct, {types::general, types::user_startup_options});
        // The startup option is stored before the tree is attached, so that it is in place by the
        // time the root is looked for. The ASSERT that follows leaves only this helper, not the
        // test that called it; such a test has to check the page count itself.
        static_cast<void>(s->set_value(keys::user_startup_options, sValue("PB")));
        record->attach_tree(&tree);
        ASSERT_NE(record->get_pxb_root(), nullptr);
    }

    // The sheet fills its pages from the frames and settings while it is constructed, so a test
    // must finish its setup before calling this.
    std::unique_ptr<CPropertySheetOptions> make_sheet()
    {
        return std::make_unique<CPropertySheetOptions>(frames, "Lindral Options", nullptr);
    }

    // Presses OK on the sheet as it runs; answers what it ended with.
    int press_ok(CPropertySheetOptions& sheet, const std::function<void()>& before = {})
    {
        bool stayed = false;
        // DoModal() blocks, so the work is handed to the driver beforehand and runs while the
        // sheet is open. If the sheet is still visible after OK, it refused the input; reject()
        // then closes it, as DoModal() would otherwise not return. That case is reported as -1,
        // which is neither IDOK nor IDCANCEL.
        ModalDriver driver({[&](QDialog&) {
            if (before)
                before();
            button(sheet, "OK")->click();
            stayed = sheet.isVisible();
            if (stayed)
                sheet.reject();
        }});
        const int result = sheet.DoModal();
        EXPECT_EQ(driver.stuck, 0);
        return stayed ? -1 : result;
    }

    Frames frames;
    Events events;
    PromptRecorder prompts;
    // The record is given the addresses of `links` and `tree`, so they are members of the fixture
    // and outlive TearDown().
    core_test::Links links;
    lxTree tree;
    OC_Document* record = nullptr;
};

} // namespace

TEST_F(CPropertySheetOptionsTest, WithoutABrowserRootTwoPagesAndLoadsTheFrames)
{
    frames.panes[3] = false;
    frames.bars[bar_number::status] = false;
    auto sheet = make_sheet();
    EXPECT_EQ(sheet->tabs()->count(), 2);
    EXPECT_EQ(sheet->pxb_page, nullptr);
    CPropertyPageView& view = *sheet->view_page;
    EXPECT_TRUE(view.pane_check[0]->isChecked());
    EXPECT_FALSE(view.pane_check[3]->isChecked());
    EXPECT_FALSE(view.status_check->isChecked());
    // "Bottom" is the reverse of has_tabs_on_top(): strip 0 answers true and its box is clear,
    // strip 1 answers false and its box is checked.
    EXPECT_FALSE(view.navigation_bottom->isChecked());
    EXPECT_TRUE(view.information_bottom->isChecked());
    EXPECT_FALSE(view.worklist_check->isEnabled());
    EXPECT_FALSE(view.run_program_check->isEnabled()); // no ERP root
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // sendEvent() delivers the key at once, without an event loop. F1 and the Help button each ask
    // for topic 24, hence two entries.
    QApplication::sendEvent(sheet.get(), &f1);
    sheet->show();
    QPushButton* help = button(*sheet, "Help");
    ASSERT_NE(help, nullptr);
    help->click();
    EXPECT_EQ(frames.topics, (std::vector<int>{24, 24}));
}

TEST_F(CPropertySheetOptionsTest, ApplyChangesTheFramesAtOnceInOrder)
{
    auto sheet = make_sheet();
    sheet->show();
    EXPECT_FALSE(sheet->apply_button()->isEnabled());
    sheet->view_page->pane_check[3]->click();
    sheet->view_page->status_check->click();
    sheet->view_page->navigation_bottom->click();
    EXPECT_TRUE(sheet->apply_button()->isEnabled());
    sheet->apply_button()->click();
    // Apply sends the full state, not just the differences: panes 0 to 2 are shown again although
    // only pane 3 was clicked. Panes come first, then the status bar ahead of the other bars, then
    // both tab strips. Only the first ten calls are compared, so the journal must hold at least
    // that many.
    const std::vector<std::string> frame_calls(frames.journal.begin(), frames.journal.begin() + 10);
    EXPECT_EQ(frame_calls, (std::vector<std::string>{
                               "ShowPane 0", "ShowPane 1", "ShowPane 2", "HidePane 3",
                               "SetBarVisible 2 0 0", "SetBarVisible 0 1 0", "SetBarVisible 1 1 0",
                               "SetBarVisible 3 1 0", "bottom 0", "bottom 1"}));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(events.published.empty()); // the mode did not change
}

TEST_F(CPropertySheetOptionsTest, CancelChangesNothing)
{
    auto sheet = make_sheet();
    ModalDriver driver({[&](QDialog&) {
        // One change for the frames and two for the settings. They live in the widgets until OK or
        // Apply, so after Cancel the journal is empty and the stored user and flag are as before.
        sheet->view_page->pane_check[3]->click();
        sheet->zenlark_page->user_edit->setText("other");
        sheet->zenlark_page->enable_check->click();
        button(*sheet, "Cancel")->click();
    }});
    EXPECT_EQ(sheet->DoModal(), IDCANCEL);
    EXPECT_TRUE(frames.journal.empty());
    EXPECT_TRUE(events.published.empty());
    EXPECT_EQ(get(types::gct, keys::user), "jdoe");
    EXPECT_EQ(get(types::gct, keys::enabled), "1");
}

TEST_F(CPropertySheetOptionsTest, CentralInstallationShowsTheServerButDoesNotLetItBeEdited)
{
    auto sheet = make_sheet();
    CPropertyPageZenlark& page = *sheet->zenlark_page;
    EXPECT_EQ(page.host_edit->text().toStdString(), "nav.example");
    EXPECT_EQ(page.port_edit->text().toStdString(), "8080");
    EXPECT_FALSE(page.host_edit->isEnabled());
    EXPECT_FALSE(page.port_edit->isEnabled());
    EXPECT_TRUE(page.user_edit->isEnabled());
    EXPECT_TRUE(page.enable_check->isEnabled());
    EXPECT_TRUE(page.web_radio->isEnabled());
    EXPECT_TRUE(page.tevo_radio->isEnabled());
    // Follows from the stored mode "1" that SetUp() writes.
    EXPECT_TRUE(page.tevo_radio->isChecked());
}

TEST_F(CPropertySheetOptionsTest, LocalInstallationEditsTheServerAndAnotherHostFixesTheMode)
{
    make_local();
    auto sheet = make_sheet();
    CPropertyPageZenlark& page = *sheet->zenlark_page;
    EXPECT_TRUE(page.host_edit->isEnabled());
    EXPECT_TRUE(page.tevo_radio->isEnabled());
    page.host_edit->setText("elsewhere");
    // setText() does not emit textEdited, which Qt raises only for typing by the user. The signal
    // is sent by hand so that the page reacts as it would to a typed host.
    emit page.host_edit->textEdited("elsewhere");
    EXPECT_FALSE(page.tevo_radio->isEnabled());
    EXPECT_TRUE(page.web_radio->isChecked());
}

TEST_F(CPropertySheetOptionsTest, MissingControlsUncheckAndDisablePullAndLink)
{
    const struct
    {
        bool navigator, browser;
    } cases[] = {{false, true}, {true, false}};
    // Either control missing is enough. The stored flag is "1" in both rounds, so the cleared box
    // comes from the missing control and not from the settings.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.navigator) + std::to_string(c.browser));
        InstalledControls controls;
        controls.navigator_usable = c.navigator;
        controls.browser_usable = c.browser;
        installed_controls().install(controls);
        auto sheet = make_sheet();
        CPropertyPageZenlark& page = *sheet->zenlark_page;
        EXPECT_FALSE(page.enable_check->isChecked());
        EXPECT_FALSE(page.enable_check->isEnabled());
        EXPECT_FALSE(page.web_radio->isEnabled());
        EXPECT_FALSE(page.tevo_radio->isEnabled());
    }
}

TEST_F(CPropertySheetOptionsTest, PullAndLinkSwitchesTheNavigatorTab)
{
    // Turning the option off shows the tree tab before the navigator tab is removed. A new host
    // replaces the tab between lock and unlock, and selects tab 2 again, the one selected_tab()
    // reported. "NAV.example" differs from the stored host only in case and causes no calls.
    const struct
    {
        const char* stored; // gct/tdn "enabled" before
        bool click;         // click 1197
        const char* host;   // typed host, or null
        std::vector<std::string> calls;
    } cases[] = {
        {"0", true, nullptr, {"add_navigator_tab", "repaint"}},
        {"1", true, nullptr, {"show_tree_tab", "repaint", "remove_navigator_tab"}},
        {"1", false, "NAV.example", {}},
        {"1",
         false,
         "other.example",
         {"lock", "remove_navigator_tab", "add_navigator_tab", "select_tab 2", "unlock",
          "repaint"}},
    };
    make_local();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " " + (c.host ? c.host : ""));
        // An OK in one round leaves its calls in the journal and its values in the record, so the
        // journal, the flag and the server are set back before the next sheet is made.
        frames.journal.clear();
        set(types::gct, keys::enabled, c.stored);
        set(types::sct, keys::server, "nav.example");
        auto sheet = make_sheet();
        CPropertyPageZenlark& page = *sheet->zenlark_page;
        EXPECT_EQ(press_ok(*sheet,
                           [&] {
                               if (c.click)
                                   page.enable_check->click();
                               if (c.host)
                                   page.host_edit->setText(c.host);
                           }),
                  IDOK);
        EXPECT_EQ(frames.tab_calls(), c.calls);
        // A click flips the stored flag, "0" to "1" or "1" to "0"; the rows without a click both
        // start at "1" and must keep it.
        EXPECT_EQ(get(types::gct, keys::enabled), c.click ? (*c.stored == '1' ? "0" : "1") : "1");
        if (c.host && c.host[0] == 'N') {
            EXPECT_EQ(get(types::sct, keys::server), "nav.example"); // not counted as a change
        }
    }
}

TEST_F(CPropertySheetOptionsTest, AChangedModeIsStoredAndPublished)
{
    auto sheet = make_sheet();
    EXPECT_EQ(press_ok(*sheet, [&] { sheet->zenlark_page->web_radio->click(); }), IDOK);
    // The comparison is with the whole list, so the event must be published exactly once and
    // already carry the new mode, 0, in place of the stored 1.
    EXPECT_EQ(events.published, std::vector<std::string>{"set_active_mode_event 0"});
    EXPECT_EQ(get(types::gct, keys::mode), "0");
}

TEST_F(CPropertySheetOptionsTest, StoredDaysShowClampedAndTypedOnesAreChecked)
{
    add_browser_root();
    // This settings node is written before each sheet is made and read again after the last OK, so
    // the sheet has to store the days in this same node.
    sElement* pmx = record->get_settings(types::gct, {types::pmx});
    const struct
    {
        const char* stored;
        const char* shown;
    } shown_cases[] = {{"1500", "999"}, {"-3", "0"}, {"12", "12"}};
    for (const auto& c : shown_cases) {
        SCOPED_TRACE(c.stored);
        static_cast<void>(pmx->set_value(keys::days, sValue(c.stored)));
        auto sheet = make_sheet();
        ASSERT_EQ(sheet->tabs()->count(), 3);
        ASSERT_NE(sheet->pxb_page, nullptr);
        EXPECT_EQ(sheet->pxb_page->days_edit->text().toStdString(), c.shown);
    }

    // Just above the range, not a number, and just below it. Each must give one prompt and leave
    // the sheet open. The empty journal shows that the pages are checked before anything is
    // applied, so a bad number on the third page also holds back the frame changes of the others.
    for (const char* typed : {"1000", "abc", "-1"}) {
        SCOPED_TRACE(typed);
        prompts.clear();
        auto sheet = make_sheet();
        EXPECT_EQ(press_ok(*sheet,
                           [&] {
                               sheet->tabs()->setCurrentIndex(2);
                               sheet->pxb_page->days_edit->setText(typed);
                           }),
                  -1);
        EXPECT_EQ(prompts.texts,
                  std::vector<std::string>{"Please enter an integer between 0 and 999."});
        EXPECT_TRUE(frames.journal.empty());
    }

    auto sheet = make_sheet();
    // The stored value is still 12 from the last shown case, so 30 is a real change. The days page
    // is not brought to the front, yet its value is stored. `events` was not cleared along the
    // way, so the single event also proves that the refused attempts published nothing.
    EXPECT_EQ(press_ok(*sheet, [&] { sheet->pxb_page->days_edit->setText("30"); }), IDOK);
    EXPECT_EQ(text(pmx, keys::days), "30");
    EXPECT_EQ(events.published, std::vector<std::string>{"change_pxb_days_event"});
}
