/*
 * Follows the count of wait cursors that are alive, through IsBusy() and the level the shell
 * recorder sees. The count works with or without a shell.
 */
#include <model/status/cWaitCursor.h>

#include <support/StatusPaneRecorder.h>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

using Texts = std::vector<std::pair<int, std::string>>;

TEST(cWaitCursorTest, NestedWaitCursorsStayBusyUntilTheLastEndsThenShowReady)
{
    StatusPaneRecorder shell;
    // An optional lets the test end the outer cursor at a chosen point, between two groups of
    // checks.
    std::optional<cWaitCursor> outer;
    outer.emplace();
    {
        cWaitCursor inner;
        EXPECT_TRUE(cWaitCursor::IsBusy());
        EXPECT_EQ(shell.cursor_level, 2);
        SetStatusPaneText(status_pane::message, "Loading...");
    }
    // The inner end leaves the progress text alone: the outer operation is still running.
    EXPECT_TRUE(cWaitCursor::IsBusy());
    EXPECT_EQ(shell.cursor_level, 1);
    EXPECT_EQ(shell.texts, (Texts{{status_pane::message, "Loading..."}}));

    outer.reset();
    EXPECT_FALSE(cWaitCursor::IsBusy());
    EXPECT_EQ(shell.cursor_level, 0);
    // "Ready" is written once, when the level falls from 1 to 0, and not when it falls from 2 to
    // 1.
    EXPECT_EQ(shell.texts,
              (Texts{{status_pane::message, "Loading..."}, {status_pane::message, "Ready"}}));
}

TEST(cWaitCursorTest, WaitCursorsWithoutAShellOnlyCount)
{
    {
        cWaitCursor outer;
        cWaitCursor inner;
        EXPECT_TRUE(cWaitCursor::IsBusy());
    }
    EXPECT_FALSE(cWaitCursor::IsBusy());
}
