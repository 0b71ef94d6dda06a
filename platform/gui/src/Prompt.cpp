#include <platform/Prompt.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

#include <cassert>
#include <utility>

namespace {

class QtPromptPresenter final : public PromptPresenter
{
public:
    int present(const Prompt& prompt, QWidget* parent) override
    {
        QDialog dialog(parent);
        dialog.setWindowTitle(QString::fromStdString(prompt.caption()));
        auto* layout = new QVBoxLayout(&dialog);
        auto* text = new QLabel(QString::fromStdString(prompt.text()), &dialog);
        text->setWordWrap(true);
        layout->addWidget(text);
        auto* box = new QDialogButtonBox(&dialog);
        for (const Prompt::Button& button : prompt.buttons()) {
            QPushButton* push =
                box->addButton(QString::fromStdString(button.text), QDialogButtonBox::ActionRole);
            push->setProperty("promptId", button.id);
            const int id = button.id;
            QObject::connect(push, &QPushButton::clicked, &dialog,
                             [&dialog, id] { dialog.done(id); });
        }
        layout->addWidget(box);
        // Escape and the close box reject the dialog, whose result is then QDialog::Rejected (0);
        // that answer is the cancel id whatever ids the buttons carry.
        const int answer = dialog.exec();
        return answer == QDialog::Rejected ? prompt.cancel_id() : answer;
    }
};

PromptPresenter& current_presenter()
{
    static QtPromptPresenter qt_presenter;
    PromptPresenter* installed = prompt_presenter().get();
    return installed ? *installed : qt_presenter;
}

} // namespace

Prompt::Prompt(std::string caption, std::string text)
    : title(std::move(caption)), message(std::move(text))
{
}

void Prompt::AddButton(int id, std::string text)
{
    assert(id > 0 && "0 is the rejected dialog's result");
    button_list.push_back(Button{id, std::move(text)});
}

int Prompt::DoModal(QWidget* parent) const
{
    return current_presenter().present(*this, parent);
}

Service<PromptPresenter*>& prompt_presenter()
{
    static Service<PromptPresenter*> presenter;
    return presenter;
}
