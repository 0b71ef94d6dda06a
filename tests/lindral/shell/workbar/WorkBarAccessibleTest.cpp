// What a screen reader finds in the work bar, asked of the real bar offscreen through Qt's
// accessibility: one part per folder header and per shortcut of the shown folder, in the order
// they stand, each with the label the bar draws, its role, its place on the screen and its state.

#include <shell/workbar/CWorkBar.h>

#include "WorkBarTestKit.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace workbar_test;

namespace {

struct Part
{
    const char* name;
    QAccessible::Role role;
    QRect rect; // in the bar
    bool selected;
};

} // namespace

class WorkBarAccessibleTest : public WorkBarFixture
{
protected:
    // The bar stands alone here, without a LindralBarView; the recording owner answers its
    // notifications.
    void SetUp() override
    {
        WorkBarFixture::SetUp();
        bar = std::make_unique<CWorkBar>();
        // Animation is switched off so that a change of folder puts the parts at their final
        // places at once and their rectangles can be compared right away.
        bar->Create(QRect(0, 0, 200, 300), nullptr, 1075,
                    CWorkBar::program_flags & ~CWorkBar::Flags(CWorkBar::Flag::animate));
        bar->SetOwner(&owner);
        bar->activateWindow();
        // Keyboard focus is given only in an active window, and the click test depends on it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(bar.get()));
    }

    void add_folder(const std::string& label, const std::vector<std::string>& shortcuts)
    {
        // The index of the new folder is needed to add the shortcuts to it, whichever folder is
        // shown.
        const int folder = bar->AddFolder(label);
        for (const std::string& shortcut : shortcuts)
            bar->AddItem(folder, target(types::open_erp_shortcut_event,
                                        {{"label", shortcut}, {"bitmap", "proc"}}));
    }

    QAccessibleInterface* face() const { return QAccessible::queryAccessibleInterface(bar.get()); }

    void expect_parts(const std::vector<Part>& parts) const
    {
        QAccessibleInterface* bar_face = face();
        ASSERT_NE(bar_face, nullptr);
        ASSERT_EQ(bar_face->childCount(), int(parts.size()));
        for (std::size_t i = 0; i < parts.size(); ++i) {
            SCOPED_TRACE(parts[i].name);
            QAccessibleInterface* part = bar_face->child(int(i));
            ASSERT_NE(part, nullptr);
            EXPECT_TRUE(part->isValid());
            EXPECT_EQ(part->text(QAccessible::Name).toStdString(), parts[i].name);
            EXPECT_EQ(part->role(), parts[i].role);
            // Accessibility speaks in screen coordinates, the table in those of the bar: the
            // top-left corner is mapped and the size stays as it is.
            EXPECT_EQ(part->rect(),
                      QRect(bar->mapToGlobal(parts[i].rect.topLeft()), parts[i].rect.size()));
            EXPECT_EQ(bool(part->state().selected), parts[i].selected);
            // The way back must agree with the way down: the child reports the same index and the
            // same parent through which it was reached.
            EXPECT_EQ(bar_face->indexOfChild(part), int(i));
            EXPECT_EQ(part->parent(), bar_face);
        }
    }

    RecordingOwner owner;
    std::unique_ptr<CWorkBar> bar;
};

TEST_F(WorkBarAccessibleTest, HeadersAndTheShownFoldersShortcutsAreReadInTheOrderTheyStand)
{
    add_folder("Purchasing", {"Orders", "Invoices"});
    add_folder("Sales & Billing", {"Quotes", "Customer Returns", "Credit Notes"});
    add_folder("Reports", {"Ledger"});
    // With the middle folder shown, headers stand both before and after the shortcuts, which makes
    // six parts: two headers, three shortcuts, one header.
    bar->SetSelFolder(1);
    // Both lambdas ask the bar when called, so the second table gets the rectangles that hold
    // after the change of folder.
    const auto folder = [&](int i) { return bar->GetFolderRect(i); };
    const auto shortcut = [&](int i) { return bar->GetItemRect(i); };
    expect_parts({
        {"Purchasing", QAccessible::PageTab, folder(0), false},
        {"Sales & Billing", QAccessible::PageTab, folder(1), true},
        {"Quotes", QAccessible::Button, shortcut(0), false},
        {"Customer Returns", QAccessible::Button, shortcut(1), false},
        {"Credit Notes", QAccessible::Button, shortcut(2), false},
        {"Reports", QAccessible::PageTab, folder(2), false},
    });

    // Another folder shown: its shortcuts take the others' places, the headers move down.
    bar->SetSelFolder(0);
    expect_parts({
        {"Purchasing", QAccessible::PageTab, folder(0), true},
        {"Orders", QAccessible::Button, shortcut(0), false},
        {"Invoices", QAccessible::Button, shortcut(1), false},
        {"Sales & Billing", QAccessible::PageTab, folder(1), false},
        {"Reports", QAccessible::PageTab, folder(2), false},
    });

    // A renamed shortcut is read with its new label.
    bar->SetItemLabel(1, "Incoming Invoices");
    // Child 0 is the first header and the shown folder's shortcuts follow it, so shortcut 1 is
    // child 2.
    ASSERT_NE(face()->child(2), nullptr);
    EXPECT_EQ(face()->child(2)->text(QAccessible::Name), QStringLiteral("Incoming Invoices"));
}

TEST_F(WorkBarAccessibleTest, TheClickedShortcutIsSelectedAndFocusedAndFoundAtItsPlace)
{
    add_folder("Purchasing", {"Orders", "Invoices", "Payments"});
    // The bar is rendered once before its icon rectangles are used to aim the click.
    bar->grab();
    const QPoint invoices = bar->GetIconRect(1).center();
    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, invoices);
    ASSERT_EQ(bar->GetSelectedItem(), 1);
    ASSERT_TRUE(bar->hasFocus());

    QAccessibleInterface* bar_face = face();
    // One header and three shortcuts, so shortcut i is child i + 1.
    ASSERT_EQ(bar_face->childCount(), 4);
    QAccessibleInterface* clicked = bar_face->child(2);
    EXPECT_EQ(clicked->text(QAccessible::Name), QStringLiteral("Invoices"));
    EXPECT_TRUE(clicked->state().selected);
    EXPECT_TRUE(clicked->state().focused);
    EXPECT_EQ(bar_face->focusChild(), clicked);
    // Only the other shortcuts are checked. Header 0 is left out because the header of the shown
    // folder counts as selected itself.
    for (int other : {1, 3}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(bar_face->child(other)->state().selected);
        EXPECT_FALSE(bar_face->child(other)->state().focused);
    }
    // childAt expects a point on the screen, so the point in the bar is mapped first.
    const QPoint on_screen = bar->mapToGlobal(invoices);
    EXPECT_EQ(bar_face->childAt(on_screen.x(), on_screen.y()), clicked);
    const QPoint header = bar->mapToGlobal(bar->GetFolderRect(0).center());
    EXPECT_EQ(bar_face->childAt(header.x(), header.y()), bar_face->child(0));
}

TEST_F(WorkBarAccessibleTest, AShortcutScrolledOutOfTheAreaIsOffscreen)
{
    std::vector<std::string> many;
    // Twelve shortcuts are more than a bar 300 pixels high can show, which the visible down arrow
    // confirms below.
    for (int i = 0; i < 12; ++i)
        many.push_back("Shortcut " + std::to_string(i));
    add_folder("Long", many);
    bar->grab();
    ASSERT_TRUE(bar->IsDownVisible());
    QAccessibleInterface* bar_face = face();
    // The parts scrolled out are still counted: one header and all twelve shortcuts.
    ASSERT_EQ(bar_face->childCount(), 13);
    EXPECT_FALSE(bar_face->child(1)->state().offscreen);
    QAccessibleInterface* last = bar_face->child(12);
    EXPECT_EQ(last->text(QAccessible::Name), QStringLiteral("Shortcut 11"));
    // Such a part keeps its name but has no place on the screen, so its rectangle is empty.
    EXPECT_TRUE(last->state().offscreen);
    EXPECT_TRUE(last->rect().isEmpty());
}
