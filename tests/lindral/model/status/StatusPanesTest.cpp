/*
 * Sets status pane texts through the free functions and reads them back from a recorder that acts
 * as the status bar while it exists.
 */
#include <model/status/StatusPanes.h>
#include <model/text/StringIds.h>

#include <support/StatusPaneRecorder.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using Texts = std::vector<std::pair<int, std::string>>;

TEST(StatusPanesTest, TextByIdComesFromTheStringTableAndRefreshesTheConnectionPane)
{
    StatusPaneRecorder shell;
    SetStatusPaneTextId(status_pane::company, 1377);
    SetStatusPaneTextId(status_pane::message, string_ids::Ready);
    EXPECT_EQ(shell.texts,
              (Texts{{status_pane::company, "Online"}, {status_pane::message, "Ready"}}));
    EXPECT_EQ(shell.refreshes, 2);
}

TEST(StatusPanesTest, CallsWithoutAStatusBarDoNothing)
{
    {
        StatusPaneRecorder gone;
    }
    // The recorder's end has cleared the shared target, so both calls below run with nobody to
    // receive them and must simply return.
    EXPECT_EQ(status_pane_target().get(), nullptr);
    SetStatusPaneText(status_pane::message, "lost");
    SetStatusPaneTextId(status_pane::message, string_ids::Ready);
}
