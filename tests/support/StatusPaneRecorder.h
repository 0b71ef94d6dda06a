#pragma once

#include <model/status/StatusPanes.h>
#include <model/status/cWaitCursor.h>

#include <string>
#include <utility>
#include <vector>

// Stands in for the shell while a test lives: records the pane texts and the wait-cursor levels
// that reach it, and unregisters both at the end.
class StatusPaneRecorder : public StatusPaneTarget, public WaitCursorTarget
{
public:
    StatusPaneRecorder()
    {
        status_pane_target().install(this);
        cWaitCursor::cursor_target().install(this);
    }
    ~StatusPaneRecorder() override
    {
        status_pane_target().install(nullptr);
        cWaitCursor::cursor_target().install(nullptr);
    }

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
};
