#pragma once

#include <platform/Service.h>

#include <string>
#include <vector>

class QWidget;

// The results of a modal dialog, numbered as the Windows dialog ids so that stored and compared
// values keep their meaning.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// A modal question as the program builds one on the spot: a caption, a text ("\n" breaks lines)
// and push buttons in order, each with the result id it answers. Escape and the close box answer
// the cancel id. DoModal shows it and answers the id; the caller acts on it. What shows prompts
// can be replaced (PromptPresenter), so tests answer without a modal loop.
class Prompt
{
public:
    struct Button
    {
        int id = 0;
        std::string text;
    };
    // The picture beside the text.
    enum class Icon { none, information, question, warning, error };

    Prompt(std::string caption, std::string text);
    // The prompts the program asks most, with the picture `kind`: a message that only OK ends
    // (Escape and the close box answer IDOK too); a question that Yes or No answers (they answer
    // IDNO); and one that Yes, No or Cancel answers (they answer IDCANCEL).
    static Prompt Message(std::string caption, std::string text, Icon kind = Icon::none);
    static Prompt YesNo(std::string caption, std::string text, Icon kind = Icon::question);
    static Prompt YesNoCancel(std::string caption, std::string text, Icon kind = Icon::question);

    // `id` is a positive dialog id (IDOK, IDRETRY, ...).
    void AddButton(int id, std::string text);
    // The answer of Escape and of the close box; IDCANCEL unless set.
    void SetCancelId(int id) { cancel = id; }
    void SetIcon(Icon kind) { picture = kind; }
    // The button that Return presses; 0 (unless set): the first one.
    void SetDefaultId(int id) { default_button = id; }
    // A prompt that nothing of the program may cover or bypass: modal for the whole program and
    // kept above its other windows.
    void SetKeepOnTop(bool on) { on_top = on; }

    const std::string& caption() const { return title; }
    const std::string& text() const { return message; }
    const std::vector<Button>& buttons() const { return button_list; }
    int cancel_id() const { return cancel; }
    Icon icon() const { return picture; }
    int default_id() const { return default_button; }
    bool keep_on_top() const { return on_top; }

    // Shows the prompt over `parent` (not owned; null: no parent) and waits for the answer: the
    // id of the button pressed, or the cancel id.
    int DoModal(QWidget* parent = nullptr) const;

private:
    std::string title;
    std::string message;
    std::vector<Button> button_list;
    int cancel = IDCANCEL;
    Icon picture = Icon::none;
    int default_button = 0;
    bool on_top = false;
};

// What shows prompts. The default one shows a Qt dialog; a test installs its own.
class PromptPresenter
{
public:
    virtual ~PromptPresenter() = default;
    // Shows `prompt` over `parent` (may be null); answers a button id of the prompt or its
    // cancel id.
    virtual int present(const Prompt& prompt, QWidget* parent) = 0;
};

// The presenter in use (not owned; it must outlive its use); null: the Qt dialog.
Service<PromptPresenter*>& prompt_presenter();

// While the program's end is asked for (the user's session ends) nobody is left to answer: every
// prompt showing then answers its cancel id, and every prompt asked meanwhile answers it at once
// without showing, so that the calls waiting on them unwind. Off again with false.
void AbandonPrompts(bool abandon);
bool PromptsAbandoned();
