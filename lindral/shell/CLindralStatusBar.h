#pragma once

#include <model/status/StatusPanes.h>

#include <platform/Service.h>

#include <QPixmap>
#include <QStatusBar>
#include <QString>

#include <functional>

class QLabel;
class ConnectionPane;

// The main frame's status bar: a stretching message pane, three information panes and the
// connection pane, which shows "Online" or "Offline" with an icon for the active workplace
// document. Panes are addressed by command id (see status_pane) or by index from the left.
//
// While it exists it is the status bar that SetStatusPaneText and SetStatusPaneTextId reach; the
// main frame owns it (Qt parent). UI thread only.
class CLindralStatusBar : public QStatusBar, public StatusPaneTarget
{
    Q_OBJECT

public:
    static constexpr int PaneCount = 5;
    // The connection state of an online document; every other state shows "Offline".
    static constexpr int ConnectionOnline = 2;
    static constexpr int NoActiveDocument = -1;

    // Builds the panes with empty texts, loads the connection images from the "bitmap" place and
    // registers itself for the model's pane calls.
    explicit CLindralStatusBar(QWidget* parent = nullptr);
    // Unregisters itself when it is the registered bar.
    ~CLindralStatusBar() override;

    // The index of the pane with command id `id`, or -1.
    int CommandToIndex(int id) const;
    // The command id of the pane at `index`, or 0.
    int GetItemID(int index) const;
    QString GetPaneText(int index) const;
    // Sets the text of the pane at `index`; an information pane widens to show all of it. False
    // for an index out of range.
    bool SetPaneText(int index, const QString& text);
    // The pane widget at `index` (owned by the bar), or null.
    QLabel* GetPane(int index) const;

    // Shows the active document's connection state in the pane at `index` when that is the
    // connection pane; -1 looks the connection pane up by id.
    void DrawItem(int index = -1);
    // The idle update of the panes: refreshes the connection pane, leaves the others alone. The
    // main frame calls it whenever the program is idle.
    void OnUpdateIndicators();

    // Gives the active workplace document's connection state, NoActiveDocument when none is
    // active.
    using ConnectionStateSource = std::function<int()>;
    // The application core installs it; while it is empty no document is active.
    static Service<ConnectionStateSource>& connection_state_source();

    // StatusPaneTarget
    void set_pane_text(int pane_id, const std::string& text) override;
    void refresh_connection_pane() override;

private:
    // The width in pixels that panes give a text of `characters` characters (an empty text
    // counts as 20), in the bar's font.
    int TextWidth(int characters) const;

    QLabel* panes[PaneCount] = {};             // owned by the bar (Qt children)
    ConnectionPane* connection_pane = nullptr; // panes[4]
    QPixmap connect_image;                     // shown while online
    QPixmap disconnect_image;                  // shown otherwise
};
