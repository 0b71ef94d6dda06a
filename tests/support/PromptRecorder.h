#pragma once

// Stands in for what shows prompts while it lives: it installs itself as the prompt presenter
// (and puts the one before back when it dies), keeps every prompt it is shown, and answers from
// `answers` in order, then with `answer`.
#include <platform/Prompt.h>
#include <platform/Service.h>

#include <deque>
#include <string>
#include <vector>

class PromptRecorder : public PromptPresenter
{
public:
    // Answers that stand for the prompt's own: its cancel id, or its first button (the cancel id
    // if it has none).
    static constexpr int cancel_id = -1;
    static constexpr int first_button = -2;

    explicit PromptRecorder(int answer = IDOK) : answer(answer) {}

    int present(const Prompt& prompt, QWidget* parent) override
    {
        shown.push_back(prompt);
        texts.push_back(prompt.text());
        icons.push_back(prompt.icon());
        parents.push_back(parent);
        int id = answer;
        if (!answers.empty()) {
            id = answers.front();
            answers.pop_front();
        }
        if (id == first_button && !prompt.buttons().empty())
            return prompt.buttons().front().id;
        return id == cancel_id || id == first_button ? prompt.cancel_id() : id;
    }

    // Forgets the prompts shown so far.
    void clear()
    {
        shown.clear();
        texts.clear();
        icons.clear();
        parents.clear();
    }

    std::deque<int> answers;         // the next answers, first first
    int answer;                      // the answer once `answers` is used up
    std::vector<Prompt> shown;       // the prompts shown, in order
    std::vector<std::string> texts;  // their texts
    std::vector<Prompt::Icon> icons; // their pictures
    std::vector<QWidget*> parents;   // the widgets they were shown over (null: none)

private:
    ScopedService<PromptPresenter*> in_use{prompt_presenter(), this};
};
