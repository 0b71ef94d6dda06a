#pragma once

#include <panes/Tab.h>

#include <com/ComPtr.h>
#include <com/ControlHosting.h>

#include <memory>

class CSitewalker;
class TabView;

// The portal tab: a plain window hosting the navigator control, which it configures from the
// document's portal settings and connects. The control is made by its class id through the COM
// layer and driven by member names through its wrapper window.
class ZenlarkTab : public Tab
{
    Q_OBJECT

public:
    explicit ZenlarkTab(QWidget* parent = nullptr);
    ~ZenlarkTab() override;

    // Makes the control and adds the tab to the pane; 0 on success, -1 (after telling the user)
    // when the window or the control cannot be made. `reserved` is not used.
    int create(const QString& bitmap_name, const QString& caption, int control_id, int reserved,
               TabView* pane, QWidget* parent);
    // Sets the toolbar file, frame, user, start mode and callback class from the document's
    // settings, then connects the control. Nothing before create.
    void connect();
    virtual void set_active_mode(int mode);
    // Takes the tab out of its pane without deleting it.
    void release_tab_item();

    void show() override;
    void hide() override;
    void set_parent(QWidget* parent) override;
    void set_window_pos(const QRect& area) override;
    void set_focus() override;

    // The wrapper of the control; null until made.
    CSitewalker* get_control() const { return control.get(); }

private:
    bool has_control_window() const;

    TabItem* own_item = nullptr;
    std::unique_ptr<CSitewalker> control;
    ComPtr<IHostedControl> hosted;
    TabView* pane = nullptr;
};
