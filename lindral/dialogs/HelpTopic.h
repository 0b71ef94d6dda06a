#pragma once

#include <platform/Service.h>

#include <functional>

// How the back end's dialogs show a help topic by its context number. The help system sits in
// the shell above them: the program installs it here; without one a Help button shows nothing.
Service<std::function<void(int topic)>>& help_topic_shower();

// Shows the topic through the installed help; does nothing while none is installed.
void show_help_topic(int topic);
