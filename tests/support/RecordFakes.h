#pragma once
// Fakes for tests that make one document record of the application core and drive it: a
// workplace document the core only knows by its address, and a main frame whose active child is
// that document and which asks nothing of its panes.

#include <document/FrameLink.h>

namespace record_test {

inline CLindralDoc* some_document()
{
    static char document;
    return reinterpret_cast<CLindralDoc*>(&document);
}

class QuietFrame : public FrameLink
{
public:
    CLindralDoc* get_active_child_document() override { return some_document(); }
    void apply_toolbar_settings() override {}
    void save_pane_layout(CLindralDoc*) override {}
    void save_pane_sizes(CLindralDoc*) override {}
};

} // namespace record_test
