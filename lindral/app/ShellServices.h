#pragma once

#include <platform/Service.h>

#include <functional>
#include <string>

// What start-up, the Help menu and the about box ask of the installed-environment check and of
// help and the user-interface language. Those install their functions here; a function left
// empty does the least: the environment is taken as it is, no language module is loaded, no
// help is shown, and every control reads as "Not Installed".
struct ShellServices
{
    std::function<void()> CheckInstalledEnvironment; // start-up, run mode
    std::function<void()> FreeEnvironmentList;       // exit
    std::function<void()> LoadLanguageModule;        // start-up
    std::function<void(unsigned)> ShowHelpTopic;     // a topic by context number
    std::function<void(int)> ShowHelpForCommand;     // F1 and What's This on a command
    std::function<void()> ShowHelpAtCursor;          // the region under the mouse cursor
    std::function<void()> ShowHelpContents;
    std::function<void()> ShowHelpIndex;
    // The version texts of the browser, navigator and help controls.
    std::function<std::string()> BrowserVersion;
    std::function<std::string()> NavigatorVersion;
    std::function<std::string()> HelpControlVersion;
};

Service<ShellServices>& shell_services();
