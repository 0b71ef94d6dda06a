#pragma once

#include <string>

class QWidget;

// The control's OK/Cancel question with the question icon, owned by `owner` (may be null); true
// for OK. Shown through the platform's prompts, so tests answer it without a modal loop.
bool AskSitewalkerQuestion(QWidget* owner, const std::string& caption, const std::string& text);
// Makes the atoms' questions (atom_question) show this box over the window they name.
void InstallSitewalkerQuestions();
