// The work-bar window, driven offscreen: its geometry and hit test, what it draws (checked in
// grabs at the computed rectangles), clicks, drags, scrolling and the folder slide with the
// timers driven by the test, its menus, renames in place, and its element tree.

#include <shell/workbar/CWorkBar.h>

#include <shell/workbar/CBarFolder.h>
#include <shell/workbar/CBarItem.h>
#include <shell/workbar/CGfxGroupEdit.h>
#include <shell/workbar/WorkBarResources.h>

#include "WorkBarTestKit.h"

#include <shell/CommandIds.h>
#include <shell/PaneHost.h>

#include <platform/PopupMenu.h>
#include <platform/Prompt.h>

#include <QApplication>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPointer>
#include <QStyle>
#include <QTest>

#include <support/PromptRecorder.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace workbar_test;

namespace {

// Answers menus without a modal loop: keeps each menu shown, chooses `answer`.
class MenuAnswer : public PopupMenuTracker
{
public:
    // Stores a copy of the menu, so its items can be read after the bar is done with it, and
    // returns `answer` as if the user had chosen that command. Tests use 0 for a menu closed
    // without a choice.
    int track(const PopupMenu& menu, int, int) override
    {
        shown.push_back(menu);
        return answer;
    }
    // "text" per item, "-" for a separator, "(gray) " before a grayed one.
    std::vector<std::string> items() const
    {
        // Reads the menu shown last, so at least one must have been shown before.
        std::vector<std::string> texts;
        for (const PopupMenu::Item& item : shown.back().items())
            texts.push_back(item.separator ? "-" : (item.grayed ? "(gray) " : "") + item.text);
        return texts;
    }

    int answer = 0;
    std::vector<PopupMenu> shown;

private:
    // Puts this object in place as the menu tracker, so menus the bar opens arrive in track().
    // Being declared last, it is destroyed first, while `answer` and `shown` still exist.
    ScopedService<PopupMenuTracker*> in_use{popup_menu_tracker(), this};
};

// Collects the regions the bar is asked to paint.
class PaintRecorder : public QObject
{
public:
    // Returns false so that the paint event goes on to the bar; true would swallow it and nothing
    // would be drawn. The regions add up until a test clears them.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion painted;
};

// A child frame's pane toggles.
class Host : public QWidget, public PaneHost
{
public:
    void TogglePane(Pane pane) override { toggled.push_back(pane); }
    std::vector<Pane> toggled;
};

QPoint centre_of(const QRect& r)
{
    return r.center();
}

// The flags the program creates the bar with, less `cleared`.
CWorkBar::Flags program_flags_without(CWorkBar::Flags cleared)
{
    // Starting from the program's flags keeps a test's list short: it names just the bits it wants
    // off.
    return CWorkBar::program_flags & ~cleared;
}

} // namespace

class CWorkBarTest : public WorkBarFixture
{
protected:
    // Creates a bar without a parent, 200 by 300 unless told otherwise, with the recording owner
    // attached, and waits until it is the active window, which the focus of the rename edits
    // needs. A failed ASSERT here leaves make() alone, not the calling test. Tests that loop reset
    // the old bar before they call it again.
    void make(CWorkBar::Flags flags = CWorkBar::program_flags, QSize size = QSize(200, 300))
    {
        bar = std::make_unique<CWorkBar>();
        bar->Create(QRect(QPoint(0, 0), size), nullptr, 1075, flags);
        bar->SetOwner(&owner);
        bar->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(bar.get()));
    }

    // Folders with shortcuts "<folder><n>" of bitmap "proc".
    void fill(std::vector<int> counts)
    {
        // Shortcuts are named by folder and place: {2, 1} gives S00 and S01 in folder 0 and S10 in
        // folder 1.
        for (std::size_t f = 0; f < counts.size(); ++f) {
            const int folder = bar->AddFolder("Folder " + std::to_string(f));
            // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
            // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
            for (int n = 0; n < counts[f]; ++n)
                bar->AddItem(folder, target(types::open_erp_shortcut_event,
                                            {{"label", "S" + std::to_string(f) + std::to_string(n)},
                                             {"bitmap", "proc"}}));
#pragma GCC diagnostic pop
        }
    }

    // Besides taking the picture, this makes the bar paint, and painting decides which scroll
    // buttons show. Tests therefore call it before they ask about the buttons, even when they drop
    // the image.
    QImage shot() { return bar->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // At the precision of the grabs.
    QColor role(QPalette::ColorRole r) const { return QColor(bar->palette().color(r).rgb()); }

    // Each label is followed by a blank, so two shortcuts read "S00 S01 ". Without a current
    // folder the text is empty.
    std::string labels() const
    {
        std::string text;
        CBarFolder* folder = bar->GetCurrentFolder();
        for (int i = 0; folder && i < folder->GetItemCount(); ++i)
            text += folder->GetItem(i)->GetLabel() + " ";
        return text;
    }

    void press(QPoint at) { QTest::mousePress(bar.get(), Qt::LeftButton, {}, at); }
    void move(QPoint at) { QTest::mouseMove(bar.get(), at); }
    void release(QPoint at) { QTest::mouseRelease(bar.get(), Qt::LeftButton, {}, at); }
    void right_click(QPoint at) { QTest::mouseClick(bar.get(), Qt::RightButton, {}, at); }

    // Declared before the bar and so destroyed after it: the bar holds a pointer to the owner.
    RecordingOwner owner;
    std::unique_ptr<CWorkBar> bar;
};

TEST_F(CWorkBarTest, TheProgramCreatesTheBarWith1021AndABarNotYetCreatedHolds1020)
{
    using Flag = CWorkBar::Flag;
    // The nine bits add up to 1021; 0x002 is not among them. Without small icons, 0x001, the sum
    // is 1020, the value of a bar before Create.
    const struct
    {
        const char* name;
        Flag flag;
        unsigned bit;
    } cases[] = {
        {"small icons", Flag::small_icons, 0x001},
        {"folders renamed and added", Flag::folder_edit, 0x004},
        {"shortcuts renamed", Flag::item_edit, 0x008},
        {"folders removed", Flag::folder_remove, 0x010},
        {"shortcuts removed", Flag::item_remove, 0x020},
        {"unread bit", Flag::unused_kept_set, 0x040},
        {"shortcuts dragged", Flag::item_drag, 0x080},
        {"animate", Flag::animate, 0x100},
        {"repaint selection", Flag::repaint_selection, 0x200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<unsigned>(c.flag), c.bit);
    }
    EXPECT_EQ(CWorkBar::program_flags.toInt(), 1021u);
    EXPECT_EQ(CWorkBar::default_flags.toInt(), 1020u);

    // Create is left out on purpose, to read the flags the constructor sets.
    const CWorkBar uncreated;
    EXPECT_EQ(uncreated.GetFlags().toInt(), 1020u);
    EXPECT_FALSE(uncreated.IsSmallIcons());
    make();
    EXPECT_EQ(bar->GetFlags().toInt(), 1021u);
    EXPECT_TRUE(bar->IsSmallIcons());
}

TEST_F(CWorkBarTest, HeadersStackAboveAndBelowTheCurrentFolderAroundTheShortcutArea)
{
    // Without the animation the folder change is complete as soon as SetSelFolder returns, so the
    // rectangles can be checked at once.
    make(program_flags_without(CWorkBar::Flag::animate));
    fill({0, 3, 0});
    bar->SetSelFolder(1);
    // Headers are 22 high and the first starts at -1, one row above the window. Headers up to the
    // current one stack from the top, at -1 and 21; the later one sits at the bottom, at 300 - 22
    // = 278. The area between starts at 21 + 22 = 43 and is 300 - 22 - 43 = 235 high.
    EXPECT_EQ(bar->GetFolderRect(0), QRect(0, -1, 200, 22));
    EXPECT_EQ(bar->GetFolderRect(1), QRect(0, 21, 200, 22));
    EXPECT_EQ(bar->GetFolderRect(2), QRect(0, 300 - 22, 200, 22));
    EXPECT_EQ(bar->GetItemArea(), QRect(0, 43, 200, 300 - 22 - 43));

    const QFontMetrics metrics(bar->font());
    for (bool small : {false, true}) {
        SCOPED_TRACE(small ? "small" : "large");
        bar->SetSmallIcons(small);
        // The first shortcut stands 5 below the top of the area, at 48; the loop then moves `top`
        // on by each height and the gap after it.
        int top = 43 + 5;
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const QString label =
                QString::fromStdString(bar->GetCurrentFolder()->GetItem(i)->GetLabel());
            const QRect r = bar->GetItemRect(i);
            EXPECT_EQ(r.left(), 5);
            EXPECT_EQ(r.top(), top);
            if (small) {
                // A small shortcut is as wide as icon, gap of 4 and text, and as high as the
                // taller of icon and text, with the icon centred in that height.
                const QSize text = metrics.size(Qt::TextSingleLine, label);
                EXPECT_EQ(r.size(), QSize(16 + 4 + text.width(), std::max(16, text.height())));
                EXPECT_EQ(bar->GetIconRect(i), QRect(7, r.top() + (r.height() - 16) / 2, 16, 16));
            } else {
                // A large shortcut takes 200 in width whatever its text. The icon is centred in
                // it, at 5 + (200 - 32) / 2 = 89, and the wrapped label lies 3 below the icon.
                const QSize text = metrics
                                       .boundingRect(QRect(0, 0, 200, 1000),
                                                     Qt::AlignHCenter | Qt::TextWordWrap, label)
                                       .size();
                EXPECT_EQ(r.size(), QSize(200, 32 + 3 + text.height() + 8));
                EXPECT_EQ(bar->GetIconRect(i), QRect(5 + (200 - 32) / 2, r.top(), 32, 32));
            }
            // The gap is 10 between small shortcuts and 8 between large ones.
            top += r.height() + (small ? 10 : 8);
        }
    }
}

TEST_F(CWorkBarTest, HitTestFindsButtonsThenHeadersThenShortcuts)
{
    make(program_flags_without(CWorkBar::Flag::animate | CWorkBar::Flag::small_icons),
         QSize(200, 200));
    // Twelve large shortcuts need at least 12 times 43 pixels, far more than the 200 of the
    // window, so the down button has to show.
    fill({12, 1});
    shot(); // painting decides which buttons show
    ASSERT_TRUE(bar->IsDownVisible());
    ASSERT_FALSE(bar->IsUpVisible());
    const QRect icon = bar->GetIconRect(0);
    const QRect label = bar->GetLabelRect(0);
    const QRect item = bar->GetItemRect(0);
    // The button that is not shown must not be hit at its place. With large icons a shortcut's
    // rectangle is wider than what can be hit: a point 2 from its left edge is inside the
    // rectangle but left of the icon, and counts as nothing.
    const struct
    {
        const char* name;
        QPoint at;
        CWorkBar::Hit hit;
        int index;
    } cases[] = {
        {"down button", centre_of(bar->GetDownButtonRect()), CWorkBar::Hit::down, 0},
        {"up button hidden", centre_of(bar->GetUpButtonRect()), CWorkBar::Hit::nothing, 0},
        {"header 0", QPoint(100, 10), CWorkBar::Hit::folder, 0},
        {"header 1", QPoint(100, 190), CWorkBar::Hit::folder, 1},
        {"icon", centre_of(icon), CWorkBar::Hit::item, 0},
        {"label", centre_of(label), CWorkBar::Hit::item, 0},
        {"beside icon and label", QPoint(item.left() + 2, icon.center().y()),
         CWorkBar::Hit::nothing, 0},
        {"second icon", centre_of(bar->GetIconRect(1)), CWorkBar::Hit::item, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No case expects -7, so the check proves that HitTest writes the index on a miss as well,
        // as 0.
        int index = -7;
        EXPECT_EQ(bar->HitTest(c.at, index), c.hit);
        EXPECT_EQ(index, c.index);
    }
    // Small icons hit on the whole rectangle.
    bar->SetSmallIcons(true);
    shot();
    // The top right corner is far from the icon, and just this size counts it as part of the
    // shortcut.
    const QRect small = bar->GetItemRect(0);
    int index = -7;
    EXPECT_EQ(bar->HitTest(QPoint(small.right(), small.top()), index), CWorkBar::Hit::item);
    EXPECT_EQ(index, 0);
}

TEST_F(CWorkBarTest, PaintsHeadersShortcutsAndTheAreaAtTheirRectangles)
{
    make();
    fill({2, 1});
    for (bool small : {false, true}) {
        SCOPED_TRACE(small ? "small" : "large");
        bar->SetSmallIcons(small);
        const QImage image = shot();
        // The area in its colour, away from the shortcuts.
        const QRect area = bar->GetItemArea();
        // The sample is taken 2 in from the lower right corner of the area, where neither shortcut
        // reaches.
        EXPECT_EQ(image.pixelColor(area.right() - 2, area.bottom() - 2), role(QPalette::Dark));
        // Header labels in black (the dark pixels of the smoothed text), centred.
        for (int f = 0; f < 2; ++f) {
            SCOPED_TRACE(f);
            // Drops the header's top row, which for the first header lies above the window at -1.
            const QRect header = bar->GetFolderRect(f).adjusted(0, 1, 0, 0);
            // `left` and `right` start outside the image.
            int left = 1000, right = -1;
            for (int y = std::max(0, header.top()); y <= header.bottom(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < 60) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            ASSERT_GE(right, 0) << "no label";
            // Compares the free space on both sides of the text. With 200 pixels and text from 70
            // to 129 it is 70 on the left and 199 - 129 = 70 on the right; 2 pixels of difference
            // are allowed for rounding and smoothing.
            EXPECT_LE(std::abs(left - (header.width() - 1 - right)), 2);
            EXPECT_EQ(image.pixelColor(header.left() + 3, header.center().y()),
                      role(QPalette::Button));
        }
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(image.pixelColor(bar->GetIconRect(i).center()), proc_colour);
            // The label's light pixels in the text colour, inside its rectangle only.
            const QRect label = bar->GetLabelRect(i);
            // Counts light pixels over the whole width and 3 rows above and below the label, so
            // text drawn beside or beyond its rectangle is caught too.
            int inside = 0, outside = 0;
            for (int y = label.top() - 3; y <= label.bottom() + 3; ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) > qGray(role(QPalette::Base).rgb()) - 40)
                        ++(label.contains(x, y) ? inside : outside);
            EXPECT_GT(inside, 10);
            EXPECT_EQ(outside, 0);
        }
    }
}

TEST_F(CWorkBarTest, HotHeaderAndHotFrameFollowTheMouseUntilItLeaves)
{
    make();
    fill({2, 0});
    shot();
    const QRect header = bar->GetFolderRect(1).adjusted(0, 1, 0, 0);
    move(header.center());
    EXPECT_EQ(bar->GetHotFolder(), 1);
    // The hover timer starts with the first hot part; its ticks notice when the mouse has left.
    EXPECT_EQ(bar->GetTimerInterval(CWorkBar::Timer::hover), 100);
    // Compared by their pictures, since the bar's cursor and the resource's are separate QCursor
    // objects.
    EXPECT_EQ(bar->cursor().pixmap().toImage(),
              workbar_resources::cursor(workbar_resources::folder_cursor).pixmap().toImage());
    QImage image = shot();
    // A hot header has Shadow in its bottom row and Mid in the row above; at rest the bottom row
    // is Mid, as checked below once the mouse has moved on.
    EXPECT_EQ(image.pixelColor(header.center().x(), header.bottom()), role(QPalette::Shadow));
    EXPECT_EQ(image.pixelColor(header.center().x(), header.bottom() - 1), role(QPalette::Mid));

    // The hot frame runs one pixel outside the icon: light at the upper left, dark at the lower
    // right, so the icon looks raised.
    const QRect frame = bar->GetIconRect(1).adjusted(-1, -1, 1, 1);
    move(bar->GetIconRect(1).center());
    EXPECT_EQ(bar->GetHotFolder(), -1);
    EXPECT_EQ(bar->GetHotItem(), 1);
    image = shot();
    EXPECT_EQ(image.pixelColor(frame.topLeft()), role(QPalette::Button));
    EXPECT_EQ(image.pixelColor(frame.bottomRight()), role(QPalette::Shadow));
    EXPECT_EQ(image.pixelColor(header.center().x(), header.bottom()), role(QPalette::Mid));

    // A tick with the cursor still over the bar keeps the look; once it has left, it goes.
    bar->OnTimer(CWorkBar::Timer::hover);
    EXPECT_EQ(bar->GetHotItem(), 1);
    // The cursor itself is moved, without a mouse event to the bar, so it is the timer's tick that
    // has to find it gone.
    QCursor::setPos(bar->mapToGlobal(QPoint(-50, -50)));
    bar->OnTimer(CWorkBar::Timer::hover);
    EXPECT_EQ(bar->GetHotItem(), -1);
    // An interval of 0 means the timer is stopped.
    EXPECT_EQ(bar->GetTimerInterval(CWorkBar::Timer::hover), 0);
    EXPECT_EQ(shot().pixelColor(frame.topLeft()), role(QPalette::Dark));
}

TEST_F(CWorkBarTest, TheDownButtonShowsOnlyWhenTheFolderOverflows)
{
    make(CWorkBar::program_flags, QSize(200, 200));
    fill({2});
    shot();
    EXPECT_FALSE(bar->IsDownVisible());
    EXPECT_FALSE(bar->IsUpVisible());
    const QRect down = bar->GetDownButtonRect();
    // Taken while the button is hidden, for the comparison with the picture after the folder has
    // overflowed.
    const QImage before = shot();
    // With these the folder holds eight. A small shortcut and its gap need at least 16 + 10 = 26,
    // so eight need 208, while the area under the single header has 200 - 21 = 179.
    for (int n = 0; n < 6; ++n)
        bar->AddItem(0, target(types::open_erp_shortcut_event, {{"label", "more"}}));
    const QImage after = shot();
    EXPECT_TRUE(bar->IsDownVisible());
    EXPECT_FALSE(bar->IsUpVisible());
    // Where the button will stand, the area's own colour shows as long as everything fits.
    EXPECT_EQ(before.pixelColor(down.center()), role(QPalette::Dark));
    EXPECT_NE(after.copy(down), before.copy(down));
}

TEST_F(CWorkBarTest, AProgramShortcutShowsItsFileIconWithTheOverlay)
{
    make();
    fill({0});
    // The file is written before the shortcut is added, because a program that is not there has no
    // shell icon.
    const std::string program = top + "/program/tool.sh";
    std::ofstream(program) << "#!/bin/sh\n";
    bar->AddItemWithDefaultIcon(
        0, target(types::external_application, {{"argument", program}, {"label", "Tool"}}));
    for (bool small : {false, true}) {
        SCOPED_TRACE(small ? "small" : "large");
        bar->SetSmallIcons(small);
        const QImage image = shot();
        const QRect icon = bar->GetIconRect(0);
        const int size = small ? 16 : 32;
        const QImage overlay = workbar_resources::program_overlay_icon(size).toImage();
        // The overlay's white box lies over the file icon's lower left.
        const QPoint inside(2, size - 3);
        // Makes sure the sample point really lies in the overlay's white box; otherwise the next
        // check would say nothing about the overlay.
        ASSERT_EQ(overlay.pixelColor(inside), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(icon.topLeft() + inside), QColor(Qt::white));
        // Above the box the file icon shows, not the default bitmap.
        const QImage file_icon = image.copy(icon.left(), icon.top(), size, size / 2 - 1);
        EXPECT_NE(file_icon, default_image(small)
                                 .convertToFormat(QImage::Format_RGB32)
                                 .copy(0, 0, size, size / 2 - 1));
    }
}

TEST_F(CWorkBarTest, AClickSelectsAndTellsTheOwnerRepaintingOldAndNewSelection)
{
    // The same two clicks run with and without the flag; the selection and the report are the
    // same, and the repainting differs.
    for (bool repaint : {true, false}) {
        SCOPED_TRACE(repaint ? "with 0x200" : "without");
        make(repaint ? CWorkBar::program_flags
                     : program_flags_without(CWorkBar::Flag::repaint_selection));
        fill({3});
        shot();
        const QPoint first = bar->GetIconRect(0).center();
        // The first click sets an old selection for the second one to replace; its report is
        // cleared so that the count below is the second click's.
        press(first);
        release(first);
        owner.calls.clear();
        PaintRecorder recorder;
        bar->installEventFilter(&recorder);
        // Paints still pending from the first click are let through and then forgotten, so the
        // region holds what the second click caused.
        QApplication::processEvents();
        recorder.painted = QRegion();
        const QPoint third = bar->GetIconRect(2).center();
        press(third);
        release(third);
        QApplication::processEvents();
        bar->removeEventFilter(&recorder);
        ASSERT_EQ(owner.calls.size(), 1u);
        EXPECT_EQ(owner.calls[0].code, WorkBarOwner::ItemClicked);
        EXPECT_EQ(owner.calls[0].index, 2);
        EXPECT_EQ(bar->GetSelectedItem(), 2);
        // A rectangle is covered when nothing of it is left after the painted region is taken
        // away; a partial repaint does not pass.
        const auto covered = [&](const QRect& r) {
            return (QRegion(r) - recorder.painted).isEmpty();
        };
        EXPECT_EQ(covered(bar->GetItemRect(0)), repaint);
        EXPECT_EQ(covered(bar->GetItemRect(2)), repaint);
        // The bar goes before the next round creates its own.
        bar.reset();
        owner.calls.clear();
    }
}

TEST_F(CWorkBarTest, PressAndReleaseOverAnotherShortcutWithoutLeavingDoesNothing)
{
    make();
    fill({3});
    shot();
    // The mouse goes from one shortcut straight to the next and never enters the margin, so no
    // drag starts. The release is over another shortcut than the press, so it is no click either.
    press(bar->GetIconRect(0).center());
    move(bar->GetIconRect(1).center());
    release(bar->GetIconRect(1).center());
    EXPECT_TRUE(owner.calls.empty());
    EXPECT_EQ(labels(), "S00 S01 S02 ");
    EXPECT_EQ(bar->GetSelectedItem(), -1);
}

TEST_F(CWorkBarTest, ADraggedShortcutMovesBeforeTheOneItIsDroppedOnWhenTheOwnerAgrees)
{
    // The dragged shortcut goes in front of the one it is dropped on: S00 dropped on S02 gives S01
    // S00 S02. A drop onto itself changes nothing, and the owner is not even asked.
    const struct
    {
        const char* name;
        int from;
        int onto; // -1: below the last shortcut
        int answer;
        const char* order;
        bool asked;
    } cases[] = {
        {"onto a later one", 0, 2, 1, "S01 S00 S02 ", true},
        {"onto an earlier one", 2, 0, 1, "S02 S00 S01 ", true},
        {"below the last", 0, -1, 1, "S01 S02 S00 ", true},
        {"refused", 0, 2, 0, "S00 S01 S02 ", true},
        {"onto itself", 1, 1, 1, "S00 S01 S02 ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        fill({3});
        // What the owner returns decides the move; with 0 the order must stay although the owner
        // was asked.
        owner.answer = c.answer;
        shot();
        press(bar->GetIconRect(c.from).center());
        // Out of the shortcuts into the area's margin, which starts the drag.
        move(QPoint(1, bar->GetItemRect(0).bottom()));
        // The margin is no place to drop, and the cursor says so.
        EXPECT_EQ(bar->cursor().pixmap().toImage(),
                  workbar_resources::cursor(workbar_resources::no_drop_cursor).pixmap().toImage());
        // The point below the last shortcut, still in the area, stands for "at the end".
        const QPoint drop = c.onto >= 0 ? bar->GetIconRect(c.onto).center()
                                        : QPoint(100, bar->GetItemRect(2).bottom() + 20);
        move(drop);
        // The mark is the index the shortcut would go before, so after the last of three it is 3.
        EXPECT_EQ(bar->GetDropMark(), c.onto >= 0 ? c.onto : 3);
        EXPECT_EQ(bar->cursor().pixmap().toImage(),
                  workbar_resources::cursor(workbar_resources::drag_cursor).pixmap().toImage());
        release(drop);
        EXPECT_EQ(labels(), c.order);
        if (c.asked) {
            ASSERT_EQ(owner.calls.size(), 1u);
            EXPECT_EQ(owner.calls[0].code, WorkBarOwner::ItemMoved);
            EXPECT_EQ(owner.calls[0].drag_first, 0);
            EXPECT_EQ(owner.calls[0].drag_second, c.from);
        } else {
            EXPECT_TRUE(owner.calls.empty());
        }
        // The mark must not outlive the drag, or it would stay drawn.
        EXPECT_EQ(bar->GetDropMark(), -1);
        bar.reset();
        owner.calls.clear();
    }
}

TEST_F(CWorkBarTest, DropMarksOfTheThreeKindsAreDrawnInBlackAtTheirRectangles)
{
    for (bool small : {false, true}) {
        SCOPED_TRACE(small ? "small" : "large");
        make(small ? CWorkBar::program_flags : program_flags_without(CWorkBar::Flag::small_icons));
        fill({3});
        shot();
        // The middle shortcut is dragged, so that the marks before the first, between two and
        // after the last can all be reached in one gesture.
        press(bar->GetIconRect(1).center());
        move(QPoint(1, bar->GetItemRect(0).bottom()));
        // Kind 0 is the mark before the first shortcut, 1 the one between two, 2 the one after the
        // last.
        const struct
        {
            int mark;
            QPoint at;
            int kind;
        } marks[] = {
            {0, bar->GetIconRect(0).center(), 0},
            {2, bar->GetIconRect(2).center(), 1},
            {3, QPoint(100, bar->GetItemRect(2).bottom() + 20), 2},
        };
        for (const auto& m : marks) {
            SCOPED_TRACE(m.mark);
            move(m.at);
            ASSERT_EQ(bar->GetDropMark(), m.mark);
            EXPECT_EQ(bar->GetDropMarkKind(m.mark), m.kind);
            const QRect r = bar->GetDropMarkRect(m.mark);
            // The line is sampled at both ends and in the middle. Its end tick tells the kinds
            // apart: below the line for kind 0, on both sides for kind 1, above it for kind 2.
            const QImage image = shot();
            for (int x : {r.left(), r.center().x(), r.right()})
                EXPECT_EQ(image.pixelColor(x, r.top()), QColor(Qt::black)) << x;
            // The ticks: below the line except after the last, above it except before the first.
            EXPECT_EQ(image.pixelColor(r.left(), r.top() + 1) == QColor(Qt::black), m.kind != 2);
            EXPECT_EQ(image.pixelColor(r.left(), r.top() - 1) == QColor(Qt::black), m.kind != 0);
        }
        // The button is let go in the margin before the bar is destroyed, so no pressed button is
        // carried over to the next bar.
        release(QPoint(1, bar->GetItemRect(0).bottom()));
        bar.reset();
    }
}

TEST_F(CWorkBarTest, AHeaderClickSlidesToTheFolderIn22PixelSteps)
{
    make();
    fill({1, 1});
    shot();
    const QRect header = bar->GetFolderRect(1);
    // The second header starts at the bottom, at 278, and has to travel up to 21.
    ASSERT_EQ(header.top(), 300 - 22);
    press(header.center());
    release(header.center());
    ASSERT_EQ(owner.calls.size(), 1u);
    EXPECT_EQ(owner.calls[0].code, WorkBarOwner::FolderChanged);
    EXPECT_EQ(owner.calls[0].index, 1);
    // The new folder is current at once; the slide that follows is just how the change is shown.
    EXPECT_EQ(bar->GetCurrentFolderIndex(), 1);
    ASSERT_TRUE(bar->IsSliding());
    EXPECT_EQ(bar->GetTimerInterval(CWorkBar::Timer::slide), 10);

    // The header's face row: where the header stands after each step.
    const auto face_at = [this](int top) {
        return shot().pixelColor(3, top + 11) == role(QPalette::Button);
    };
    EXPECT_TRUE(face_at(300 - 22));
    int top = 300 - 22;
    int steps = 0;
    // The test itself drives the timer. The limit of 20 steps ends the loop if the slide never
    // finishes.
    while (bar->IsSliding() && steps < 20) {
        bar->OnTimer(CWorkBar::Timer::slide);
        // Follows the header by the rule under test: 22 up for each tick, but not beyond its
        // resting place at 21, so the last step is shorter.
        top = std::max(21, top - 22);
        ++steps;
        if (bar->IsSliding()) {
            EXPECT_TRUE(face_at(top)) << top;
            // Where the header stood before the step, the face colour must be gone, or the slide
            // would leave a trail.
            EXPECT_FALSE(face_at(top + 22)) << top;
        }
    }
    // The way is 278 - 21 = 257 pixels. Divided by 22 and rounded up, which is what adding 21
    // does, that makes 12 steps.
    EXPECT_EQ(steps, (300 - 22 - 21 + 21) / 22);
    EXPECT_EQ(bar->GetTimerInterval(CWorkBar::Timer::slide), 0);
    EXPECT_TRUE(face_at(21));
    EXPECT_EQ(bar->GetFolderRect(1).top(), 21);
}

TEST_F(CWorkBarTest, HoldingAScrollButtonScrollsOnePerTickAndTheReleaseOnceMore)
{
    make(CWorkBar::program_flags, QSize(200, 200));
    // Ten small shortcuts need at least 260 pixels, more than the area has, so there is something
    // to scroll.
    fill({10});
    shot();
    const QPoint down = bar->GetDownButtonRect().center();
    press(down);
    // The press starts the timer but does not scroll yet; the release below does the first step.
    EXPECT_EQ(bar->GetTimerInterval(CWorkBar::Timer::scroll), 300);
    // Taken before the release, so it is the place the second shortcut has to move into.
    const QRect first = bar->GetItemRect(0);
    release(down);
    EXPECT_EQ(bar->GetFirstVisibleItem(), 1);
    // Scrolled by one: the second shortcut stands where the first stood.
    EXPECT_EQ(bar->GetItemRect(1).topLeft(), first.topLeft());
    EXPECT_EQ(bar->GetTimerInterval(CWorkBar::Timer::scroll), 0);
    press(down);
    // Two ticks go on from shortcut 1 to 3.
    bar->OnTimer(CWorkBar::Timer::scroll);
    bar->OnTimer(CWorkBar::Timer::scroll);
    EXPECT_EQ(bar->GetFirstVisibleItem(), 3);
    // Off the button the ticks pause.
    move(QPoint(10, 100));
    bar->OnTimer(CWorkBar::Timer::scroll);
    EXPECT_EQ(bar->GetFirstVisibleItem(), 3);
    // Released off the button, the gesture ends without the extra step that a release on the
    // button gives.
    release(QPoint(10, 100));
    EXPECT_EQ(bar->GetFirstVisibleItem(), 3);

    // The bar is painted again so that the up button, hidden at the top of the list, shows and can
    // be pressed.
    shot();
    ASSERT_TRUE(bar->IsUpVisible());
    press(bar->GetUpButtonRect().center());
    // Three ticks are enough to get from 3 back to 0; the other two check that scrolling stops
    // there and does not go below the first shortcut.
    for (int tick = 0; tick < 5; ++tick)
        bar->OnTimer(CWorkBar::Timer::scroll);
    EXPECT_EQ(bar->GetFirstVisibleItem(), 0);
    // The gesture ended at the first shortcut: the timer and the grab are gone.
    EXPECT_EQ(bar->GetTimerInterval(CWorkBar::Timer::scroll), 0);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // The gesture is already over, so this release must not scroll either.
    release(bar->GetUpButtonRect().center());
    EXPECT_EQ(bar->GetFirstVisibleItem(), 0);
}

TEST_F(CWorkBarTest, ALostGrabEndsTheGesture)
{
    make(CWorkBar::program_flags, QSize(200, 200));
    fill({10});
    shot();
    press(bar->GetDownButtonRect().center());
    EXPECT_EQ(QWidget::mouseGrabber(), bar.get());
    // Hiding the widget takes the mouse grab away without a release, as can happen when a window
    // disappears under a held button.
    bar->hide();
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(bar->GetTimerInterval(CWorkBar::Timer::scroll), 0);
    // A tick that arrives after the gesture has ended must not scroll.
    bar->OnTimer(CWorkBar::Timer::scroll);
    EXPECT_EQ(bar->GetFirstVisibleItem(), 0);
    // The button comes up again for the tests that follow.
    bar->show();
    release(QPoint(10, 100));
}

TEST_F(CWorkBarTest, MenusGrayAndLeaveOutWhatDoesNotApply)
{
    MenuAnswer menu;
    const std::vector<std::string> full = {
        "&Large Icons",  "(gray) &Small Icons", "-", "(gray) &Paste",     "-", "&Add Group",
        "&Remove Group", "Re&name Group",       "-", "&Hide Shortcut Bar"};
    // What the user may do in general but not now is grayed: Paste with an empty clipboard, Remove
    // Group with a single folder, the icon size already in use. What the flags forbid is left out,
    // while its separators stay, so two of them meet in the last case.
    const struct
    {
        const char* name;
        CWorkBar::Flags flags;
        int folders;
        bool clipboard;
        std::vector<std::string> items;
    } cases[] = {
        {"small icons, two folders, clipboard",
         CWorkBar::program_flags,
         2,
         true,
         {"&Large Icons", "(gray) &Small Icons", "-", "&Paste", "-", "&Add Group", "&Remove Group",
          "Re&name Group", "-", "&Hide Shortcut Bar"}},
        {"large icons, one folder",
         program_flags_without(CWorkBar::Flag::small_icons),
         1,
         false,
         {"(gray) &Large Icons", "&Small Icons", "-", "(gray) &Paste", "-", "&Add Group",
          "(gray) &Remove Group", "Re&name Group", "-", "&Hide Shortcut Bar"}},
        {"no removing, no editing",
         program_flags_without(CWorkBar::Flag::folder_edit | CWorkBar::Flag::folder_remove),
         2,
         false,
         {"&Large Icons", "(gray) &Small Icons", "-", "(gray) &Paste", "-", "-",
          "&Hide Shortcut Bar"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make(c.flags);
        fill(std::vector<int>(std::size_t(c.folders), 1));
        shot();
        // The first click shows the menu with the answer still 0 and so changes nothing; the one
        // after the block chooses Copy and fills the clipboard. The other cases keep theirs empty.
        if (c.clipboard) {
            right_click(bar->GetIconRect(0).center());
            menu.answer = command_id::BarCopy;
        }
        right_click(bar->GetIconRect(0).center());
        menu.answer = 0;
        // A free spot near the bottom of the area opens the bar's own menu, and being the last
        // shown it is the one items() reads.
        right_click(QPoint(100, bar->GetItemArea().bottom() - 5));
        EXPECT_EQ(menu.items(), c.items);
        bar.reset();
    }

    // A shortcut's menu.
    const struct
    {
        CWorkBar::Flags flags;
        std::vector<std::string> items;
    } shortcut_cases[] = {
        {CWorkBar::program_flags,
         {"&Open", "-", "Cu&t", "&Copy", "-", "&Remove Shortcut", "Re&name Shortcut"}},
        {program_flags_without(CWorkBar::Flag::item_edit | CWorkBar::Flag::item_remove),
         {"&Open", "-", "Cu&t", "&Copy", "-"}},
    };
    for (const auto& c : shortcut_cases) {
        make(c.flags);
        fill({1});
        shot();
        right_click(bar->GetIconRect(0).center());
        EXPECT_EQ(menu.items(), c.items);
        bar.reset();
    }
}

TEST_F(CWorkBarTest, RemovingAFolderWithShortcutsAsksAndTheCurrentFolderMovesBack)
{
    MenuAnswer menu;
    PromptRecorder prompt;
    // Without the slide, each change of folder is complete before the next click.
    make(program_flags_without(CWorkBar::Flag::animate));
    fill({1, 0, 0});
    shot();
    menu.answer = command_id::BarRemoveGroup;
    // With "no" the folder stays, and the count below must still be 3.
    prompt.answer = IDNO;
    right_click(QPoint(100, bar->GetFolderRect(0).center().y()));
    ASSERT_EQ(prompt.texts.size(), 1u);
    EXPECT_EQ(prompt.texts[0], "You have shortcuts in this group. Do you still want to remove it?");
    EXPECT_EQ(bar->GetFolderCount(), 3);

    // The current last folder: the one before it becomes current.
    bar->SetSelFolder(2);
    right_click(bar->GetFolderRect(2).center());
    EXPECT_EQ(bar->GetFolderCount(), 2);
    EXPECT_EQ(bar->GetCurrentFolderIndex(), 1);
    EXPECT_EQ(prompt.texts.size(), 1u) << "an empty folder goes without asking";

    // Folder 0 while current: the next one is folder 0 and current.
    bar->SetSelFolder(0);
    prompt.answer = IDYES;
    right_click(bar->GetFolderRect(0).center());
    EXPECT_EQ(prompt.texts.size(), 2u);
    // Folder 2 went earlier and folder 0 goes now, so "Folder 1" is left and has moved to index 0.
    EXPECT_EQ(bar->GetFolderCount(), 1);
    EXPECT_EQ(bar->GetCurrentFolderIndex(), 0);
    EXPECT_EQ(bar->GetFolder(0)->GetLabel(), "Folder 1");
    // The element members must shrink with the folders, as both describe the same tree.
    EXPECT_EQ(bar->get_n_members(), 1);

    // The last folder: none remains to become current.
    bar->RemoveFolder(0);
    EXPECT_EQ(bar->GetFolderCount(), 0);
    // An empty bar has the index -1 and a null folder, so callers have to check before they use
    // the current folder.
    EXPECT_EQ(bar->GetCurrentFolderIndex(), -1);
    EXPECT_EQ(bar->GetCurrentFolder(), nullptr);
    // Painting without a current folder must work as well; the picture itself is not needed.
    shot();
}

TEST_F(CWorkBarTest, CutThenPasteMovesTheShortcutWithItsLabel)
{
    MenuAnswer menu;
    make(program_flags_without(CWorkBar::Flag::animate));
    fill({2, 0});
    // Gives the shortcut a label of its own, different from the target's "S00", so the test sees
    // whether a cut keeps it.
    bar->SetItemLabel(0, "Renamed");
    shot();
    menu.answer = command_id::BarCut;
    right_click(bar->GetIconRect(0).center());
    EXPECT_EQ(labels(), "S01 ");
    // The cut shortcut's target lives on in the clipboard after the shortcut has left the folder.
    ASSERT_NE(bar->GetClipboard(), nullptr);

    bar->SetSelFolder(1);
    menu.answer = command_id::BarPaste;
    right_click(QPoint(100, bar->GetItemArea().center().y()));
    EXPECT_EQ(labels(), "Renamed ");
    CBarItem* pasted = bar->GetCurrentFolder()->GetItem(0);
    // The label is stored in the pasted shortcut itself, while the bitmap comes with the target.
    EXPECT_EQ(std::string(pasted->get_value(keys::label).get_string()), "Renamed");
    EXPECT_EQ(std::string(pasted->GetTarget()->get_value(keys::bitmap).get_string()), "proc");
    EXPECT_NE(pasted->GetTarget(), bar->GetClipboard()) << "a fresh copy";
    // The clipboard stays for another paste.
    right_click(QPoint(100, bar->GetItemArea().center().y()));
    EXPECT_EQ(labels(), "Renamed Renamed ");
}

TEST_F(CWorkBarTest, TheThirteenthGroupIsRefusedAndNotRenamed)
{
    MenuAnswer menu;
    PromptRecorder prompt;
    make();
    // Twelve empty folders are exactly the limit. Eleven headers at the bottom take 242 of the 300
    // pixels, so the area from 21 to 58 still leaves room for the clicks below.
    fill(std::vector<int>(12, 0));
    // A refused folder gives -1 and one message.
    EXPECT_EQ(bar->AddFolder("more"), -1);
    ASSERT_EQ(prompt.texts.size(), 1u);
    EXPECT_EQ(prompt.texts[0],
              "The group limit of 12 has been reached. No more groups can be added.");
    menu.answer = command_id::BarAddGroup;
    shot();
    // The menu's way meets the same limit: a second message, no folder, and no edit that would
    // rename a folder that was not added.
    right_click(QPoint(100, bar->GetItemArea().center().y()));
    EXPECT_EQ(prompt.texts.size(), 2u);
    EXPECT_EQ(bar->GetFolderCount(), 12);
    EXPECT_EQ(bar->findChild<CGfxGroupEdit*>(), nullptr);

    // Under the limit a new group is added and its rename starts.
    bar->RemoveFolder(11);
    right_click(QPoint(100, bar->GetItemArea().center().y()));
    EXPECT_EQ(bar->GetFolderCount(), 12);
    EXPECT_EQ(bar->GetFolder(11)->GetLabel(), "Group");
    CGfxGroupEdit* edit = bar->findChild<CGfxGroupEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetKind(), CGfxGroupEdit::folder_kind);
    // The edit belongs to the new folder at the end, not to the current one.
    EXPECT_EQ(edit->GetIndex(), 11);
}

TEST_F(CWorkBarTest, HideAsksTheChildFrameToToggleTheBar)
{
    MenuAnswer menu;
    Host host;
    host.resize(200, 300);
    // The host is the bar's Qt parent and deletes it, so there is no smart pointer here.
    auto* child = new CWorkBar(&host);
    child->Create(QRect(0, 0, 200, 300), &host, 1075, CWorkBar::program_flags);
    child->AddFolder("F");
    host.show();
    // The bar does not hide itself: the command goes to the PaneHost above it, which decides.
    menu.answer = command_id::BarHide;
    QTest::mouseClick(child, Qt::RightButton, {}, QPoint(100, 150));
    ASSERT_EQ(host.toggled.size(), 1u);
    EXPECT_EQ(host.toggled[0], Pane::work_bar);
}

TEST_F(CWorkBarTest, RenamesApplyTheTypedTextOnlyWhenTheOwnerAgrees)
{
    MenuAnswer menu;
    // Two things can keep the old label. With Escape or an empty text the owner hears nothing;
    // with a refusal it hears the new text and answers 0.
    const struct
    {
        const char* name;
        int command;
        const char* typed;
        const char* end; // "click" on the bar, "escape", "enter"
        int answer;
        int code; // 0: nothing reported
        const char* label;
    } cases[] = {
        {"shortcut, click outside", command_id::BarRenameShortcut, "New", "click", 1,
         WorkBarOwner::ItemRenamed, "New"},
        {"shortcut, refused", command_id::BarRenameShortcut, "New", "enter", 0,
         WorkBarOwner::ItemRenamed, "S00"},
        {"shortcut, escape", command_id::BarRenameShortcut, "New", "escape", 1, 0, "S00"},
        {"shortcut, empty", command_id::BarRenameShortcut, "", "enter", 1, 0, "S00"},
        {"folder, enter", command_id::BarRenameGroup, "Mine", "enter", 1,
         WorkBarOwner::FolderRenamed, "Mine"},
        {"folder, empty", command_id::BarRenameGroup, "", "click", 1, 0, "Folder 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Large icons are used because a shortcut's edit then spans the whole width of the area,
        // as checked below.
        make(program_flags_without(CWorkBar::Flag::small_icons));
        fill({1, 0});
        owner.answer = c.answer;
        shot();
        menu.answer = c.command;
        const bool folder = c.command == command_id::BarRenameGroup;
        right_click(folder ? bar->GetFolderRect(0).center() : bar->GetIconRect(0).center());
        // The edit is a child of the bar and deletes itself, so the test follows it with a
        // QPointer.
        QPointer<CGfxGroupEdit> edit = bar->findChild<CGfxGroupEdit*>();
        ASSERT_FALSE(edit.isNull());
        ASSERT_TRUE(edit->hasFocus());
        if (folder)
            EXPECT_EQ(edit->geometry(), bar->GetFolderRect(0).adjusted(2, 2, -2, -2));
        else
            EXPECT_EQ(edit->geometry().width(), bar->GetItemArea().width());
        // The whole old label is selected, so the first key typed replaces it and Delete empties
        // it.
        EXPECT_EQ(edit->textCursor().selectedText().toStdString(), folder ? "Folder 0" : "S00");
        if (*c.typed)
            QTest::keyClicks(edit, c.typed);
        else
            QTest::keyClick(edit, Qt::Key_Delete);
        const std::string end = c.end;
        if (end == "click") {
            // This click goes to the bar itself, on a spot without a shortcut, so it ends the edit
            // and causes no report of its own.
            const QPoint empty(100, bar->GetItemArea().bottom() - 5);
            press(empty);
            release(empty);
        } else {
            QTest::keyClick(edit, end == "enter" ? Qt::Key_Return : Qt::Key_Escape);
        }
        // Delivers the edit's deferred delete now, without an event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(edit.isNull());
        if (c.code) {
            ASSERT_EQ(owner.calls.size(), 1u);
            EXPECT_EQ(owner.calls[0].code, c.code);
            EXPECT_EQ(owner.calls[0].index, 0);
            EXPECT_EQ(owner.calls[0].text, c.typed);
        } else {
            EXPECT_TRUE(owner.calls.empty());
        }
        // Read after the edit is gone, so this is the label that stays.
        const std::string label = folder ? bar->GetFolder(0)->GetLabel()
                                         : bar->GetCurrentFolder()->GetItem(0)->GetLabel();
        EXPECT_EQ(label, c.label);
        bar.reset();
        owner.calls.clear();
    }
}

TEST_F(CWorkBarTest, ABarWithoutAnOwnerRefusesRenamesAndMoves)
{
    make();
    fill({3});
    bar->SetOwner(nullptr);
    // Filled in by hand with an index and a text, as for a finished rename, so the refusal is
    // tested without opening an edit.
    WorkBarNotifyRecord record;
    record.index = 0;
    record.text = "New";
    // With nobody to ask, the answer is 0, the same as a refusal.
    EXPECT_EQ(bar->OnWorkBarNotify(WorkBarOwner::ItemRenamed, &record), 0);
    EXPECT_EQ(bar->GetCurrentFolder()->GetItem(0)->GetLabel(), "S00");
    shot();
    // The same gesture as in the drag test, onto a place where an agreeing owner would get S01 S00
    // S02.
    press(bar->GetIconRect(0).center());
    move(QPoint(1, bar->GetItemRect(0).bottom()));
    move(bar->GetIconRect(2).center());
    release(bar->GetIconRect(2).center());
    EXPECT_EQ(labels(), "S00 S01 S02 ");
}

TEST_F(CWorkBarTest, TheBarIsTheElementTreeOfFoldersShortcutsAndTargets)
{
    make();
    bar->SetSmallIcons(true);
    fill({2, 1});
    // Renames the second shortcut of the current folder, folder 0; it is the one the loop expects
    // to carry a label of its own.
    bar->SetItemLabel(1, "Renamed");
    EXPECT_EQ(bar->get_type(), types::workbar);
    EXPECT_EQ(int(bar->get_value(sKey("small_icon"))), 1);
    ASSERT_EQ(bar->get_n_members(), 2);
    // The same numbers as given to fill() above.
    const int counts[] = {2, 1};
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        const sElement* group = bar->get_member(f);
        EXPECT_EQ(group->get_type(), types::group);
        EXPECT_EQ(std::string(group->get_value(keys::label).get_string()),
                  "Folder " + std::to_string(f));
        ASSERT_EQ(group->get_n_members(), counts[f]);
        for (int s = 0; s < counts[f]; ++s) {
            const sElement* shortcut = group->get_member(s);
            EXPECT_EQ(shortcut->get_type(), types::shortcut);
            // The others keep their label in the target alone, so a label here tells a renamed
            // shortcut from an untouched one.
            EXPECT_EQ(shortcut->has_value(keys::label, 0), f == 0 && s == 1);
            ASSERT_EQ(shortcut->get_n_members(), 1);
            const sElement* event = shortcut->get_member(0);
            EXPECT_EQ(event->get_type(), types::open_erp_shortcut_event);
            EXPECT_EQ(std::string(event->get_value(keys::bitmap).get_string()), "proc");
        }
    }
    bar->SetSmallIcons(false);
    // The attribute follows the switch in both directions, so the tree agrees with what the bar
    // shows.
    EXPECT_EQ(int(bar->get_value(sKey("small_icon"))), 0);
}
