#pragma once

#include <shell/CommandIds.h>

#include <panes/Tab.h>

#include <model/bus/sPublisher.h>
#include <model/bus/sSubscriber.h>

#include <QString>

#include <memory>

class CAddressBar;
class CLindralBrowser;
class QAction;
class QToolBar;
class TabView;
class sElement;

// The web browser frame, the "Information" page of the information pane: a navigation toolbar
// and the address bar in a bar strip above the HTML view. It shows the start page when first
// shown, the URLs that any part of the program asks to open, help pages built from the back
// end's tagged help text, and prints help texts. It acts only on the events of the document that
// was active when it was made.
class TextView : public Tab, public sPublisher, public sSubscriber
{
    Q_OBJECT

public:
    // The navigation toolbar's commands, in button order, and the resources of the two bars.
    enum Command : int {
        Back = command_id::WebBack,
        Forward = command_id::WebForward,
        Home = command_id::WebHome,
        Search = command_id::WebSearch,
        Stop = command_id::WebStop,
        Refresh = command_id::WebRefresh
    };
    static constexpr int navigation_bar_id = 1081;
    static constexpr int address_bar_id = 1114;
    explicit TextView(QWidget* parent = nullptr);
    // Releases the frame's tab item first, so that the pane does not delete the frame again.
    ~TextView() override;

    // Makes the HTML view, the bars and, with a pane, the "Information" tab in it; places the
    // frame in `area` of `parent`. 1 when the frame is complete; 0 (with message 1287 when the
    // HTML view cannot be made, log entry 20 when a bar cannot be loaded) otherwise.
    int create(const QRect& area, QWidget* parent, TabView* pane);

    // The start page: "startup.html" in the "bitmap" place as a file URL.
    static QString start_page_url();

    // Navigates the HTML view to the text, completing a missing scheme; nothing without one.
    void navigate(const QString& text);
    void set_address_text(const QString& text);
    bool can_go_back() const;
    bool can_go_forward() const;
    // The address of the page shown or being loaded; empty before the first navigation.
    QString get_address() const;
    // Whether the start page is still to be loaded on the next show.
    bool start_page_pending() const { return start_page; }
    // The help page's file; empty until the first help page.
    const QString& get_help_file_name() const { return help_file_name; }

    CAddressBar* GetAddressBar() const { return address_bar; }
    CLindralBrowser* GetBrowser() const { return browser; }
    QToolBar* GetNavigationBar() const { return navigation_bar; }
    // The toolbar's action of a command; null for another id or before create.
    QAction* GetCommand(int id) const;
    // Runs a toolbar command: publishes its "event_explorer" through the HTML view.
    void OnCommand(int id);
    // Enables the toolbar's commands by the HTML view's Back and Forward states.
    void update_commands();

    void show() override;
    void hide() override;
    void set_parent(QWidget* parent) override;
    void set_window_pos(const QRect& area) override;
    void set_focus() override;

    void process(sEvent& event) override;

protected:
    // Puts the buttons of toolbar `id` on the bar; false when they cannot be had.
    virtual bool LoadToolBar(QToolBar* bar, int id);
    void resizeEvent(QResizeEvent* event) override;

private:
    void lay_out();
    void explorer_command(sEvent& event);
    void show_help(sEvent& event);
    void open_url(sEvent& event);
    void print_help_text(sEvent& event);

    QToolBar* navigation_bar = nullptr; // Qt child of the bar strip
    QWidget* rebar = nullptr;           // Qt child: holds the two bars
    CAddressBar* address_bar = nullptr; // Qt child of the bar strip
    CLindralBrowser* browser = nullptr; // Qt child; null when it could not be made
    QString help_file_name;
    std::unique_ptr<sElement> stamp; // the document the frame belongs to
    bool start_page = true;
};
