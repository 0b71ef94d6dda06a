#pragma once

class CLindralDoc;

// What the application core needs of the main frame and of the documents' child frames. The
// shell registers its main frame while the frame exists (ObjectCore::frame_link); without one
// the core runs frameless, as in tests and early at start-up: no child is active and there is
// nothing to apply or store. UI thread only.
class FrameLink
{
public:
    virtual ~FrameLink() = default;

    // The document of the active MDI child frame; null when no child is active.
    virtual CLindralDoc* get_active_child_document() = 0;
    // Applies the toolbar settings of the active child frame's document to the main frame's bars;
    // nothing when no child is active.
    virtual void apply_toolbar_settings() = 0;
    // Has the document's child frame store pane visibility and tab positions into its gct
    // settings.
    virtual void save_pane_layout(CLindralDoc* doc) = 0;
    // Has the document's child frame store its current pane sizes into its gct settings.
    virtual void save_pane_sizes(CLindralDoc* doc) = 0;
};
