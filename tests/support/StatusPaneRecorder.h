#pragma once

#include <model/status/StatusPanes.h>
#include <model/status/cWaitCursor.h>

#include <string>
#include <utility>
#include <vector>

// Stands in for the shell while a test lives: records the pane texts and the wait-cursor levels
// that reach it, and puts back what it replaced at the end.
class StatusPaneRecorder : public StatusPaneTarget, public WaitCursorTarget
{
public:
    void set_pane_text(int pane_id, const std::string& text) override
    {
        texts.emplace_back(pane_id, text);
    }
    void refresh_connection_pane() override { ++refreshes; }
    void wait_cursor_on() override { ++cursor_level; }
    void wait_cursor_off() override { --cursor_level; }

    std::vector<std::pair<int, std::string>> texts; // in the order they came
    int refreshes = 0;
    int cursor_level = 0;

private:
    ScopedService<StatusPaneTarget*> panes{status_pane_target(), this};
    ScopedService<WaitCursorTarget*> cursor{cWaitCursor::cursor_target(), this};
};
