#pragma once

#include <shell/workbar/WorkBarOwner.h>

#include <model/bus/sPublisher.h>
#include <model/bus/sSubscriber.h>

#include <kesto/sElement.h>

#include <QWidget>

#include <memory>

class CWorkBar;
class DropEnabler;
class QMimeData;

// Pane 0 of a child frame: hosts the document's work bar and connects it to the program. It
// loads the bar from the document's gct "shortcutbar" settings and writes it back on "save_all",
// publishes a copy of a clicked shortcut's target, makes shortcuts of "create_shortcut_event",
// "create_erp_shortcut_event" and of elements or files dropped on it, and accepts every rename
// and move the bar asks about. The view belongs to the document active when it was made; events
// of other documents are ignored. UI thread only.
class LindralBarView : public QWidget, public sSubscriber, public sPublisher, public WorkBarOwner
{
public:
    // The control id and the folder limit of the bar it makes.
    static constexpr int bar_control_id = 1075;

    explicit LindralBarView(QWidget* parent = nullptr);
    ~LindralBarView() override;
    LindralBarView(const LindralBarView&) = delete;
    LindralBarView& operator=(const LindralBarView&) = delete;

    // The most recently made view; null once it is gone.
    static LindralBarView* GetInstance();

    // Rebuilds the bar from the document's settings.
    void LoadShortcutBar();

    CWorkBar* GetWorkBar() const { return bar; }
    DropEnabler* GetDropTarget() const { return drop_target.get(); }
    const sElement* GetStamp() const { return stamp.get(); }

    void process(sEvent& event) override;
    int OnWorkBarNotify(int code, WorkBarNotifyRecord* record) override;

    // The drop target's operations, with "dropped" heard only while a drag is over the view.
    Qt::DropAction OnDragEnter(const QMimeData* data);
    Qt::DropAction OnDragOver(const QMimeData* data);
    void OnDragLeave();
    bool OnDrop(const QMimeData* data);

protected:
    void resizeEvent(QResizeEvent* event) override;
    sEvent* create_event(const sType& type) override;

private:
    class DropTarget;

    void add_dropped_element(const char* text);
    void add_dropped_file(const std::string& path);
    void save_into_settings();

    std::unique_ptr<sElement> stamp;
    std::unique_ptr<DropEnabler> drop_target;
    CWorkBar* bar = nullptr; // a child widget, deleted with the view
    // What the settings held that the bar cannot show (groups past its limit, members that are
    // not groups): written back after the bar's own folders, so a save keeps them.
    sElement held;
};
