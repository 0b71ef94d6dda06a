#pragma once

#include <panes/TabView.h>

class HistoryView;
class ProcessView;
class TextView;

// The information pane: a tabbed pane with tab 0 Process (the process view), tab 1 Information
// (the web view) and tab 2 History. There is one; the child frame creates it in row 0 of its
// inner splitter.
class InformationView : public TabView
{
    Q_OBJECT

public:
    explicit InformationView(QWidget* parent = nullptr);
    ~InformationView() override;

    // The active frame's information pane (null without one); outside the frames, the one made last.
    static InformationView* get_instance();

    ProcessView* GetProcessView() const { return process_view; }
    HistoryView* GetHistoryView() const { return history_view; }
    TextView* GetTextView() const { return text_view; }

private:
    ProcessView* process_view; // Qt child, in tab 0
    TextView* text_view;       // Qt child, in tab 1
    HistoryView* history_view; // Qt child, in tab 2
};
