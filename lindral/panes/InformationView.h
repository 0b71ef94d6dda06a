#pragma once

#include <panes/TabView.h>

#include <model/bus/sSubscriber.h>

#include <QPointer>

#include <memory>

class DropEnabler;
class HistoryView;
class ProcessView;
class Tab;
class TextView;

// The information pane: a tabbed pane with the process diagram ("Process"), the web view
// ("Information", only where a browser control exists) and the history ("History"), in that
// order. A browser command ("event_explorer") brings the web view to the front, whichever
// document it came from: the web view carries the command out itself.
class InformationView : public TabView, public sSubscriber
{
    Q_OBJECT

public:
    // The pages that the child frame's tab commands bring to the front.
    enum class Page { process, information, history };

    explicit InformationView(QWidget* parent = nullptr);
    ~InformationView() override;

    // The active frame's information pane (null without one); outside the frames, the one made last.
    static InformationView* get_instance();

    ProcessView* GetProcessView() const { return process_view; }
    HistoryView* GetHistoryView() const { return history_view; }
    // The web view; null without a browser control.
    TextView* GetTextView() const { return text_view; }

    // Brings the page to the front; false (and nothing changes) when the pane has no such page.
    bool select_page(Page page);
    // The page of a kind; null when the pane has none.
    Tab* get_page(Page page) const;

    // The view's activation: the page in front takes the keyboard focus.
    void OnActivateView(bool activate);

    void process(sEvent& event) override;

private:
    ProcessView* process_view = nullptr; // Qt child, in the "Process" page
    TextView* text_view = nullptr;       // Qt child, the "Information" page; null without one
    HistoryView* history_view = nullptr; // Qt child, in the "History" page
    // Owned by the pane's items; a page may go with its window before the pane.
    QPointer<Tab> process_page;
    QPointer<Tab> text_page;
    std::unique_ptr<DropEnabler> drop_enabler;
};
