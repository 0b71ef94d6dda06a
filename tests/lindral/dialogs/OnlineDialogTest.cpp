/*
 * Checks that the connection-failure question ends in retry or cancel, whatever happens to it. Two
 * of the tests use a PromptRecorder, which keeps the prompt and gives a preset answer. The last
 * one runs the real Qt dialog: DoModal blocks until the dialog ends, so timers started beforehand
 * act on it from within its own event loop.
 */
#include <dialogs/OnlineDialog.h>

#include <platform/Prompt.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <support/PromptRecorder.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Declared ahead because run_qt_dialog uses it before its definition.
QPushButton* button(QDialog& dialog, const QString& text);

// Runs `act` on the Qt dialog as soon as it shows, then answers what the dialog ended with. A
// dialog that `act` did not end is ended by Retry after a while, with `stuck` set.
int run_qt_dialog(const std::function<void(QDialog&)>& act, bool& stuck)
{
    // Both timers are locals whose callbacks capture by reference; they end with this function, so
    // no callback can run after the captured variables are gone.
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            stuck = true;
            button(*dialog, "Retry")->click();
        }
    });
    rescue.start(5000);
    QTimer poll;
    // There is no active modal widget until the dialog shows, so the timer keeps trying every 10
    // ms.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // Stopped before acting, so that the action runs once even if it leaves the dialog
            // open.
            poll.stop();
            act(*dialog);
        }
    });
    poll.start(10);
    return OnlineDialog().DoModal();
}

// Compares the whole text and answers null if no button has it, which lets callers also use it to
// test for presence.
QPushButton* button(QDialog& dialog, const QString& text)
{
    for (QPushButton* push : dialog.findChildren<QPushButton*>())
        if (push->text() == text)
            return push;
    return nullptr;
}

} // namespace

TEST(OnlineDialogTest, AsksToRetryOrCancelOverItsParent)
{
    QWidget splash;
    PromptRecorder presenter(IDRETRY);
    EXPECT_EQ(OnlineDialog(&splash).DoModal(), IDRETRY);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.parents[0], &splash);
    EXPECT_EQ(presenter.shown[0].caption(), "Connection failure");
    EXPECT_EQ(presenter.shown[0].text(),
              "There is a connection problem.\n\nDo you want to retry the connection, or cancel "
              "this action?\n\n(If you press cancel, you must close your Lindral document and "
              "reopen it to reestablish a connection)");
    ASSERT_EQ(presenter.shown[0].buttons().size(), 2u);
    // Plain numbers pin the values behind IDRETRY and IDCANCEL, along with the order of the
    // buttons.
    EXPECT_EQ(presenter.shown[0].buttons()[0].id, 4);
    EXPECT_EQ(presenter.shown[0].buttons()[0].text, "Retry");
    EXPECT_EQ(presenter.shown[0].buttons()[1].id, 2);
    EXPECT_EQ(presenter.shown[0].buttons()[1].text, "Cancel");
    EXPECT_EQ(presenter.shown[0].cancel_id(), IDCANCEL);
}

TEST(OnlineDialogTest, EveryAnswerButRetryIsCancel)
{
    // None of these is IDRETRY; 0 stands for an answer that names no button.
    const int answers[] = {IDCANCEL, IDOK, IDABORT, 0};
    for (int answer : answers) {
        SCOPED_TRACE(answer);
        PromptRecorder presenter(answer);
        EXPECT_EQ(OnlineDialog().DoModal(), IDCANCEL);
    }
}

TEST(OnlineDialogTest, QtDialogAnswersItsButtonsEscapeAndTheCloseBox)
{
    const struct
    {
        const char* name;
        std::function<void(QDialog&)> act;
        int answer;
    } cases[] = {
        {"Retry", [](QDialog& d) { button(d, "Retry")->click(); }, IDRETRY},
        {"Cancel", [](QDialog& d) { button(d, "Cancel")->click(); }, IDCANCEL},
        {"Escape",
         [](QDialog& d) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&d, &escape);
         },
         IDCANCEL},
        {"close box", [](QDialog& d) { d.close(); }, IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool shown_right = false;
        bool stuck = false;
        EXPECT_EQ(run_qt_dialog(
                      [&](QDialog& dialog) {
                          // The contents are checked before the action, because the action ends
                          // the dialog.
                          shown_right = dialog.windowTitle() == "Connection failure" &&
                                        button(dialog, "Retry") && button(dialog, "Cancel") &&
                                        dialog.findChild<QLabel*>()->text().startsWith(
                                            "There is a connection problem.");
                          c.act(dialog);
                      },
                      stuck),
                  c.answer);
        EXPECT_TRUE(shown_right);
        EXPECT_FALSE(stuck);
    }
}
