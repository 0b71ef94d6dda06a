// The atom tree and the small dialogs as real widgets on the offscreen platform: clicks by the
// mouse, the names its commands accept, a drag that opens a closed folder, and what is drawn.
// Atoms record what the tree asks of them; prompts and the input dialog are answered by fakes.
#include <sitewalker/core/ColourSet.h>
#include <sitewalker/core/WebFolder.h>
#include <sitewalker/core/WebToolBar.h>
#include <sitewalker/ui/CMsgDlg.h>
#include <sitewalker/ui/CSimpleInputDialog.h>
#include <sitewalker/ui/CTbTreeCtrl.h>

#include <platform/Prompt.h>

#include <support/PromptRecorder.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace {

// Mouse clicks, commands, drag calls and timer ticks drive a tree control, and the tests check
// what it asked of its atoms and which pixels it drew. The recording atom, folder and toolbar
// write to two lists at namespace scope that outlive a single test, so they are cleared before the
// step under check. The fixture builds one toolbar with the folder Orders and the atom Sales in
// it, then fills and shows the tree. ScriptedInput takes the place of the input dialog for as long
// as it lives.
std::vector<std::string> events;
std::vector<std::string> image_requests;

class RecordingAtom final : public WebAtom
{
public:
    explicit RecordingAtom(const char* name) { SetName(name); }
    bool Execute(const char*, const char*, std::int8_t, IDispatch*) override
    {
        events.push_back("execute " + GetName());
        return true;
    }
    // No popup opens here, so a simulated right click returns at once and leaves only its record.
    void ShowContextMenu(int, int, QWidget*) override { events.push_back("menu " + GetName()); }
    void RequestImage() override { image_requests.push_back(GetName()); }
};

// Only execution is recorded. A folder's context menu and image request run the code of WebFolder
// and leave no entry in the lists.
class RecordingFolder final : public WebFolder
{
public:
    explicit RecordingFolder(const char* name) { SetName(name); }
    bool Execute(const char*, const char*, std::int8_t, IDispatch*) override
    {
        events.push_back("execute " + GetName());
        return true;
    }
};

class RecordingToolbar final : public WebToolBar
{
public:
    // Only notes the request and leaves the name alone, which is why a later case still finds the
    // folder called Orders after it was renamed to Sold.
    void RenameAtom(WebAtom& atom, const std::string& name) override
    {
        events.push_back("rename " + atom.GetName() + " " + name);
    }
    void CreateFolder(WebAtom& atom, const std::string& name) override
    {
        events.push_back("folder " + atom.GetName() + " " + name);
    }
};

// Answers the input dialog with the given texts in turn, noting what each showing held.
class ScriptedInput final : public InputDialogPresenter
{
public:
    explicit ScriptedInput(std::vector<std::string> answers)
        : answers(std::move(answers)), scope(input_dialog_presenter(), this)
    {
    }
    bool present(CSimpleInputDialog& dialog) override
    {
        // Noted before the answer is filled in, so the entry holds the text the tree itself put
        // into the dialog, such as a name it has just refused.
        shown.push_back(dialog.windowTitle().toStdString() + "|" + dialog.GetValue());
        // Runs while the tree is still waiting for the answer, which lets a test change the atoms
        // under an open dialog.
        if (during)
            during();
        // Running out of answers counts as Cancel, so an empty script cancels the first showing
        // and a tree that keeps asking cannot loop for ever.
        if (next >= answers.size())
            return false;
        dialog.SetValue(answers[next++]);
        return true;
    }
    std::vector<std::string> answers;
    std::size_t next = 0;
    std::vector<std::string> shown;
    std::function<void()> during;
    // Declared last, so the presenter is registered once the other members exist and withdrawn
    // before they are destroyed.
    ScopedService<InputDialogPresenter*> scope;
};

class CTbTreeCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        events.clear();
        colours.background = 0x302010; // red 0x10, green 0x20, blue 0x30
        colours.local_transparent = 0xFF00FF;
        colours.remote_transparent = 0xFF00FF;
        toolbar.SetColourSet(&colours);
        toolbar.SetServerUrl("portal.test");
        folder = new RecordingFolder("Orders");
        atom = new RecordingAtom("Sales");
        atom->SetToolbar(&toolbar);
        folder->SetToolbar(&toolbar);
        // Ownership passes on here: the folder takes the atom, and the toolbar then takes the
        // folder. The fixture keeps plain pointers that it must not delete.
        folder->AddChild(atom);
        toolbar.AddChild(folder);
        // Set before the tree is filled, so the toolbar gets no row and the folder becomes the
        // top-level item.
        toolbar.AddFlags(WebAtom::NoOwnItem);
        tree = new CTbTreeCtrl(&window, &colours, false);
        window.resize(300, 200);
        tree->setGeometry(0, 0, 300, 200);
        tree->Fill(toolbar, true);
        tree->expandAll();
        window.show();
        tree->show();
        // Clicks and drawing need a window that is really on show; if this fails, the test body is
        // not run.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QTreeWidgetItem* item(const WebAtom& of) { return tree->ItemOf(of); }

    // Declared first and so destroyed last, since both the toolbar and the tree are given its
    // address.
    ColourSet colours;
    QWidget window;
    RecordingToolbar toolbar;
    RecordingFolder* folder = nullptr; // owned by the toolbar
    RecordingAtom* atom = nullptr;     // owned by the folder
    CTbTreeCtrl* tree = nullptr;       // a child of the window
};

TEST_F(CTbTreeCtrlTest, ClicksOnTheTextOrIconExecuteAndBesideItNothing)
{
    // The rectangle takes in the icon as well as the text and begins about 20 pixels before the
    // text. So left + 2 hits the icon, left + 24 the text, and right + 25 falls beyond both.
    const QRect text = tree->ExecuteRect(item(*atom));
    const QRect folder_text = tree->ExecuteRect(item(*folder));
    const struct
    {
        const char* where;
        QPoint point;
        std::vector<std::string> want;
    } cases[] = {
        {"text", QPoint(text.left() + 20 + 4, text.center().y()), {"execute Sales"}},
        {"20 px left of the text", QPoint(text.left() + 2, text.center().y()), {"execute Sales"}},
        {"right of the text", QPoint(text.right() + 25, text.center().y()), {}},
        {"below every row", QPoint(20, 190), {}},
        {"a folder's text",
         QPoint(folder_text.left() + 24, folder_text.center().y()),
         {"execute Orders"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        events.clear();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, c.point);
        EXPECT_EQ(events, c.want);
    }
}

TEST_F(CTbTreeCtrlTest, ARightClickOpensTheAtomsMenuAndMakesItTheContext)
{
    const QRect text = tree->ExecuteRect(item(*atom));
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, text.center());
    EXPECT_EQ(events, std::vector<std::string>{"menu Sales"});
    EXPECT_EQ(tree->GetContextAtom(), atom);
    // The right click also moves the selection, so the highlighted row and the menu's atom agree.
    EXPECT_EQ(tree->GetSelectedAtom(), atom);
}

TEST_F(CTbTreeCtrlTest, NamesAreCheckedAndAskedForAgain)
{
    // One measurement serves all the cases, because the recording toolbar neither renames nor adds
    // a row.
    const QRect text = tree->ExecuteRect(item(*folder));
    const struct
    {
        int command;
        // What the user enters at each showing. In the first case three names are refused and the
        // fourth is accepted, which makes four showings and three message boxes; each new showing
        // starts with the refused text.
        std::vector<std::string> answers;
        std::vector<std::string> shown;
        std::size_t errors;
        // The one request the toolbar should receive; empty when the dialog is cancelled and
        // nothing may be asked of it.
        std::string request;
    } cases[] = {
        {ID_ATOM_CREATE_FOLDER,
         {"", "   ", "a&b", "New"},
         {"New Folder Name:|Untitled", "New Folder Name:|", "New Folder Name:|   ",
          "New Folder Name:|a&b"},
         3,
         "folder Orders New"},
        {ID_ATOM_RENAME, {"Sold"}, {"Rename Component:|Orders"}, 0, "rename Orders Sold"},
        {ID_ATOM_RENAME, {}, {"Rename Component:|Orders"}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.front());
        // Needed in every round, because a command leaves the tree without a context atom, as the
        // last check shows.
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, text.center());
        // Cleared after the click, so that only what the command itself causes is compared.
        events.clear();
        PromptRecorder boxes{PromptRecorder::cancel_id};
        ScriptedInput input(c.answers);
        tree->OnCommand(c.command);
        EXPECT_EQ(input.shown, c.shown);
        // Fatal on a mismatch, because the texts are indexed below.
        ASSERT_EQ(boxes.texts.size(), c.errors);
        if (c.errors == 3) {
            EXPECT_EQ(boxes.texts[0], "Cannot assign an empty name");
            EXPECT_EQ(boxes.texts[1], "Cannot assign an empty name");
            EXPECT_EQ(boxes.texts[2],
                      "Component names cannot include the ampersand (&) character.");
        }
        EXPECT_EQ(events, c.request.empty() ? std::vector<std::string>{}
                                            : std::vector<std::string>{c.request});
        EXPECT_EQ(tree->GetContextAtom(), nullptr);
    }
}

TEST_F(CTbTreeCtrlTest, AnAtomDeletedWhileTheDialogIsOpenIsNotUsed)
{
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {},
                      tree->ExecuteRect(item(*atom)).center());
    ScriptedInput input({"Other"});
    input.during = [this] {
        // The tree drops its rows while the folder still exists, and only then are the atoms
        // deleted. From here on the fixture's folder and atom pointers are dangling, so the rest
        // of the test uses neither.
        tree->UpdateItem(*folder, WebToolBar::DeleteItem);
        toolbar.DeleteChildren(); // a rebuild took the atoms away
    };
    events.clear();
    tree->OnCommand(ID_ATOM_RENAME);
    // The dialog was still answered with "Other", so a rename sent to the deleted atom would show
    // up here.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(tree->topLevelItemCount(), 0);
}

// The expanded notice comes for a folder opened and for one closed: either way its children
// that still show no image of their own ask for it.
TEST_F(CTbTreeCtrlTest, OpeningOrClosingAFolderAsksItsChildrenWithoutImageForTheirs)
{
    // Closing comes first because the fixture has expanded everything: expanding an open item
    // changes nothing and would send no notice.
    for (const bool expanded : {false, true}) {
        SCOPED_TRACE(expanded ? "opened" : "closed");
        image_requests.clear();
        item(*folder)->setExpanded(expanded);
        EXPECT_EQ(folder->HasFlags(WebAtom::FolderOpen), expanded);
        EXPECT_EQ(image_requests, std::vector<std::string>{"Sales"});
    }
}

TEST_F(CTbTreeCtrlTest, TheInputRefusesAThirtiethCharacter)
{
    CSimpleInputDialog dialog;
    // Thirty characters are typed and 29 remain; the last one is dropped while the earlier text
    // stays.
    QTest::keyClicks(dialog.Edit(), QString(30, QLatin1Char('x')));
    EXPECT_EQ(dialog.GetValue(), std::string(29, 'x'));
}

TEST_F(CTbTreeCtrlTest, DraggingOverAClosedFolderOpensItAtTheSecondTick)
{
    item(*folder)->setExpanded(false);
    ASSERT_FALSE(folder->HasFlags(WebAtom::FolderOpen));
    const QPoint over = tree->visualItemRect(item(*folder)).center();
    tree->OnDragOver(over, true);
    EXPECT_EQ(tree->RunningDragTimer(), CTbTreeCtrl::ExpandTimer);
    tree->OnDragOver(over + QPoint(3, 1), true); // still within the hover square: no restart
    // The ticks are called by hand, so the test waits for no real timer. The first leaves the
    // folder closed; the second opens it and stops the timer.
    tree->DragTimerTick();
    EXPECT_FALSE(item(*folder)->isExpanded());
    tree->DragTimerTick();
    EXPECT_TRUE(item(*folder)->isExpanded());
    EXPECT_TRUE(folder->HasFlags(WebAtom::FolderOpen));
    EXPECT_EQ(tree->RunningDragTimer(), 0);

    // The atom's row can be aimed at only now that the folder is open again.
    tree->OnDragOver(tree->visualItemRect(item(*atom)).center(), true);
    EXPECT_EQ(tree->RunningDragTimer(), 0); // an atom opens nothing
    tree->OnDragLeave();
}

TEST_F(CTbTreeCtrlTest, DraggingAtTheTopOrBottomEdgeScrollsOneRowATick)
{
    // A tree one row high: the rows below can be scrolled to.
    tree->setGeometry(0, 0, 300, 24);
    // Lets the pending layout run, so that the scroll bar has its new range before it is read.
    QCoreApplication::processEvents();
    QScrollBar* bar = tree->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    ASSERT_GT(bar->maximum(), 0);
    const QRect client = tree->viewport()->rect();

    // The last row of pixels is bottom() itself, so this point lies one pixel inside the lower
    // edge.
    tree->OnDragOver(QPoint(40, client.bottom() - 1), true);
    ASSERT_EQ(tree->RunningDragTimer(), CTbTreeCtrl::ScrollDownTimer);
    tree->DragTimerTick();
    EXPECT_EQ(bar->value(), 1);

    // Starts the way back from the end, whatever position the first half left. The drag then moves
    // straight to the upper edge, and the running timer has to change from down to up without a
    // leave in between.
    bar->setValue(bar->maximum());
    tree->OnDragOver(QPoint(40, client.top() + 1), true);
    ASSERT_EQ(tree->RunningDragTimer(), CTbTreeCtrl::ScrollUpTimer);
    tree->DragTimerTick();
    EXPECT_EQ(bar->value(), bar->maximum() - 1);
    tree->OnDragLeave();
}

TEST_F(CTbTreeCtrlTest, TheTreeIsDrawnOnTheColourSetsBackgroundWithTheServedImage)
{
    // A served image: magenta around a red square.
    QImage served(16, 16, QImage::Format_RGB888);
    served.fill(QColor(255, 0, 255));
    // Paints columns and rows 4 to 11, which is 8 by 8 or 64 red pixels; the other 192 of the 256
    // stay magenta.
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            served.setPixelColor(x, y, QColor(255, 0, 0));
    QTemporaryFile file(QDir::tempPath() + "/atomXXXXXX.bmp");
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(served.save(&file, "BMP"));
    // Closed so that the bytes are written out before the tree reads the file by name; the file
    // itself stays until this object is destroyed.
    file.close();
    atom->SetImageIndex(tree->AddImageFile(file.fileName().toStdString(), 0xFF00FF));
    ASSERT_GE(atom->GetImageIndex(), 4);
    // The new index is stored in the atom, and this call tells the tree to bring the row up to
    // date.
    tree->UpdateItem(*atom, WebToolBar::UpdateImage);
    // A selected or current row could be drawn with a highlight, which would change the pixels
    // counted below.
    tree->clearSelection();
    tree->setCurrentItem(nullptr);
    QApplication::processEvents();

    const QImage shot = tree->viewport()->grab().toImage();
    const QColor background(0x10, 0x20, 0x30);
    EXPECT_EQ(shot.pixelColor(shot.width() - 5, shot.height() - 5), background);
    const QRect row = tree->visualItemRect(item(*atom));
    const QRect text = tree->ExecuteRect(item(*atom));
    // The icon lies left of the text: find its red square in the row.
    int red = 0, magenta = 0;
    // Starts at 0 at the least, since a pixel left of the picture cannot be read, and 40 columns
    // are enough for the 16-pixel icon.
    for (int x = std::max(0, text.left()); x < text.left() + 40; ++x)
        for (int y = row.top(); y <= row.bottom(); ++y) {
            const QColor pixel = shot.pixelColor(x, y);
            red += pixel == QColor(255, 0, 0);
            magenta += pixel == QColor(255, 0, 255);
        }
    // Exactly 64 means the square was drawn at its own size, with no scaling or blending at its
    // edges.
    EXPECT_EQ(red, 64);
    // Magenta was given as the transparent colour when the image was added, so none of it may be
    // drawn.
    EXPECT_EQ(magenta, 0);
}

TEST_F(CTbTreeCtrlTest, TheNoticeIsWhiteWithItsTextAsWideAsTheToolbar)
{
    CMsgDlg notice(&window);
    notice.setGeometry(0, 0, 260, 200);
    notice.SetText("Connecting");
    notice.SetVisible(true);
    // Widened after the text was set, so the label has to follow: 280 is expected, not the 260 it
    // began with.
    notice.resize(280, 200);
    QApplication::processEvents();
    EXPECT_EQ(notice.TextLabel()->width(), 280);
    EXPECT_EQ(notice.TextLabel()->text(), "Connecting");
    const QImage shot = notice.grab().toImage();
    // Column 270 lies in the strip gained by the widening, so this also shows that the new part is
    // painted white.
    EXPECT_EQ(shot.pixelColor(270, 190), QColor(Qt::white));
    // Counts dark pixels in the top left corner, where the text begins. The low limit of 10 proves
    // that something is drawn without depending on the font.
    int dark = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
            dark += shot.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(dark, 10); // the text is drawn
}

} // namespace
