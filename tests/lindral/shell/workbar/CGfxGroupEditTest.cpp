// The in-place rename edit: how it ends (Enter, Escape, a click elsewhere), what it reports, its
// length limit however text comes in, and how a shortcut's edit grows with its text.

#include <shell/workbar/CGfxGroupEdit.h>

#include "WorkBarTestKit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using workbar_test::RecordingOwner;

namespace {

// A window with room for the edit and another widget to click.
class EditWindow
{
public:
    // The other widget sits at the bottom, from row 270, clear of the edits the click test opens.
    // The window has to be active before an edit can take the focus. The wait is checked with
    // EXPECT because ASSERT returns from its function, which a constructor does not allow.
    EditWindow()
    {
        window.resize(200, 300);
        other = new QLineEdit(&window);
        other->setGeometry(0, 270, 200, 25);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Opens an edit with index 4, which its report must carry back. Size and line mode are set
    // before Start shows the label. The window is its parent, so tests do not delete the pointer;
    // the edit deletes itself when it ends.
    CGfxGroupEdit* start(int kind, const QRect& place, bool centred, const QString& label)
    {
        auto* edit = new CGfxGroupEdit(&window, &owner, kind, 4);
        edit->setGeometry(place);
        edit->SetMultiLine(centred);
        edit->Start(label);
        return edit;
    }

    RecordingOwner owner; // outlives the window, whose edits may report as it closes
    QWidget window;
    QLineEdit* other = nullptr; // Qt child
};

// An edit that has ended is destroyed by a deferred delete, which waits for the event loop. This
// delivers it at once, so a test can check that the edit is gone.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(CGfxGroupEditTest, EndsOnEnterEscapeOrAClickElsewhereAndReportsOnlyAText)
{
    // Enter and a click elsewhere report the typed text; Escape and an empty text report nothing,
    // though the edit closes in each case.
    const struct
    {
        const char* name;
        int kind;
        const char* typed;
        const char* end; // "enter", "escape" or "click"
        bool reported;
    } cases[] = {
        {"enter, folder", CGfxGroupEdit::folder_kind, "New", "enter", true},
        {"enter, shortcut", CGfxGroupEdit::item_kind, "New", "enter", true},
        {"click outside", CGfxGroupEdit::item_kind, "Typed", "click", true},
        {"escape", CGfxGroupEdit::folder_kind, "New", "escape", false},
        {"escape, shortcut", CGfxGroupEdit::item_kind, "New", "escape", false},
        {"empty", CGfxGroupEdit::folder_kind, "", "enter", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditWindow window;
        // QPointer turns null when the edit is destroyed, which is what the check after settle()
        // reads. A plain pointer would dangle there.
        QPointer<CGfxGroupEdit> edit =
            window.start(c.kind, QRect(10, 10, 120, 40), true, QStringLiteral("Old"));
        // Without the focus, a click on the other widget would take nothing away from the edit and
        // could not end it.
        ASSERT_TRUE(edit->hasFocus());
        // Typing replaces the selected label; an empty text is the label deleted.
        if (*c.typed)
            QTest::keyClicks(edit, c.typed);
        else
            QTest::keyClick(edit, Qt::Key_Delete);
        const std::string end = c.end;
        if (end == "enter")
            QTest::keyClick(edit, Qt::Key_Return);
        else if (end == "escape")
            QTest::keyClick(edit, Qt::Key_Escape);
        else
            QTest::mouseClick(window.other, Qt::LeftButton);
        settle();
        EXPECT_TRUE(edit.isNull()) << "the edit deletes itself";
        if (c.reported) {
            ASSERT_EQ(window.owner.calls.size(), 1u);
            // The report's code is the edit's kind, and its index is the 4 given in start().
            EXPECT_EQ(window.owner.calls[0].code, c.kind);
            EXPECT_EQ(window.owner.calls[0].index, 4);
            EXPECT_EQ(window.owner.calls[0].text, c.typed);
        } else {
            EXPECT_TRUE(window.owner.calls.empty());
        }
    }
}

TEST(CGfxGroupEditTest, AShortcutsTextKeepsAtMost256CharactersHoweverItComes)
{
    const QString many(300, QLatin1Char('a'));
    // Deleting makes room again: 250 typed, 6 deleted and 10 more typed give 254, below the limit.
    // Ten typed and 300 pasted would be 310 and are cut to 256, so a paste that is too long is
    // shortened, not refused.
    const struct
    {
        const char* name;
        int typed_before;
        int backspaces;
        int typed_after;
        bool paste;
        int kept;
    } cases[] = {
        {"typed", 300, 0, 0, false, 256},
        {"typed after deleting", 250, 6, 10, false, 254},
        {"pasted", 0, 0, 0, true, 256},
        {"pasted after typing", 10, 0, 0, true, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditWindow window;
        CGfxGroupEdit* edit =
            window.start(CGfxGroupEdit::item_kind, QRect(10, 10, 180, 250), true, QString());
        QTest::keyClicks(edit, QString(c.typed_before, QLatin1Char('b')));
        for (int i = 0; i < c.backspaces; ++i)
            QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QString(c.typed_after, QLatin1Char('c')));
        if (c.paste) {
            // The paste takes its text from the application's clipboard, so that is filled first.
            QApplication::clipboard()->setText(many);
            edit->paste();
        }
        EXPECT_EQ(edit->toPlainText().size(), c.kept);
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_EQ(window.owner.calls.size(), 1u);
        // The letters are plain ASCII, so the byte length of the reported string equals the number
        // of characters.
        EXPECT_EQ(window.owner.calls[0].text.size(), std::size_t(c.kept));
        settle();
    }
}

TEST(CGfxGroupEditTest, ALongShortcutNameWidensTheEditToTheRightEdgeThenGrowsItDown)
{
    EditWindow window;
    const QRect start(20, 10, 40, 24);
    CGfxGroupEdit* edit = window.start(CGfxGroupEdit::item_kind, start, true, QString());
    const QFontMetrics metrics(window.window.font());

    QTest::keyClicks(edit, QStringLiteral("Purchasing"));
    // Measures the word as a shortcut's edit has to: wrapped at the starting width of 40. A single
    // word cannot be wrapped, so its box comes out wider than 40, and the edit must take exactly
    // that width.
    const int word = metrics
                         .boundingRect(QRect(0, 0, 40, 1000), Qt::AlignHCenter | Qt::TextWordWrap,
                                       QStringLiteral("Purchasing"))
                         .width();
    ASSERT_GT(word, 40);
    EXPECT_EQ(edit->geometry().left(), 20);
    EXPECT_EQ(edit->geometry().width(), word);
    EXPECT_EQ(edit->geometry().height(), 24);

    // Widening until it reaches the right edge, keeping its height.
    for (int i = 0; i < 100 && edit->geometry().right() < window.window.rect().right(); ++i)
        QTest::keyClick(edit, Qt::Key_W);
    // The loop above stops after 100 keys, so an edit that never widened would fail here and not
    // hang the test.
    EXPECT_EQ(edit->geometry().right(), window.window.rect().right());
    EXPECT_EQ(edit->geometry().height(), 24);

    // With the right edge reached, more text can go nowhere but onto new lines: the height grows
    // past 24 while the bottom stays inside the window.
    QTest::keyClicks(edit, QStringLiteral(" and orders of the whole company"));
    EXPECT_EQ(edit->geometry().right(), window.window.rect().right());
    EXPECT_GT(edit->geometry().height(), 24);
    EXPECT_LE(edit->geometry().bottom(), window.window.rect().bottom());

    // A folder's edit keeps its size.
    CGfxGroupEdit* folder = window.start(CGfxGroupEdit::folder_kind, start, true, QString());
    QTest::keyClicks(folder, QString(60, QLatin1Char('W')));
    // Sixty wide letters do not fit into 40 pixels, yet the folder's edit must not move or grow.
    EXPECT_EQ(folder->geometry(), start);
}
