// Help by topic, command and screen region, shown in the real help window (offscreen), with the
// program's own English pages.
#include "HelpTestKit.h"

#include <shell/help/HelpWindow.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using help_test::HelpFixture;

namespace {

// The fixture puts the English pages in the language folder and replaces the updater with a
// recorder. Tests then call the help functions and judge them by two results: the page in the real
// window, read by shown_page, and the messages gathered in prompts.
class HelpSystemTest : public HelpFixture
{
protected:
    void SetUp() override
    {
        // The base must run first: it sets lang_folder and empties it, and the pages are then
        // copied into that folder.
        HelpFixture::SetUp();
        put_english_help();
        // The callback reads start_succeeds when the updater is started, so a test can change the
        // outcome between two calls. The program is recorded before the result is returned, so
        // failed starts are listed too.
        help_update_starter().install([this](const std::string& program) {
            started.push_back(program);
            return start_succeeds;
        });
    }

    void TearDown() override
    {
        // These callbacks may refer to this fixture or to a local variable of the test body, which
        // is already gone here, so they are taken out before the base takes down the rest.
        help_cursor_position().install({});
        help_screen_regions().install({});
        help_update_starter().install({});
        // A window left over would carry its state into the next test of the same process.
        // Deleting null does nothing, so a test that opened no window needs no check.
        delete HelpWindow::existing();
        HelpFixture::TearDown();
    }

    // The page the help window shows, by file name; "" when none was shown.
    static std::string shown_page()
    {
        // A hidden window counts as showing nothing, even though the object still exists.
        HelpWindow* window = HelpWindow::existing();
        if (!window || !window->isVisible())
            return {};
        return std::filesystem::path(window->current_page()).filename().string();
    }

    // The status bar covers rows 680 to 699, the last 20 of the main window's rows 100 to 699. The
    // other regions and the active document stay at their defaults.
    static HelpScreenRegions main_window_regions()
    {
        HelpScreenRegions regions;
        regions.main_window = QRect(100, 100, 800, 600);
        regions.status_bar = QRect(100, 680, 800, 20);
        return regions;
    }

    // Tests call this before a request that should show nothing, since a page left visible by an
    // earlier request would make shown_page return its name.
    void hide_help() const
    {
        if (HelpWindow* window = HelpWindow::existing())
            window->hide();
    }

    std::vector<std::string> started;
    bool start_succeeds = true;
};

const std::string no_help = "No Help available for this topic.";

} // namespace

TEST(HelpTopicTest, CommandsMapToTheirTopicsOrThemselves)
{
    // Several commands can share a topic, as 39115, 39117 and 39119 all give 3. A command without
    // an entry is its own topic: 39059 stays 39059 although its neighbour 39058 gives 110.
    const struct
    {
        int command;
        int topic;
    } cases[] = {
        {57600, 1},   {57665, 1},   {57634, 2},     {39115, 3},   {39117, 3},
        {39119, 3},   {39036, 3},   {39194, 4},     {39167, 5},   {61215, 6},
        {39101, 7},   {1000, 7},    {39030, 17},    {1247, 22},   {39099, 23},
        {39053, 110}, {39058, 110}, {39059, 39059}, {4242, 4242},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(help_topic_for_command(c.command), c.topic);
    }
}

TEST(HelpTopicTest, RegionsUnderThePointHaveTheirTopics)
{
    // The tabs lie inside their panes, so a tab under the point has to win over the current one:
    // (120, 40) gives 8 though the second navigation tab is current. Elsewhere in a pane the
    // current index decides: 8 + 1 = 9 for navigation, 10 + 2 = 12 for information.
    HelpScreenRegions regions;
    regions.main_window = QRect(0, 0, 1000, 800);
    regions.status_bar = QRect(0, 780, 1000, 20);
    regions.work_bar = QRect(0, 30, 100, 700);
    regions.navigation_pane = QRect(100, 30, 300, 700);
    regions.navigation_tabs = {QRect(100, 30, 60, 20), QRect(160, 30, 60, 20)};
    regions.navigation_current = 1;
    regions.information_pane = QRect(400, 30, 300, 700);
    regions.information_tabs = {QRect(400, 30, 60, 20), QRect(460, 30, 60, 20),
                                QRect(520, 30, 60, 20)};
    regions.information_current = 2;
    regions.list_pane = QRect(700, 30, 300, 700);

    const struct
    {
        const char* name;
        QPoint point;
        bool document;
        int topic;
    } cases[] = {
        {"top strip", {500, 10}, true, 13},
        {"last row of the strip", {500, 22}, true, 13},
        {"status bar", {500, 790}, false, 14},
        {"work bar", {50, 300}, true, 15},
        {"work bar, no document", {50, 300}, false, 0},
        {"list pane", {800, 300}, true, 16},
        {"first navigation tab", {120, 40}, true, 8},
        {"second navigation tab", {170, 40}, true, 9},
        {"navigation pane by its current tab", {200, 300}, true, 9},
        {"first information tab", {410, 40}, true, 10},
        {"third information tab", {530, 40}, true, 12},
        {"information pane by its current tab", {500, 300}, true, 12},
        {"outside every window", {1500, 300}, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The status bar has its topic even without a document, while the work bar then gives 0,
        // so the flag is set anew for each case.
        regions.has_active_document = c.document;
        EXPECT_EQ(help_topic_at(c.point, regions), c.topic);
    }
}

TEST_F(HelpSystemTest, TopicsShowTheirPagesAndUnmappedOnesSaySo)
{
    ShowHelpTopic(25);
    EXPECT_EQ(shown_page(), "signon.html");
    EXPECT_TRUE(prompts.texts.empty());

    hide_help();
    ShowHelpTopic(99);
    EXPECT_EQ(shown_page(), "");
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_EQ(prompts.texts[0], no_help);

    // A topic whose page has gone shows nothing either.
    std::filesystem::remove(lang_folder + "/hlpLX20/signon.html");
    ShowHelpTopic(25);
    // The window is still hidden from before topic 99, so an empty name means that this request
    // did not open it.
    EXPECT_EQ(shown_page(), "");
    EXPECT_EQ(prompts.texts.size(), 2u);
}

// The map is a file of the language's help folder: its page names are taken only where they name
// a file inside the folder, whole.
TEST_F(HelpSystemTest, MapLinesNamingNoWholePageInsideTheFolderShowNothing)
{
    // The file outside.html is real, and sub must exist for sub/.. to resolve on disk. Topic 1 is
    // thus refused for where its name leads, not because the file is missing.
    std::filesystem::create_directories(lang_folder + "/hlpLX20/sub");
    std::ofstream(lang_folder + "/outside.html") << "<p>not help</p>";
    // The line for topic 14 holds a zero byte, so its length of 25 is given: built from the
    // pointer alone, the string would end after the 8 characters before that byte. Topic 25 has an
    // empty name.
    const std::string map = "1\t../outside.html\n"
                            "7\t/etc/hostname\n"
                            "13\tsub/../window.html\n" +
                            std::string("14\tsub/.\0/statusbar.html\n", 25) +
                            "25\t\n";
    // The stream is a temporary that closes at the end of the statement, so the new map is
    // complete on disk before the first topic is asked for.
    std::ofstream(lang_folder + "/hlpLX20/map.txt", std::ios::binary | std::ios::trunc) << map;
    for (const int topic : {1, 7, 13, 14, 25}) {
        SCOPED_TRACE(topic);
        hide_help();
        prompts.texts.clear();
        ShowHelpTopic(topic);
        EXPECT_EQ(shown_page(), "");
        ASSERT_EQ(prompts.texts.size(), 1u);
        EXPECT_EQ(prompts.texts[0], no_help);
    }
}

TEST_F(HelpSystemTest, ContentsAndIndexShowTheirPages)
{
    ShowHelpContents();
    EXPECT_EQ(shown_page(), "contents.html");
    ShowHelpIndex();
    EXPECT_EQ(shown_page(), "index.html");
    EXPECT_TRUE(prompts.texts.empty());
}

TEST_F(HelpSystemTest, CommandWithoutAPageFallsBackToTheRegionUnderTheCursor)
{
    help_screen_regions().install([] { return main_window_regions(); });
    QPoint cursor(500, 690); // on the status bar
    // The cursor is captured by reference, so assigning to it below moves the pointer for the next
    // call without a new install.
    help_cursor_position().install([&cursor] { return cursor; });

    // Topic 7 has a page, so the command wins although the cursor is on the status bar.
    ShowHelpForCommand(39101); // Help Topics: topic 7
    EXPECT_EQ(shown_page(), "help.html");

    hide_help();
    ShowHelpForCommand(4242); // no entry: topic 4242, which has no page
    // Row 690 lies within the status bar's rows 680 to 699, so the region's topic 14 supplies the
    // page.
    EXPECT_EQ(shown_page(), "statusbar.html");

    hide_help();
    cursor = QPoint(2000, 2000); // outside every region: nothing at all
    ShowHelpForCommand(4242);
    EXPECT_EQ(shown_page(), "");
    // Here the request stays silent, unlike ShowHelpTopic with an unmapped number, which shows a
    // message.
    EXPECT_TRUE(prompts.texts.empty());

    cursor = QPoint(500, 400); // inside the main window, no document: nothing
    ShowHelpForCommand(4242);
    EXPECT_EQ(shown_page(), "");
    EXPECT_TRUE(prompts.texts.empty());
}

TEST_F(HelpSystemTest, OldHelpViewAsksOnceAndNoKeepsHelpWorking)
{
    // Only the browser is marked usable; help_usable keeps its default, and that combination
    // brings up the question.
    InstalledControls old;
    old.browser_usable = true;
    installed_controls().install(old);
    prompts.answer = IDNO;

    ShowHelpTopic(25);
    ASSERT_EQ(prompts.texts.size(), 1u);
    // With position 0, rfind can match at the start alone, so a result of 0 means that the text
    // begins with these words.
    EXPECT_EQ(prompts.texts[0].rfind("You have an old version of HTML Help.", 0), 0u);
    EXPECT_EQ(shown_page(), "signon.html");
    hide_help();
    ShowHelpTopic(1);
    ShowHelpContents();
    // The count is still 1 after two more requests, so the answer No holds for topics and contents
    // alike.
    EXPECT_EQ(prompts.texts.size(), 1u);
    EXPECT_EQ(shown_page(), "contents.html");
    EXPECT_TRUE(started.empty());
}

TEST_F(HelpSystemTest, UpdateChosenStartsTheUpdaterAndShowsNothing)
{
    InstalledControls old;
    old.browser_usable = true;
    installed_controls().install(old);
    const std::string updater = top + "/install/help/hhupd.exe";
    // A successful start leaves one message, the question; a failed one adds an error, which makes
    // two.
    const struct
    {
        bool starts;
        std::size_t prompts;
    } cases[] = {{true, 1}, {false, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.starts);
        // The question comes once per run, so without this the second round would show the page at
        // once instead of asking.
        forget_help_update_offer();
        prompts.texts.clear();
        started.clear();
        prompts.answer = IDYES;
        start_succeeds = c.starts;
        ShowHelpTopic(25);
        EXPECT_EQ(shown_page(), "");
        EXPECT_EQ(started, std::vector<std::string>{updater});
        ASSERT_EQ(prompts.texts.size(), c.prompts);
        if (!c.starts) {
            EXPECT_EQ(prompts.texts[1].rfind("Error running " + updater + ". Check", 0), 0u);
        }
        // Asked once per run: the next help goes on with the old view.
        ShowHelpTopic(25);
        EXPECT_EQ(shown_page(), "signon.html");
        EXPECT_EQ(prompts.texts.size(), c.prompts);
        hide_help();
    }
}

TEST_F(HelpSystemTest, WithoutBrowserOrHelpFolderNothingIsShown)
{
    InstalledControls none;
    installed_controls().install(none);
    ShowHelpTopic(25);
    EXPECT_EQ(shown_page(), "");
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_EQ(prompts.texts[0].rfind("You do not have Internet Explorer", 0), 0u);

    InstalledControls usable;
    usable.browser_usable = true;
    usable.help_usable = true;
    installed_controls().install(usable);
    // The controls are usable now, so the request gets as far as the folder, and the message names
    // its full path.
    std::filesystem::remove_all(lang_folder + "/hlpLX20");
    prompts.texts.clear();
    ShowHelpTopic(25);
    EXPECT_EQ(shown_page(), "");
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_EQ(prompts.texts[0], "Error, could not open " + lang_folder +
                                    "/hlpLX20. It does not exist on your local machine.");
}
