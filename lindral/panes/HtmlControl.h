#pragma once

#include <platform/Service.h>

#include <QString>

#include <functional>
#include <memory>

class QWidget;

// What the HTML view hears from the browser control it hosts.
class HtmlControlSite
{
public:
    // The commands whose state the control reports (OnCommandStateChange).
    static constexpr int navigate_forward = 1;
    static constexpr int navigate_back = 2;

    virtual ~HtmlControlSite() = default;
    // A navigation to the URL is about to begin; it proceeds in any case.
    virtual void OnBeforeNavigate2(const QString& url) = 0;
    virtual void OnStatusTextChange(const QString& text) = 0;
    virtual void OnCommandStateChange(int command, bool enable) = 0;
};

// The browser control the HTML view hosts: a widget that loads and shows pages and reports what
// it does to its site. The plain build has one over the web engine, so that pages with scripts
// work; every build has the text-browser one, which loads "file:" pages directly and "http:" and
// "https:" pages through the network and shows them once they have arrived.
class HtmlControl
{
public:
    virtual ~HtmlControl() = default;
    // The control's widget, a Qt child of the parent it was made for.
    virtual QWidget* widget() const = 0;
    virtual void navigate(const QString& url) = 0;
    virtual void go_back() = 0;
    virtual void go_forward() = 0;
    virtual void refresh() = 0;
    virtual void stop() = 0;
    // The URL of the page shown or being loaded; empty before the first navigation.
    virtual QString location() const = 0;
    // Hands the text of the page shown to `done`, at once or once the control has it.
    virtual void fetch_text(std::function<void(const QString&)> done) const = 0;

    // Runs one of the commands without an argument (go_back, go_forward, refresh, stop) on
    // `control`; nothing without a control.
    static void run(HtmlControl* control, void (HtmlControl::*command)())
    {
        if (control)
            (control->*command)();
    }
};

// Makes a control under the parent that reports to the site (not owned; it outlives the
// control); null when no control can be made.
using HtmlControlFactory =
    std::function<std::unique_ptr<HtmlControl>(QWidget* parent, HtmlControlSite* site)>;

// The factory the HTML view uses; empty: the web engine where the build has it, else the text
// browser. Tests install one to choose the back end or to make creation fail.
Service<HtmlControlFactory>& html_control_factory();

std::unique_ptr<HtmlControl> MakeTextBrowserControl(QWidget* parent, HtmlControlSite* site);
// Null in a build without the web engine.
std::unique_ptr<HtmlControl> MakeWebEngineControl(QWidget* parent, HtmlControlSite* site);
// The web engine, made when the control's window is first shown; null in a build without it.
std::unique_ptr<HtmlControl> MakeDeferredWebEngineControl(QWidget* parent, HtmlControlSite* site);
// Whether this build has the web engine.
bool HasWebEngine();
