#pragma once

#include <QMdiSubWindow>

class CLindralDoc;

// The MDI child frame of one workplace document. For now its client is empty: the panes, their
// layout and its commands come with the child frame's own layout.
class CChildFrame : public QMdiSubWindow
{
    Q_OBJECT

public:
    // `doc` (not owned) outlives the frame: the template deletes the frame first.
    explicit CChildFrame(CLindralDoc* doc, QWidget* parent = nullptr);
    CLindralDoc* GetDocument() const { return document; }
    // Restores the pane layout from the document's settings; nothing while there are no panes.
    void RestorePaneLayout() {}
    // The first showing of the made document: a document that names its client's server is
    // connected now, as the panes' first back-end call would connect it.
    void OnInitialUpdate();
    // When the frame may close: the document is asked whether to save, then closed.
    void closeEvent(QCloseEvent* event) override;
    // Set while the template destroys the frame, so that closing asks nothing.
    void set_destroying() { destroying = true; }

private:
    CLindralDoc* document = nullptr; // not owned
    bool destroying = false;
    bool updated = false; // OnInitialUpdate ran
};
