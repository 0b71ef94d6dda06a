#pragma once

#include <document/DocumentRefresherHost.h>

// The refresher's view of a record's workplace document: its connection state and the panes of
// its child frame, whose drawing waits while the trees are rebuilt. The program installs one.
class ProgramRefresherHost : public DocumentRefresherHost
{
public:
    // The document's state; 0 (offline) for a record without a document.
    int get_connection_state(OC_Document* record) override;
    // The navigation pane and the list pane, each while its pane of the child frame is shown.
    void freeze_redraw(OC_Document* record, bool freeze) override;
    void forget_list_element(OC_Document* record) override;
};
