#pragma once

#include <platform/Service.h>

#include <functional>
#include <string>

// Problems the user must know of, told from any layer of the model and the back end: each is
// logged and shown where the shell shows such notices (a message box), or in the status bar's
// message pane while no notice target is installed.
using NoticeTarget = std::function<void(const std::string& text)>;
Service<NoticeTarget>& notice_target();

// Logs the text and shows it.
void notify_user(const std::string& text);
// Shows the text without logging it: for what is no fault of the run, such as a missing component.
void show_notice(const std::string& text);
