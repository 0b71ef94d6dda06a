// The child frame's pane layout: its four panes in two splitters, the sizes it gives them from the
// document's gct settings (proportions of the main window) and stores back, pane visibility and
// tab strips both ways, the right-hand column that follows its two panes, Tab cycling through
// the visible panes, and the release submenus it puts into the main window's menus.
#include "AppTestKit.h"

#include <app/CChildFrame.h>
#include <app/CMainFrame.h>
#include <app/MainMenu.h>
#include <diagrams/ProcessView.h>

#include <model/bus/Vocabulary.h>
#include <panes/InformationView.h>
#include <panes/LindralListView.h>
#include <panes/NavigationView.h>
#include <shell/CBackgroundView.h>
#include <shell/CLindralSplitter.h>
#include <shell/CLindralStatusBar.h>
#include <shell/workbar/CWorkBar.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <gtest/gtest.h>

#include <set>

#include <filesystem>
#include <memory>
#include <optional>

using namespace app_test;

namespace {

// Drives real child frames on one 1200 by 800 main window and reads the results from splitters,
// menus, widgets and the document's settings. The fixture's make_frame creates a document, lets
// the test write settings into its record, and then builds the frame on it. Stored sizes show up
// in a frame as it is made, while the tests of visibility and tab strips call RestorePaneLayout
// first. In the other direction, SavePaneLayout and SavePaneSizes write to the same record, where
// the tests read the texts back. Documents, frames and the main window are shared through the
// fixture and have to be destroyed in a set order.
const sKey visible("visible");
const sKey tabs("tabs");

// Owns the main window, the documents and the frames of one test. A frame refers to its document
// and to the main window's MDI area, so both have to outlive it, except where a test hands its
// frames over to the area.
class CChildFrameTest : public AppFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before the main window is made and torn down after it is
        // gone, so the window lives entirely inside the test environment.
        AppFixture::SetUp();
        main = std::make_unique<CMainFrame>();
        // The pixel numbers in the tests rest on this size: a default column of 10% is 120 of
        // 1200, and a default row of 70% is 560 of 800.
        main->resize(1200, 800);
    }
    void TearDown() override
    {
        // Frames go first. A frame added to the MDI area is also its Qt child, so resetting the
        // main window earlier would delete the frame there and a second time through its
        // unique_ptr.
        frames.clear();
        for (CLindralDoc* doc : docs)
            delete doc;
        docs.clear();
        main.reset();
        AppFixture::TearDown();
    }
    // A new document whose gct settings `prepare` fills before its frame is made.
    CChildFrame* make_frame(const std::function<void(OC_Document&)>& prepare = {})
    {
        // Stored at once, so that TearDown deletes the document even if a later check fails.
        docs.push_back(new CLindralDoc);
        CLindralDoc* doc = docs.back();
        EXPECT_TRUE(doc->OnNewDocument());
        OC_Document* record = doc->GetCoreDocument();
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns a pointer. The test therefore goes on after a failure, and the
        // next condition checks the record again.
        EXPECT_NE(record, nullptr);
        if (prepare && record)
            prepare(*record);
        // Built after prepare has run: sizes written to the record later would come too late for
        // the frame's first layout.
        frames.push_back(std::make_unique<CChildFrame>(doc, main->GetMdiArea()));
        doc->SetChildFrame(frames.back().get());
        return frames.back().get();
    }
    // The settings element of one kind of pane, not its widget. Tests use it both to fill a record
    // before the frame is made and to read what the frame saved.
    static sElement* pane(OC_Document& record, const sType& type)
    {
        return record.get_settings(types::gct, {type});
    }
    // The current size of each cell in pixels, left to right or top to bottom. The visibility
    // query is made for its side effect alone; without it GetCells could return cells not yet
    // recorded.
    static std::vector<int> cell_sizes(CLindralSplitter* splitter)
    {
        static_cast<void>(splitter->IsPaneVisible(0)); // records the cells
        std::vector<int> out;
        for (const auto& cell : splitter->GetCells())
            out.push_back(cell.current);
        return out;
    }
    static void send_key(QWidget* to, int key, Qt::KeyboardModifiers modifiers)
    {
        // The event can live on the stack because sendEvent delivers it before returning and takes
        // no ownership. The key goes straight to the given widget, so the window needs neither
        // focus nor to be on screen, and the active pane can be checked on the next line.
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(to, &press);
    }

    // Declared before the frames: members are destroyed in reverse order, so any frame left over
    // would still go before the main window.
    std::unique_ptr<CMainFrame> main;
    std::vector<CLindralDoc*> docs; // owned
    std::vector<std::unique_ptr<CChildFrame>> frames;
};

TEST_F(CChildFrameTest, AMainFrameClosingWithItsChildFramesOpenTakesThemAlong)
{
    make_frame();
    make_frame();
    main->show();
    frames[0]->show();
    frames[1]->show();
    main->GetMdiArea()->setActiveSubWindow(frames[1].get());
    // As at the program's end: the MDI area owns the open frames and deletes them as the main
    // frame goes, each deletion activating the next frame.
    std::vector<QPointer<CChildFrame>> open_frames;
    // Releasing ends the unique_ptr's ownership, which leaves the MDI area as the one to delete
    // the frame. The QPointer turns null by itself when that happens.
    for (auto& frame : frames)
        open_frames.emplace_back(frame.release());
    frames.clear();
    main.reset();
    // The documents outlive their frames here, so their pointers to the deleted frames are cleared
    // before TearDown deletes them.
    for (CLindralDoc* doc : docs)
        doc->SetChildFrame(nullptr);
    // Both frames went with the main frame.
    for (const QPointer<CChildFrame>& frame : open_frames)
        EXPECT_TRUE(frame.isNull());
}

TEST_F(CChildFrameTest, EachFrameMakesItsOwnFourPanesInTwoSplitters)
{
    CChildFrame* first = make_frame();
    CChildFrame* second = make_frame();
    for (CChildFrame* frame : {first, second}) {
        EXPECT_EQ(frame->GetOuterSplitter()->count(), 3);
        EXPECT_EQ(frame->GetOuterSplitter()->widget(2), frame->GetInnerSplitter());
        EXPECT_EQ(frame->GetInnerSplitter()->orientation(), Qt::Vertical);
        EXPECT_EQ(frame->GetPane(Pane::navigation), frame->GetNavigationView());
        EXPECT_EQ(frame->GetPane(Pane::information), frame->GetInformationView());
        EXPECT_EQ(frame->GetPane(Pane::list), frame->GetListView());
        EXPECT_NE(frame->GetPane(Pane::work_bar), nullptr);
        EXPECT_EQ(PaneHost::of(frame->GetNavigationView()), frame);
        // Each pane in its own splitter cell: two columns of the outer one, two rows of the inner.
        for (Pane pane : CChildFrame::all_panes) {
            // QSplitter returns null for widget(-1), so a call that left the index unset would
            // fail the comparison below.
            int index = -1;
            CLindralSplitter* splitter = frame->GetPaneSplitter(pane, &index);
            EXPECT_EQ(splitter, pane == Pane::work_bar || pane == Pane::navigation
                                    ? frame->GetOuterSplitter()
                                    : frame->GetInnerSplitter());
            EXPECT_EQ(splitter->widget(index), frame->GetPane(pane));
        }
    }
    EXPECT_NE(first->GetNavigationView(), second->GetNavigationView());
    EXPECT_NE(first->GetListView(), second->GetListView());
}

TEST_F(CChildFrameTest, ItsPanesCarryTheNamesAScreenReaderSays)
{
    CChildFrame* frame = make_frame();
    // Widgets without a name all fall together into one empty entry, and a name used twice still
    // counts once: the check is that a name is present, not that it is unique.
    std::set<QString> names;
    for (const QWidget* widget : frame->findChildren<QWidget*>())
        names.insert(widget->accessibleName());
    for (const char* name : {"Work tree", "Properties Pane"})
        EXPECT_EQ(names.count(QString::fromLatin1(name)), 1u) << name;
    // The process view comes with the first diagram shown, the work bar with the program's maker
    // of it.
    const ProcessView view(nullptr);
    EXPECT_EQ(view.accessibleName(), "Process view");
    const CWorkBar bar(nullptr);
    EXPECT_EQ(bar.accessibleName(), "Work bar");
}

// Stored numbers count by their ratio, not as pixels. Widths 100, 200 and 300 add up to 600, so on
// 1200 pixels they become 200, 400 and 600. A negative number counts as zero: -5, 10, 10 gives 0,
// 600, 600. When all are zero, the defaults of 10, 30 and 60% across and 70 and 30% down apply, as
// when nothing is stored.
TEST_F(CChildFrameTest, StoredSizesAreProportionsOfTheMainWindow)
{
    const struct
    {
        const char* name;
        std::optional<std::array<const char*, 5>> stored; // widths a, b, c; heights d, e
        std::vector<int> columns;
        std::vector<int> rows;
    } cases[] = {
        {"nothing stored", std::nullopt, {120, 360, 720}, {560, 240}},
        {"100 200 300",
         std::array<const char*, 5>{"100", "200", "300", "2", "2"},
         {200, 400, 600},
         {400, 400}},
        {"all zero",
         std::array<const char*, 5>{"0", "0", "0", "0", "0"},
         {120, 360, 720},
         {560, 240}},
        {"negative",
         std::array<const char*, 5>{"-5", "10", "10", "30", "10"},
         {0, 600, 600},
         {600, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CChildFrame* frame = make_frame([&](OC_Document& record) {
            // Leaves the settings untouched, which is a different input from texts of "0" even
            // though both end in the default sizes.
            if (!c.stored)
                return;
            const auto& s = *c.stored;
            set_text(pane(record, types::shortcutbar), keys::size_width, s[0]);
            set_text(pane(record, types::navigation_pane), keys::size_width, s[1]);
            // The information pane's element holds two sizes: the width of the whole right-hand
            // column and the height of its own row. The list pane below it has a height only.
            set_text(pane(record, types::information_pane), keys::size_width, s[2]);
            set_text(pane(record, types::information_pane), keys::size_height, s[3]);
            set_text(pane(record, types::list_view), keys::size_height, s[4]);
        });
        EXPECT_EQ(cell_sizes(frame->GetOuterSplitter()), c.columns);
        EXPECT_EQ(cell_sizes(frame->GetInnerSplitter()), c.rows);
    }
}

// Of these texts only "0" hides a pane; a missing, empty or unreadable one leaves it shown. The
// strip moves to the bottom for "bottom" in either case of letters, and any other text here leaves
// it on top.
TEST_F(CChildFrameTest, VisibilityAndTabStripsAreRestoredFromTheirTexts)
{
    const struct
    {
        // Null means the setting is not written at all, while "" writes an empty text.
        const char* visible;
        const char* tabs;
        bool shown;
        bool on_top;
    } cases[] = {{nullptr, nullptr, true, true},
                 {"", "top", true, true},
                 {"x", "BOTTOM", true, false},
                 {"1", "left", true, true},
                 {"0", "bottom", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.visible ? c.visible : "none") << " / " << (c.tabs ? c.tabs : "none"));
        CChildFrame* frame = make_frame([&](OC_Document& record) {
            for (const sType& type : {types::shortcutbar, types::navigation_pane,
                                      types::information_pane, types::list_view}) {
                if (c.visible)
                    set_text(pane(record, type), visible, c.visible);
                if (c.tabs)
                    set_text(pane(record, type), tabs, c.tabs);
            }
        });
        frame->RestorePaneLayout();
        for (Pane n : CChildFrame::all_panes)
            EXPECT_EQ(frame->IsPaneVisible(n), c.shown) << "pane " << static_cast<int>(n);
        // Cell 2 is the right-hand column. It has no setting of its own here and follows the
        // information and list panes, which both got the same text.
        EXPECT_EQ(frame->GetOuterSplitter()->IsPaneVisible(2), c.shown);
        EXPECT_EQ(frame->GetNavigationView()->has_tabs_on_top(), c.on_top);
        EXPECT_EQ(frame->GetInformationView()->has_tabs_on_top(), c.on_top);
    }
}

TEST_F(CChildFrameTest, TheRightColumnIsShownExactlyWhileOneOfItsPanesIs)
{
    CChildFrame* frame = make_frame();
    frame->HidePane(Pane::information);
    EXPECT_TRUE(frame->GetOuterSplitter()->IsPaneVisible(2));
    frame->HidePane(Pane::list);
    EXPECT_FALSE(frame->GetOuterSplitter()->IsPaneVisible(2));
    // The count covers the visible cells: the splitter still has three, but the right-hand one is
    // hidden.
    EXPECT_EQ(frame->GetOuterSplitter()->GetColumnCount(), 2);
    frame->ShowPane(Pane::list);
    EXPECT_TRUE(frame->GetOuterSplitter()->IsPaneVisible(2));
    // Bringing the column back for the list pane must not bring back the other pane in it.
    EXPECT_FALSE(frame->IsPaneVisible(Pane::information));
    frame->TogglePane(Pane::list);
    EXPECT_FALSE(frame->IsPaneVisible(Pane::list));
    EXPECT_FALSE(frame->GetOuterSplitter()->IsPaneVisible(2));
}

TEST_F(CChildFrameTest, SavingWritesVisibilityTabsAndTheLaidOutSizesOnly)
{
    CChildFrame* frame = make_frame();
    OC_Document& record = *docs.back()->GetCoreDocument();
    frame->HidePane(Pane::navigation);
    frame->GetInformationView()->set_tabs_bottom();
    frame->SavePaneLayout();
    EXPECT_EQ(text_of(pane(record, types::shortcutbar), visible), "1");
    EXPECT_EQ(text_of(pane(record, types::navigation_pane), visible), "0");
    EXPECT_EQ(text_of(pane(record, types::navigation_pane), tabs), "top");
    EXPECT_EQ(text_of(pane(record, types::information_pane), tabs), "bottom");
    EXPECT_EQ(text_of(pane(record, types::list_view), visible), "1");

    frame->SavePaneSizes();
    // Saved sizes are pixels, 10% of 1200 here. They can be read back as proportions because only
    // their ratio matters.
    EXPECT_EQ(text_of(pane(record, types::shortcutbar), keys::size_width), "120");
    EXPECT_EQ(text_of(pane(record, types::information_pane), keys::size_width), "720");
    EXPECT_EQ(text_of(pane(record, types::list_view), keys::size_height), "240");
    // The hidden navigation pane keeps what it had: nothing.
    EXPECT_EQ(text_of(pane(record, types::navigation_pane), keys::size_width), "");

    // Every pane hidden: the placeholder is laid out and nothing is stored.
    set_text(pane(record, types::shortcutbar), keys::size_width, "7");
    for (Pane n : CChildFrame::all_panes)
        frame->HidePane(n);
    ASSERT_NE(frame->GetOuterSplitter()->GetPlaceholder(), nullptr);
    frame->SavePaneSizes();
    // The 7 could not come from a layout of this window, so finding it again shows that the save
    // wrote nothing; a rewritten 120 would have looked like the earlier save.
    EXPECT_EQ(text_of(pane(record, types::shortcutbar), keys::size_width), "7");
    EXPECT_EQ(text_of(pane(record, types::list_view), keys::size_height), "240");
}

TEST_F(CChildFrameTest, TabMovesThroughTheVisiblePanesAndCtrlTabIsLeftAlone)
{
    CChildFrame* frame = make_frame();
    frame->RestorePaneLayout();
    EXPECT_EQ(frame->GetActivePane(), Pane::list);
    // From the list pane Tab wraps to the work bar; Shift+Tab goes back.
    send_key(frame->GetListView(), Qt::Key_Tab, Qt::NoModifier);
    EXPECT_EQ(frame->GetActivePane(), Pane::work_bar);
    // Qt reports Shift+Tab as the separate key Backtab, so the test sends that key together with
    // the modifier.
    send_key(frame->GetPane(Pane::work_bar), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(frame->GetActivePane(), Pane::list);
    // QMdiArea uses Ctrl+Tab to switch between its windows, so the frame must not take it for
    // moving between panes.
    send_key(frame->GetListView(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(frame->GetActivePane(), Pane::list);
    // Only the navigation pane shown: Tab stays on it.
    for (Pane n : {Pane::work_bar, Pane::information, Pane::list})
        frame->HidePane(n);
    send_key(frame->GetNavigationView(), Qt::Key_Tab, Qt::NoModifier);
    EXPECT_EQ(frame->GetActivePane(), Pane::navigation);
    // The second press starts with the navigation pane already active, so the search for the next
    // visible pane has to come round to the same one.
    send_key(frame->GetNavigationView(), Qt::Key_Tab, Qt::NoModifier);
    EXPECT_EQ(frame->GetActivePane(), Pane::navigation);
}

std::vector<int> ids_of(QMenu* menu)
{
    std::vector<int> out;
    for (QAction* action : menu->actions())
        out.push_back(action->isSeparator() ? 0 : action->data().toInt());
    return out;
}

// The same two QMenu objects are refilled and renamed at each activation, so the pointers taken at
// the start stay good throughout. The program's own item stays first, and the release's items
// follow it.
TEST_F(CChildFrameTest, EachActivationPutsTheReleasesSubmenusInPlace)
{
    // The program's own View menu and its tree and process submenus.
    QMenu* tree = find_menu(*main->menuBar(), {"&View", "Tre&e"});
    QMenu* process = find_menu(*main->menuBar(), {"&View", "Active Business &Process"});
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(process, nullptr);
    // Before any child frame exists each submenu holds just the program's own item, which shows
    // that the later entries come from the activation.
    ASSERT_EQ(ids_of(tree), std::vector<int>{39017});
    ASSERT_EQ(ids_of(process), std::vector<int>{39016});
    const struct
    {
        const char* version;
        const char* tree_menu;
        const char* process_menu;
        int second_tree_item;
    } cases[] = {{"T4.0", "TreeT4", "ActiveBusinessProcessT4", 39136},
                 {"T5.2", "TreeT5", "ActiveBusinessProcessT5", 39133}};
    std::vector<CChildFrame*> made;
    for (const auto& c : cases) {
        made.push_back(make_frame([&](OC_Document& record) {
            set_text(record.get_settings(types::sct, {types::erp, types::TevoConnection}),
                     keys::tw_version, c.version);
        }));
    }
    // Each activation, maximised or not, puts the activated document's submenus in place.
    for (CChildFrame* frame : made) {
        main->GetMdiArea()->addSubWindow(frame);
        frame->show();
    }
    // Going through both documents twice makes the menus change from T4 to T5, back to T4 and to
    // T5 again, so items left over from the other release would show. The first round activates
    // maximised frames, the second normal ones.
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < made.size(); ++i) {
            SCOPED_TRACE(testing::Message() << cases[i].version << " round " << round);
            if (round == 0)
                made[i]->showMaximized();
            else
                made[i]->showNormal();
            main->GetMdiArea()->setActiveSubWindow(made[i]);
            QApplication::processEvents();
            EXPECT_EQ(tree->objectName().toStdString(), cases[i].tree_menu);
            EXPECT_EQ(process->objectName().toStdString(), cases[i].process_menu);
            // The submenus keep their items' texts in the View menu.
            EXPECT_EQ(tree->menuAction()->text(), "Tre&e");
            EXPECT_EQ(process->menuAction()->text(), "Active Business &Process");
            // An ASSERT, because the second entry is read by index below.
            ASSERT_GE(tree->actions().size(), 2);
            EXPECT_EQ(ids_of(tree).front(), 39017);
            // This item tells the releases apart: 39136 for T4.0 and 39133 for T5.2.
            EXPECT_EQ(ids_of(tree)[1], cases[i].second_tree_item);
            EXPECT_EQ(ids_of(tree).back(), 39018);
            EXPECT_EQ(ids_of(process).front(), 39016);
            EXPECT_EQ(ids_of(process).back(), 39110);
        }
}

TEST_F(CChildFrameTest, TheStatusBarFollowsTheDocumentsToolbarSettings)
{
    // The order matters, as all three frames share one main window: "0" hides the status bar, and
    // "1" must then show it again. An empty text leaves it shown.
    for (const char* status : {"0", "1", ""}) {
        SCOPED_TRACE(status);
        CChildFrame* frame = make_frame([&](OC_Document& record) {
            set_text(record.get_settings(types::gct, {types::toolbars}), sKey("status"), status);
        });
        frame->ApplyToolbarSettings();
        // The main window is not shown in this test, so isVisible would be false in every case;
        // isHidden reports the bar's own state.
        EXPECT_EQ(main->GetStatusBar()->isHidden(), std::string(status) == "0");
    }
}

} // namespace

namespace {

TEST_F(CChildFrameTest, OnScreenTheColumnsAndRowsKeepTheirSharesAndThePlaceholderFillsTheArea)
{
    // The splash bitmap in this machine's bitmap place.
    lxPlace place("LXsplash.bmp", "bitmap");
    const std::filesystem::path target = place.get_path();
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(std::string(LINDRAL_BITMAPS) + "/LXsplash.bmp", target,
                               std::filesystem::copy_options::overwrite_existing);
    CChildFrame* frame = make_frame();
    frame->RestorePaneLayout();
    main->show();
    main->GetMdiArea()->addSubWindow(frame);
    frame->showMaximized();
    QApplication::processEvents();
    const QImage shot = main->grab().toImage();
    ASSERT_FALSE(shot.isNull());

    CLindralSplitter* outer = frame->GetOuterSplitter();
    // Kept as a double so that the shares below are not cut to zero by integer division.
    const double width = outer->width();
    ASSERT_GT(width, 600);
    const struct
    {
        QWidget* pane;
        double share;
        bool across;
    } cases[] = {{frame->GetPane(Pane::work_bar), 0.10, true},
                 {frame->GetNavigationView(), 0.30, true},
                 {frame->GetInnerSplitter(), 0.60, true},
                 {frame->GetInformationView(), 0.70, false},
                 {frame->GetListView(), 0.30, false}};
    const double height = frame->GetInnerSplitter()->height();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.share);
        ASSERT_TRUE(c.pane->isVisible());
        const double size = c.across ? c.pane->width() : c.pane->height();
        // The tolerance of two hundredths leaves room for the splitter handles, which take pixels
        // from the panes, and for rounding.
        EXPECT_NEAR(size / (c.across ? width : height), c.share, 0.02);
    }

    for (Pane n : CChildFrame::all_panes)
        frame->HidePane(n);
    // Lets the splitter lay itself out again after the hiding, before the placeholder's geometry
    // and picture are read.
    QApplication::processEvents();
    CBackgroundView* placeholder = outer->GetPlaceholder();
    ASSERT_NE(placeholder, nullptr);
    ASSERT_FALSE(placeholder->GetImage().IsNull());
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_EQ(placeholder->geometry(), outer->contentsRect());
    // What the main window shows there is what the placeholder paints.
    const QImage whole = main->grab().toImage();
    const QRect area(placeholder->mapTo(main.get(), QPoint(0, 0)), placeholder->size());
    // Both pictures are brought to the same format without alpha, so that the comparison is about
    // colours alone.
    const QImage shown = whole.copy(area).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, placeholder->grab().toImage().convertToFormat(QImage::Format_RGB32));
    // The bitmap, stretched: its corners are the bitmap's corners.
    const QImage bitmap = placeholder->GetImage().GetImage();
    // A pixel read from an RGB32 image has its alpha byte set to 255, so the bitmap's pixel gets
    // the same byte before they are compared.
    EXPECT_EQ(shown.pixel(0, 0), bitmap.pixel(0, 0) | 0xFF000000);
    EXPECT_EQ(shown.pixel(shown.width() - 1, shown.height() - 1),
              bitmap.pixel(bitmap.width() - 1, bitmap.height() - 1) | 0xFF000000);
}

} // namespace
