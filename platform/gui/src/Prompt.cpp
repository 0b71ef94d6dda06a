/*
 * Describes a question as caption, text, icon and buttons, shows it modally and returns the id of
 * the button pressed. DoModal hands the prompt to the installed presenter, or to the Qt one when
 * none is installed. The Qt presenter lists each dialog while its modal loop runs, so that
 * AbandonPrompts can close them all. While prompts are abandoned, new ones are answered with their
 * cancel id and never shown.
 */
#include <platform/Prompt.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QStyle>
#include <QVBoxLayout>

#include <cassert>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

bool abandoned = false;
std::vector<QDialog*> showing; // the Qt prompts in their modal loops, innermost last

QStyle::StandardPixmap standard_icon(Prompt::Icon kind)
{
    switch (kind) {
    case Prompt::Icon::question:
        return QStyle::SP_MessageBoxQuestion;
    case Prompt::Icon::warning:
        return QStyle::SP_MessageBoxWarning;
    case Prompt::Icon::error:
        return QStyle::SP_MessageBoxCritical;
    // Takes in Icon::none too, though the presenter asks for no picture in that case.
    default:
        return QStyle::SP_MessageBoxInformation;
    }
}

class QtPromptPresenter final : public PromptPresenter
{
public:
    int present(const Prompt& prompt, QWidget* parent) override
    {
        QDialog dialog(parent);
        dialog.setWindowTitle(QString::fromStdString(prompt.caption()));
        if (prompt.keep_on_top()) {
            dialog.setWindowModality(Qt::ApplicationModal);
            dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
        }
        auto* layout = new QVBoxLayout(&dialog);
        auto* row = new QHBoxLayout;
        layout->addLayout(row);
        if (prompt.icon() != Prompt::Icon::none) {
            auto* picture = new QLabel(&dialog);
            picture->setObjectName("promptIcon");
            const int size = dialog.style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
            picture->setPixmap(
                dialog.style()->standardIcon(standard_icon(prompt.icon())).pixmap(size, size));
            row->addWidget(picture, 0, Qt::AlignTop);
        }
        auto* text = new QLabel(&dialog);
        text->setObjectName("promptText");
        // The text often quotes what came from outside (a path, a server's answer): shown as it
        // stands, never as rich text.
        text->setTextFormat(Qt::PlainText);
        text->setText(QString::fromStdString(prompt.text()));
        text->setWordWrap(true);
        row->addWidget(text, 1);
        // With ActionRole the box neither accepts nor rejects the dialog by itself, so a button's
        // only effect on the result is the done(id) connected below.
        auto* box = new QDialogButtonBox(&dialog);
        for (const Prompt::Button& button : prompt.buttons()) {
            QPushButton* push =
                box->addButton(QString::fromStdString(button.text), QDialogButtonBox::ActionRole);
            push->setProperty("promptId", button.id);
            if (button.id == prompt.default_id()) {
                push->setDefault(true);
                push->setFocus();
            }
            // The id is captured by value because button refers to the loop's current element,
            // while the click comes later, inside exec().
            const int id = button.id;
            QObject::connect(push, &QPushButton::clicked, &dialog,
                             [&dialog, id] { dialog.done(id); });
        }
        layout->addWidget(box);
        // Escape and the close box reject the dialog, whose result is then QDialog::Rejected (0);
        // that answer is the cancel id whatever ids the buttons carry.
        showing.push_back(&dialog);
        const int answer = dialog.exec();
        // Must follow exec() directly: the dialog lives on this stack frame, and an entry left in
        // the list would dangle once present() returns.
        std::erase(showing, &dialog);
        // For a YesNo prompt, pressing Yes gives done(IDYES) and returns IDYES, while Escape gives
        // 0 and returns the cancel id, IDNO.
        return answer == QDialog::Rejected ? prompt.cancel_id() : answer;
    }
};

PromptPresenter& current_presenter()
{
    static QtPromptPresenter qt_presenter;
    // Read anew for each prompt, so installing or removing a presenter affects the next one.
    PromptPresenter* installed = prompt_presenter().get();
    return installed ? *installed : qt_presenter;
}

Prompt made(std::string caption, std::string text, Prompt::Icon kind,
            std::initializer_list<Prompt::Button> buttons, int cancel_id)
{
    Prompt prompt(std::move(caption), std::move(text));
    for (const Prompt::Button& button : buttons)
        prompt.AddButton(button.id, button.text);
    prompt.SetCancelId(cancel_id);
    prompt.SetIcon(kind);
    return prompt;
}

} // namespace

Prompt::Prompt(std::string caption, std::string text)
    : title(std::move(caption)), message(std::move(text))
{
}

Prompt Prompt::Message(std::string caption, std::string text, Icon kind)
{
    // OK is also the cancel id, so closing the box gives the same answer as pressing the button.
    return made(std::move(caption), std::move(text), kind, {{IDOK, "OK"}}, IDOK);
}

Prompt Prompt::YesNo(std::string caption, std::string text, Icon kind)
{
    return made(std::move(caption), std::move(text), kind, {{IDYES, "&Yes"}, {IDNO, "&No"}}, IDNO);
}

Prompt Prompt::YesNoCancel(std::string caption, std::string text, Icon kind)
{
    return made(std::move(caption), std::move(text), kind,
                {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}}, IDCANCEL);
}

void Prompt::AddButton(int id, std::string text)
{
    // A button with id 0 could not be told from Escape: present() would turn its answer into the
    // cancel id.
    assert(id > 0 && "0 is the rejected dialog's result");
    button_list.push_back(Button{id, std::move(text)});
}

int Prompt::DoModal(QWidget* parent) const
{
    // Tested before a presenter is chosen, so it holds for installed presenters as well.
    if (abandoned)
        return cancel;
    return current_presenter().present(*this, parent);
}

void AbandonPrompts(bool abandon)
{
    // Set before any dialog is rejected, so a prompt that the unwinding code goes on to ask is
    // answered at once instead of opening a new loop. Passing false only lets prompts show again.
    abandoned = abandon;
    if (!abandon)
        return;
    // Each loop ends when the calls above it on the stack have returned; a copy, since none of
    // them leaves the list before then.
    const std::vector<QDialog*> now = showing;
    // Each rejected dialog ends with result 0, so its caller receives that prompt's cancel id.
    // With two nested prompts, the inner present() returns first and the outer loop can end only
    // after it.
    for (QDialog* dialog : now)
        dialog->reject();
}

bool PromptsAbandoned()
{
    return abandoned;
}

Service<PromptPresenter*>& prompt_presenter()
{
    static Service<PromptPresenter*> presenter;
    return presenter;
}
