/*
 * Finds the help page for a topic, a command or the place under the cursor and shows it in the
 * help window. The Show functions first pass through IsHelpUsable, which may itself put questions
 * or messages to the user. A command is turned into a topic by a fixed table, and a topic into a
 * page by map.txt in the help folder. The screen layout, the cursor position and the starting of
 * the update come from replaceable functions, the last two with a Qt fallback when none is
 * installed.
 */
#include <shell/help/HelpSystem.h>

#include <shell/help/HelpWindow.h>
#include <shell/help/UiLanguage.h>

#include <shell/CommandIds.h>

#include <backend/EnvironmentCheck.h>
#include <model/places/lxPlace.h>
#include <model/text/StringIds.h>
#include <model/text/TextArgument.h>
#include <model/text/cResString.h>

#include <platform/AsciiText.h>
#include <platform/Folders.h>
#include <platform/Prompt.h>

#include <QCursor>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <fstream>
#include <map>

namespace {

// Shared by the whole process: the update is offered once, whatever the answer, until
// forget_help_update_offer clears this.
bool update_offered = false;

// Returns the id of the chosen button, which matters only for the yes/no form; callers that just
// show a message ignore it.
int ask(const std::string& text, Prompt::Icon icon, bool yes_no)
{
    const std::string caption = cResString(string_ids::ProgramTitle).get_text();
    return (yes_no ? Prompt::YesNo(caption, text, icon) : Prompt::Message(caption, text, icon))
        .DoModal();
}

// Each help topic with the commands it covers.
struct TopicRow
{
    int topic;
    // The list only refers to its elements. The braces in topic_rows keep them alive as long as
    // the table; a row copied from a temporary would be left dangling.
    std::initializer_list<int> commands;
};
// The topic numbers have to agree with the first column of map.txt, where topic_page looks them
// up.
const TopicRow topic_rows[] = {
    {1,
     {command_id::FileNew, command_id::FileOpen, command_id::FileClose,
      command_id::FileSave, command_id::FileSaveAs, command_id::FilePrint,
      command_id::FilePrintPreview, command_id::DocumentProperties,
      command_id::FileMruFile1, command_id::FileMruFile2, command_id::FileMruFile3,
      command_id::FileMruFile4, command_id::AppExit}},
    {2, {command_id::EditCopy}},
    {3,
     {command_id::ViewShortcutBar,
      command_id::HideNavigationPane,
      command_id::HideWorkPane,
      command_id::HidePropertiesPane,
      command_id::TabWork,
      command_id::TabPullAndLink,
      command_id::TabProcess,
      command_id::TabInformation,
      command_id::TabHistory,
      command_id::RefreshAll,
      command_id::RefreshErp,
      command_id::RefreshProcessBrowser,
      command_id::RefreshOther,
      command_id::ViewStandardBar,
      command_id::ViewWorklistBar,
      command_id::ViewStatusBar,
      command_id::ViewRunProgramBar,
      command_id::FilterHelp,
      command_id::FilterUrl,
      command_id::FilterSupportApp,
      command_id::FilterApplication,
      command_id::FilterManual,
      command_id::FilterFileBased,
      command_id::FilterRepeating,
      command_id::OnlyMainProcesses,
      command_id::ExpandAll,
      command_id::CollapseAll,
      command_id::ItemRoles,
      command_id::ItemProperties,
      command_id::ProcessHelp,
      command_id::ProcessUrl,
      command_id::ProcessSupportApp,
      command_id::ZoomIn,
      command_id::ZoomOut,
      command_id::ActualSize,
      command_id::FitInWindow,
      command_id::ShowParentProcess,
      command_id::ShowProcessHeader,
      command_id::ShowExternalCodes,
      command_id::ProcessRoles,
      command_id::ProcessProperties,
      command_id::CustomizePropertiesPane}},
    {4, {command_id::GoBack, command_id::GoForward, command_id::OpenTreeItem}},
    {5,
     {command_id::FindFromHere, command_id::ChangeCompany, command_id::ToolsRunProgram,
      command_id::ToolsOptions}},
    {6,
     {command_id::WindowArrange, command_id::WindowNext, command_id::WindowPrevious,
      command_id::WindowOther}},
    {7,
     {command_id::HelpContents, command_id::HelpIndex, command_id::ContextHelp,
      command_id::About}},
    {17,
     {command_id::WebBack, command_id::WebForward, command_id::WebSearch,
      command_id::WebHome, command_id::WebStop, command_id::WebRefresh,
      command_id::AddressBox}},
    {22, {command_id::SessionLabel, command_id::RunProgramBox, command_id::RunSession}},
    {23, {command_id::HelpOther}},
    {110,
     {command_id::WorklistButton, command_id::WorklistBar43, command_id::WorklistBar44,
      command_id::WorklistBar46, command_id::WorklistBar47, command_id::WorklistBar48,
      command_id::WorklistBar62, command_id::WorklistBar53, command_id::WorklistBar54,
      command_id::WorklistBar55, command_id::WorklistBar56, command_id::WorklistBar57,
      command_id::WorklistBar58}},
};

// The command-to-topic map; commands not in it are their own topics.
const std::map<int, int>& command_topics()
{
    static const std::map<int, int> topics = [] {
        std::map<int, int> map;
        // emplace keeps an existing entry, so a command listed in two rows would get the topic of
        // the first.
        for (const auto& row : topic_rows)
            for (int command : row.commands)
                map.emplace(command, row.topic);
        return map;
    }();
    return topics;
}

// The page of a topic in the help folder; empty when the map has none or the page is missing.
std::string topic_page(const std::string& folder, int topic)
{
    // The map is read anew for each lookup, so a changed file takes effect at once. If it cannot
    // be opened, no line is read and the result is empty.
    std::ifstream map(folder + "/map.txt", std::ios::binary);
    std::string line;
    while (std::getline(map, line)) {
        // Binary mode leaves the carriage return of a CR LF line end in place; without this a
        // blank line would not count as empty.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t tab = line.find('\t');
        // For topic 22 the line "22", tab, "run.html" yields run.html. The number is compared as
        // text, so "07" does not match topic 7, and a line without a tab is passed over.
        if (tab == std::string::npos || trim_blanks(line.substr(0, tab)) != std::to_string(topic))
            continue;
        const std::string page(trim_blanks(line.substr(tab + 1)));
        // Pages stay inside the help folder, and the file looked at is the file shown: a name
        // with a NUL in it would be looked at only up to the NUL.
        if (page.empty() || page.front() == '/' || page.find("..") != std::string::npos ||
            page.find('\0') != std::string::npos)
            return {};
        const std::string path = folder + "/" + page;
        // The first line for the topic decides; later lines for it are not tried even when its
        // page is missing.
        return Folders::exists(path) ? path : std::string();
    }
    return {};
}

// Shows a topic when the help has a page for it; false when it shows nothing.
bool show_topic_page(int topic)
{
    const std::string page = topic_page(GetHelpFilePath(), topic);
    if (page.empty())
        return false;
    HelpWindow::instance().show_page(page);
    return true;
}

// A missing page is passed over silently here, unlike in ShowHelpTopic. A missing folder has
// already been reported by IsHelpUsable.
void show_folder_page(const char* name)
{
    if (!IsHelpUsable())
        return;
    const std::string page = GetHelpFilePath() + "/" + name;
    if (Folders::exists(page))
        HelpWindow::instance().show_page(page);
}

// Windows rectangles hold their right and bottom edges.
bool inside(const QPoint& point, const QRect& rect)
{
    // With left 10 and width 100, x from 10 to 110 is inside, one more than QRect's own right() of
    // 109. The isEmpty test is needed because an unset rectangle would otherwise contain the point
    // 0,0.
    return !rect.isEmpty() && rect.left() <= point.x() && point.x() <= rect.left() + rect.width() &&
           rect.top() <= point.y() && point.y() <= rect.top() + rect.height();
}

// Topics run on from first_topic in tab order. With first_topic 8 and two tabs, a point on the
// second tab gives 9; a point elsewhere in the pane gives the current tab's topic, or 8 when
// current is out of range.
int tab_topic(const QPoint& point, const QRect* tabs, int count, int current, int first_topic)
{
    for (int i = 0; i < count; ++i) {
        if (inside(point, tabs[i]))
            return first_topic + i;
    }
    return first_topic + (current >= 0 && current < count ? current : 0);
}

} // namespace

// While no function is installed, ShowHelpAtCursor does nothing.
Service<std::function<HelpScreenRegions()>>& help_screen_regions()
{
    static Service<std::function<HelpScreenRegions()>> regions;
    return regions;
}

// While no function is installed, the real cursor position is used.
Service<std::function<QPoint()>>& help_cursor_position()
{
    static Service<std::function<QPoint()>> position;
    return position;
}

// An installed function gets the program's path and returns whether it started; without one
// QProcess starts it detached.
Service<std::function<bool(const std::string&)>>& help_update_starter()
{
    static Service<std::function<bool(const std::string&)>> starter;
    return starter;
}

// The point and the rectangles have to be in the same coordinates, which for QCursor::pos are
// those of the screen. The first match wins where areas overlap, and 0 means no topic. The panes
// count only with an active document.
int help_topic_at(const QPoint& point, const HelpScreenRegions& regions)
{
    QRect top_strip = regions.main_window;
    // At most the top 22 pixels count as the strip: for a window at y 100 that is y 100 to 122, as
    // inside includes the bottom edge. A lower window keeps its own height.
    top_strip.setHeight(std::min(top_strip.height(), 22));
    if (inside(point, top_strip))
        return 13;
    if (inside(point, regions.status_bar))
        return 14;
    if (!regions.has_active_document)
        return 0;
    if (inside(point, regions.work_bar))
        return 15;
    if (inside(point, regions.list_pane))
        return 16;
    if (inside(point, regions.navigation_pane))
        return tab_topic(point, regions.navigation_tabs.data(), 2, regions.navigation_current, 8);
    if (inside(point, regions.information_pane))
        return tab_topic(point, regions.information_tabs.data(), 3, regions.information_current,
                         10);
    return 0;
}

// A command outside the table is looked up under its own id, so map.txt can give it a page
// directly.
int help_topic_for_command(int command_id)
{
    const auto found = command_topics().find(command_id);
    return found == command_topics().end() ? command_id : found->second;
}

// More than a query: it can report an old browser, offer the update, start it and report a missing
// folder. Call it only when the user has asked for help. When the offer is declined or was made
// earlier, help goes on to the folder check despite the outdated control.
bool IsHelpUsable()
{
    bool usable = true;
    const InstalledControls& controls = installed_controls().get();
    if (!controls.help_usable) {
        if (!controls.browser_usable) {
            ReportBrowserTooOld();
            return false;
        }
        if (!update_offered) {
            // Set before the question, so that another request for help while the box is open does
            // not ask again.
            update_offered = true;
            if (ask(cResString(string_ids::OldHtmlHelp).get_text(), Prompt::Icon::question, true) ==
                IDYES) {
                lxPlace place("hhupd.exe", "help");
                const std::string program = place.get_path();
                const std::function<bool(const std::string&)>& starter =
                    help_update_starter().get();
                // An empty path counts as a failed start, and the starter is not called with it.
                const bool started =
                    !program.empty() &&
                    (starter ? starter(program)
                             : QProcess::startDetached(QString::fromStdString(program), {}));
                if (!started)
                    ask(insert_text_argument(cResString(string_ids::CannotRun).get_text(), program),
                        Prompt::Icon::warning, false);
                // Started, help waits for the update to finish.
                usable = false;
            }
        }
    }
    if (!usable)
        return false;
    // Checked on every call, so a folder that disappears or comes back while the program runs is
    // noticed.
    const std::string folder = GetHelpFilePath();
    if (!Folders::is_folder(folder)) {
        ask(insert_text_argument(cResString(string_ids::CannotOpenMissing).get_text(), folder),
            Prompt::Icon::warning, false);
        return false;
    }
    return true;
}

void ShowHelpContents()
{
    show_folder_page("contents.html");
}

void ShowHelpIndex()
{
    show_folder_page("index.html");
}

void ShowHelpTopic(int topic)
{
    if (!IsHelpUsable())
        return;
    if (!show_topic_page(topic))
        ask(cResString(string_ids::NoHelpForTopic).get_text(), Prompt::Icon::information, false);
}

// When the command has no page, help falls back to whatever lies under the cursor. This cannot
// loop, since ShowHelpTopic ends with a message and never comes back here.
void ShowHelpForCommand(int command_id)
{
    if (!IsHelpUsable())
        return;
    if (!show_topic_page(help_topic_for_command(command_id)))
        ShowHelpAtCursor();
}

void ShowHelpAtCursor()
{
    const std::function<HelpScreenRegions()>& regions = help_screen_regions().get();
    if (!regions)
        return;
    const std::function<QPoint()>& cursor = help_cursor_position().get();
    // Layout and cursor are read at the moment of the call, so a moved window or a switched tab is
    // taken into account.
    const int topic = help_topic_at(cursor ? cursor() : QCursor::pos(), regions());
    if (topic != 0)
        ShowHelpTopic(topic);
}

// Only the memory of the offer is cleared; the next IsHelpUsable asks again if the help control is
// still unusable and the browser is not.
void forget_help_update_offer()
{
    update_offered = false;
}
