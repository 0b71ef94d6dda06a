#pragma once

#include <panes/HtmlControl.h>

#include <model/bus/sPublisher.h>

#include <QString>
#include <QWidget>

#include <memory>

class TextView;

// The HTML view of the web browser frame: hosts the browser control, completes typed addresses
// with a scheme, keeps the frame's address bar in step with the page being loaded, passes the
// control's status texts to the status bar and tracks whether Back and Forward are possible. It
// is also the publisher of the frame's toolbar commands.
class CLindralBrowser : public QWidget, public sPublisher, public HtmlControlSite
{
    Q_OBJECT

public:
    explicit CLindralBrowser(QWidget* parent = nullptr);
    ~CLindralBrowser() override;

    // Makes the browser control through the factory in use; false when none can be made.
    [[nodiscard]] bool create();

    // The text as given when it starts with a scheme the control knows ("http:", "https:",
    // "file:", "ftp:", in any letter case), a network path, a drive letter or a "/"; else with
    // "http://" in front.
    static QString complete_address(const QString& url);
    // Whether a URL that another part of the program asks to open may be shown: a web page over
    // "http:" or "https:" with a host, or one of the program's own local pages (the start page,
    // the built-in pages, the help page). Any other URL is refused: "javascript:" and "data:"
    // would run script in the page shown, other file URLs would show any local file, and an
    // address without a scheme would be taken relative to the page shown.
    static bool may_open(const QString& url);
    // Completes the address and navigates the control there; nothing without a control.
    void navigate(const QString& url);
    // Navigates to the text as it stands.
    void navigate_unchanged(const QString& url);
    void set_owner(TextView* frame) { owner = frame; }

    bool can_go_back() const { return back_enabled; }
    bool can_go_forward() const { return forward_enabled; }

    void go_back();
    void go_forward();
    // Home is the frame's start page.
    void go_home();
    // The control has no search page of its own: it goes home.
    void go_search();
    void refresh();
    void stop();

    // The control; null before create or when it could not be made.
    HtmlControl* get_control() const { return control.get(); }

    void OnBeforeNavigate2(const QString& url) override;
    void OnStatusTextChange(const QString& text) override;
    void OnCommandStateChange(int command, bool enable) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<HtmlControl> control; // its widget is a Qt child of this view
    TextView* owner = nullptr;            // not owned; the frame owns this view
    bool back_enabled = false;
    bool forward_enabled = false;
};
