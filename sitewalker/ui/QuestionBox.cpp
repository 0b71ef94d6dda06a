/*
 * Asks an OK/Cancel question in a modal prompt, and hooks that prompt into the atoms' question
 * handler, which passes its owner as a window handle that is cast back to a widget.
 */
#include "QuestionBox.h"

#include <sitewalker/core/AtomQuestion.h>

#include <platform/Prompt.h>

#include <QWidget>

bool AskSitewalkerQuestion(QWidget* owner, const std::string& caption, const std::string& text)
{
    Prompt box(caption, text);
    box.AddButton(IDOK, "OK");
    box.AddButton(IDCANCEL, "Cancel");
    box.SetIcon(Prompt::Icon::question);
    // Any result other than IDOK counts as a no.
    return box.DoModal(owner) == IDOK;
}

void InstallSitewalkerQuestions()
{
    (void)atom_question().install(
        [](WindowHandle owner, const std::string& caption, const std::string& text) {
            // The instance windows are the control's own widgets.
            return AskSitewalkerQuestion(reinterpret_cast<QWidget*>(owner), caption, text);
        });
}
