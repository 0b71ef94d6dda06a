#pragma once

#include <panes/TabView.h>

#include <model/core/lxSubscriber.h>

#include <memory>

class CLindralDoc;
class DropEnabler;
class OC_Document;
class Tab;
class TreeTab;
class ZenlarkTab;

// The navigation pane: a tabbed pane whose tab 0 is the Work tab with the document's work tree.
// There is one; the child frame creates it in column 1 of its outer splitter. It hears the
// events of the document active when it was made: a drag brings the tab to the front that takes
// the dragged data, and a start-mode change goes to the portal tab.
class NavigationView : public TabView, public lxSubscriber
{
    Q_OBJECT

public:
    explicit NavigationView(QWidget* parent = nullptr);
    ~NavigationView() override;

    // The active frame's navigation pane (null without one); outside the frames, the one made last.
    static NavigationView* get_instance();

    // Binds the pane to a workplace document: looks its record up in the application core,
    // binds the Work tab's tree to the active document there and selects the first tab.
    void attach_document(CLindralDoc* document);
    // The record found by attach_document (not owned); null before or without one.
    OC_Document* get_document() const { return document; }

    // The Work tab.
    Tab* get_tree_tab() const;

    // Makes and connects the portal tab when the machine has the browser and navigator controls
    // and the pane's document enables the portal: 1 when done or nothing to do, 0 when making
    // the tab failed (the pane keeps the Work tab alone).
    virtual int add_portal_tab();
    // The record whose settings the portal tab follows (not owned): the pane's own document's,
    // which is not yet the active one while a new document beside another gets its tab; the
    // active one before the pane is bound. Null without either.
    OC_Document* get_portal_record() const;
    // Takes the portal tab out and deletes it; nothing without one.
    virtual void remove_portal_tab();
    // Configures and connects the portal tab's control; nothing without a tab.
    void connect_portal();
    // The portal tab; null while there is none.
    ZenlarkTab* get_portal_tab() const { return portal_tab; }

    // Whether the start-up check found the navigator control registered in a usable version.
    static bool is_sitewalker_available();
    static void set_sitewalker_available(bool available);
    // Whether the web browser control can be used on this machine.
    static bool is_browser_control_installed();
    static void set_browser_control_installed(bool installed);

protected:
    void process(sEvent& event) override;
    // The pane made active (the focus given to the pane itself, as the child frame's pane cycle
    // does) hands the keyboard focus on to the work tree's control.
    void focusInEvent(QFocusEvent* event) override;

private:
    std::unique_ptr<DropEnabler> drop_enabler;
    TreeTab* tree_tab;               // Qt child; tab 0
    ZenlarkTab* portal_tab = nullptr; // owned through its item while it lives
    OC_Document* document = nullptr; // not owned
};
