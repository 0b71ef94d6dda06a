#pragma once

#include <platform/Service.h>

#include <QPoint>
#include <QRect>

#include <array>
#include <functional>
#include <string>

// Help: the HTML folder of the UI language (GetHelpFilePath) shown in the help window, by
// contents, index, topic number, command, or the screen region under the mouse cursor. The
// folder holds "contents.html", "index.html" and "map.txt", whose lines "<number><TAB><page>"
// name the page of each topic (page paths relative to the folder; "#" lines are comments).
// Every failure ends in a message; none is fatal. UI thread only.

// Where the parts of the main window are on the screen, as the help at the cursor needs them. A
// part that is not visible has an empty rectangle. The main frame installs the function.
struct HelpScreenRegions
{
    QRect main_window;
    QRect status_bar;
    bool has_active_document = false; // the panes below count only with one
    QRect work_bar;
    QRect list_pane;
    QRect navigation_pane;
    std::array<QRect, 2> navigation_tabs; // the tab buttons, first and second
    int navigation_current = 0;           // index of the current tab
    QRect information_pane;
    std::array<QRect, 3> information_tabs;
    int information_current = 0;
};
Service<std::function<HelpScreenRegions()>>& help_screen_regions();
// The mouse cursor's position on the screen; without a function QCursor::pos().
Service<std::function<QPoint()>>& help_cursor_position();
// Starts the help update program; true when it started. Without a function a detached process
// of the program itself (no shell).
Service<std::function<bool(const std::string& program)>>& help_update_starter();

// The topic of the region at `point`: the top 22 pixels of the main window 13, the status bar
// 14, the work bar 15, the list pane 16, the navigation pane's tabs 8 and 9, the information
// pane's 10 to 12; 0 for none.
int help_topic_at(const QPoint& point, const HelpScreenRegions& regions);
// The topic of a command: its row of the command-to-topic map, else the id itself.
int help_topic_for_command(int command_id);

// Whether help can be shown now, asking about an old help view once per run.
bool IsHelpUsable();
void ShowHelpContents(); // command 39101
void ShowHelpIndex();    // command 39102
// Shows the page of a topic; string 1374 when the help has none.
void ShowHelpTopic(int topic);
// The application's help for a command: its topic, else the region under the cursor.
void ShowHelpForCommand(int command_id);
// The topic of the region under the cursor, as ShowHelpTopic; nothing outside every region.
void ShowHelpAtCursor();

// For tests: forgets that the update question was asked, as a new run would.
void forget_help_update_offer();
