#pragma once

#include <QObject>

class CChildFrame;
class CLindralDoc;
class InformationView;
class LindralListView;
class NavigationView;
class QWidget;

// The view of one workplace document: it draws nothing and binds its own child frame's panes to
// the document when the document is made or opened, then hands them out. The panes belong to the
// frame; the view neither makes nor deletes them.
class CLindralView : public QObject
{
    Q_OBJECT

public:
    // `frame` (the Qt parent) and `doc` (not owned) outlive the view.
    CLindralView(CChildFrame* frame, CLindralDoc* doc);

    // Attaches the navigation pane to the document, fills the list pane from its settings and
    // the tree's current node, gives the process view the document's process document (the
    // document is the active one then, so the diagram events of this document reach that view)
    // and makes this the record's view.
    void BindPanes();

    // The frame became active (or stopped being active): the pane that holds the frame's focus
    // hears of it, as the information pane does when it is that pane.
    void OnActivateView(bool activate);

    // The bound panes; null until BindPanes.
    QWidget* GetWorkBarView() const { return work_bar; }
    NavigationView* GetNavigationView() const { return navigation; }
    InformationView* GetInformationView() const { return information; }
    LindralListView* GetListView() const { return list; }

private:
    CChildFrame* frame;          // not owned; the Qt parent
    CLindralDoc* document;       // not owned
    QWidget* work_bar = nullptr; // not owned: the frame's panes
    NavigationView* navigation = nullptr;
    InformationView* information = nullptr;
    LindralListView* list = nullptr;
};
