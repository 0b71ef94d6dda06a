#pragma once

#include <panes/TabView.h>

class CLindralDoc;
class OC_Document;
class Tab;
class TreeTab;

// The navigation pane: a tabbed pane whose tab 0 is the Work tab with the document's work tree.
// There is one; the child frame creates it in column 1 of its outer splitter.
class NavigationView : public TabView
{
    Q_OBJECT

public:
    explicit NavigationView(QWidget* parent = nullptr);
    ~NavigationView() override;

    // The one navigation pane; null while there is none.
    static NavigationView* get_instance();

    // Binds the pane to a workplace document: looks its record up in the application core,
    // binds the Work tab's tree to the active document there and selects the first tab.
    void attach_document(CLindralDoc* document);
    // The record found by attach_document (not owned); null before or without one.
    OC_Document* get_document() const { return document; }

    // The Work tab.
    Tab* get_tree_tab() const;

private:
    TreeTab* tree_tab;               // Qt child; tab 0
    OC_Document* document = nullptr; // not owned
};
