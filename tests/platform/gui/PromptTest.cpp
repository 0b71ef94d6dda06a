// The Qt dialog behind Prompt: the picture beside the text and the button Return presses.

#include <platform/Prompt.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs `look` on the prompt's dialog once it shows, then answers it with `key`.
int answer_with(const Prompt& prompt, Qt::Key key, const std::function<void(QDialog&)>& look)
{
    // DoModal does not return until the dialog is answered, so the look and the key press have to
    // come from a timer that runs inside the dialog's own event loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // The first ticks may come before the dialog is up; they do nothing and the next one tries
        // again 10 ms later.
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before anything else, so events handled during the look or the key press cannot
        // start a second answer.
        poll.stop();
        // The look comes before the key, which closes the dialog.
        look(*dialog);
        // Sent where a real key press would go: to the widget with the focus, or to the dialog
        // itself if none has it.
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, key);
    });
    poll.start(10);
    return prompt.DoModal();
}

// A fresh Yes/No prompt without a picture for each call, so a test can change its default or icon
// without touching another's.
Prompt question()
{
    return Prompt::YesNo("Lindral", "Go on?", Prompt::Icon::none);
}

// The No case is the telling one: Yes is the first button, so a dialog that ignored the default id
// and pressed the first would answer IDYES.
TEST(PromptTest, ReturnPressesTheDefaultButton)
{
    const struct
    {
        const char* label;
        int default_id;
        int want;
    } cases[] = {{"default No", IDNO, IDNO}, {"default Yes", IDYES, IDYES}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Prompt prompt = question();
        prompt.SetDefaultId(c.default_id);
        int default_buttons = 0;
        EXPECT_EQ(answer_with(prompt, Qt::Key_Return,
                              [&](QDialog& dialog) {
                                  // Goes through all push buttons rather than stopping at the
                                  // first default one, so a second default would be counted as
                                  // well.
                                  for (auto* push : dialog.findChildren<QPushButton*>())
                                      if (push->isDefault()) {
                                          ++default_buttons;
                                          EXPECT_EQ(push->property("promptId").toInt(),
                                                    c.default_id);
                                      }
                              }),
                  c.want);
        // Needed beside the check inside the loop, which is never reached when no button is the
        // default.
        EXPECT_EQ(default_buttons, 1);
    }
}

TEST(PromptTest, AQuestionShowsItsPictureBesideTheText)
{
    const struct
    {
        const char* label;
        Prompt::Icon icon;
        bool picture;
    } cases[] = {{"question", Prompt::Icon::question, true}, {"none", Prompt::Icon::none, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Prompt prompt = question();
        prompt.SetIcon(c.icon);
        bool shown = false;
        // The answer is of no interest here; Escape only closes the dialog after the look.
        answer_with(prompt, Qt::Key_Escape, [&](QDialog& dialog) {
            auto* picture = dialog.findChild<QLabel*>("promptIcon");
            // No label, an empty pixmap and a hidden label all count as no picture, so the "none"
            // case does not depend on how the dialog leaves it out.
            shown = picture && !picture->pixmap().isNull() && picture->isVisible();
            if (picture) {
                auto* text = dialog.findChildren<QLabel*>().back();
                // Beside means clear of each other: the picture's right edge lies left of where
                // the text begins.
                EXPECT_LT(picture->geometry().right(), text->geometry().left());
            }
        });
        EXPECT_EQ(shown, c.picture);
    }
}

TEST(PromptTest, TextThatLooksLikeMarkupIsShownAsItStands)
{
    // Well-formed tags on purpose: a QLabel left at its automatic format would take this for rich
    // text.
    const std::string text = "<b>/home/anna/plan.sct</b> <img src=\"x\"> could not be read.";
    Prompt prompt("Lindral", text);
    prompt.AddButton(IDOK, "OK");
    answer_with(prompt, Qt::Key_Escape, [&](QDialog& dialog) {
        auto* label = dialog.findChild<QLabel*>("promptText");
        // A failed ASSERT leaves only this lambda; Escape is still sent afterwards, so the dialog
        // closes and the test does not hang.
        ASSERT_TRUE(label);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text().toStdString(), text);
        // Rich text would show the words without their tags, and narrower.
        EXPECT_GE(label->sizeHint().width(),
                  label->fontMetrics().horizontalAdvance(QStringLiteral("<b>/home/anna/plan.sct</b>")));
    });
}

// Each kind of prompt has its own cancel id: a message has only OK, so Escape answers IDOK, while
// a Yes/No question answers IDNO.
TEST(PromptTest, MessagesAndQuestionsHaveTheirButtonsAndEscapeAnswersTheirCancelId)
{
    const struct
    {
        const char* label;
        Prompt prompt;
        std::vector<std::pair<int, std::string>> buttons;
        int cancel;
    } cases[] = {
        {"message",
         Prompt::Message("Lindral", "Done.", Prompt::Icon::warning),
         {{IDOK, "OK"}},
         IDOK},
        {"yes or no",
         Prompt::YesNo("Lindral", "Go on?", Prompt::Icon::warning),
         {{IDYES, "&Yes"}, {IDNO, "&No"}},
         IDNO},
        {"yes, no or cancel",
         Prompt::YesNoCancel("Lindral", "Save?", Prompt::Icon::warning),
         {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}},
         IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.prompt.caption(), "Lindral");
        EXPECT_EQ(c.prompt.icon(), Prompt::Icon::warning);
        std::vector<std::pair<int, std::string>> shown;
        EXPECT_EQ(answer_with(c.prompt, Qt::Key_Escape,
                              [&](QDialog& dialog) {
                                  for (auto* push : dialog.findChildren<QPushButton*>())
                                      shown.emplace_back(push->property("promptId").toInt(),
                                                         push->text().toStdString());
                              }),
                  c.cancel);
        // Compares the whole list at once: number, order, ids and texts with their & shortcuts.
        EXPECT_EQ(shown, c.buttons);
    }
}

} // namespace

namespace {

// Counts the prompts it is shown and answers each with its first button.
class CountingPresenter : public PromptPresenter
{
public:
    int present(const Prompt& prompt, QWidget*) override
    {
        ++shown;
        // Takes for granted that the prompt has at least one button; front() on an empty list is
        // undefined.
        return prompt.buttons().front().id;
    }
    int shown = 0;
};

// When the program's end is asked for, the prompt showing answers its cancel id, and prompts
// asked meanwhile answer it at once, whoever would show them; afterwards they are shown again.
TEST(PromptTest, AbandonedPromptsAnswerTheirCancelIdUntilTurnedOff)
{
    bool was_showing = false;
    // Fires inside the event loop of the DoModal below. No key is pressed, so abandoning is what
    // ends that prompt.
    QTimer::singleShot(100, [&] {
        was_showing = QApplication::activeModalWidget() != nullptr;
        AbandonPrompts(true);
    });
    EXPECT_EQ(question().DoModal(), IDNO);
    EXPECT_TRUE(was_showing);
    EXPECT_TRUE(PromptsAbandoned());

    CountingPresenter presenter;
    // Installed only now, because the first prompt had to be a real dialog on the screen.
    const ScopedService<PromptPresenter*> installed(prompt_presenter(), &presenter);
    EXPECT_EQ(question().DoModal(), IDNO);
    EXPECT_EQ(Prompt::YesNoCancel("Lindral", "Save?").DoModal(), IDCANCEL);
    EXPECT_EQ(Prompt::Message("Lindral", "Done.").DoModal(), IDOK);
    // The presenter would have answered IDYES to both questions, but IDOK to the message just as
    // abandoning does; only this count shows that the message was not put to it either.
    EXPECT_EQ(presenter.shown, 0);

    // Must be turned off before the test ends, or prompts in later tests of the same process would
    // be answered without being shown.
    AbandonPrompts(false);
    EXPECT_FALSE(PromptsAbandoned());
    // IDYES is the presenter's first button, where an abandoned prompt would give IDNO, so this
    // answer shows the presenter is asked again.
    EXPECT_EQ(question().DoModal(), IDYES);
    EXPECT_EQ(presenter.shown, 1);
}

} // namespace
