#include "PaneTestKit.h"

#include <panes/HistoryView.h>
#include <panes/InformationView.h>
#include <panes/NavigationView.h>
#include <panes/Tab.h>
#include <panes/HtmlControl.h>
#include <panes/TextView.h>

#include <diagrams/ProcessView.h>

#include <QIcon>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pane_test;

namespace {

// Whether a browser control exists, for one test.
class BrowserControl
{
public:
    explicit BrowserControl(bool installed) : before(NavigationView::is_browser_control_installed())
    {
        NavigationView::set_browser_control_installed(installed);
    }
    ~BrowserControl() { NavigationView::set_browser_control_installed(before); }

private:
    bool before;
};

std::vector<std::string> captions(const InformationView& view)
{
    std::vector<std::string> out;
    for (int i = 0; i < view.get_tab_count(); ++i)
        out.push_back(view.get_tab(i)->get_name().toStdString());
    return out;
}

std::string front(const InformationView& view)
{
    const Tab* tab = view.get_current_tab();
    return tab ? tab->get_name().toStdString() : "<none>";
}

void publish_explorer(long stamp)
{
    sPublisher browser_command;
    sEvent event(sType("event_explorer"));
    set(&event, keys::stamp, sValue(stamp));
    browser_command.publish(event);
}

TEST(InformationViewTest, HoldsTheInformationPageOnlyWithABrowserControl)
{
    const struct
    {
        bool browser;
        std::vector<std::string> tabs;
    } cases[] = {
        {false, {"Process", "History"}},
        {true, {"Process", "Information", "History"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.browser);
        BrowserControl control(c.browser);
        EXPECT_EQ(InformationView::get_instance(), nullptr);
        InformationView view;
        EXPECT_EQ(InformationView::get_instance(), &view);
        EXPECT_STREQ(view.metaObject()->className(), "InformationView");
        EXPECT_EQ(captions(view), c.tabs);
        EXPECT_EQ(front(view), "Process");
        ASSERT_NE(view.GetProcessView(), nullptr);
        ASSERT_NE(view.GetHistoryView(), nullptr);
        EXPECT_EQ(view.GetTextView() != nullptr, c.browser);
        EXPECT_TRUE(view.get_tab(0)->isAncestorOf(view.GetProcessView()));
        EXPECT_TRUE(
            view.get_page(InformationView::Page::history)->isAncestorOf(view.GetHistoryView()));
        if (c.browser) {
            EXPECT_TRUE(view.get_tab(1)->isAncestorOf(view.GetTextView()));
        }

        view.resize(300, 200);
        view.show();
        view.select_tab(0);
        EXPECT_TRUE(view.GetProcessView()->isVisible());
        EXPECT_FALSE(view.GetHistoryView()->isVisible());
    }
    EXPECT_EQ(InformationView::get_instance(), nullptr);
}

TEST(InformationViewTest, EveryPageShowsItsBitmapInTheStrip)
{
    BrowserControl control(true);
    InformationView view;
    ASSERT_EQ(captions(view), (std::vector<std::string>{"Process", "Information", "History"}));
    // Each page's 16-pixel bitmap of the "bitmap" place: "processview", "infoview",
    // "historyview".
    for (int i = 0; i < view.get_tab_count(); ++i) {
        SCOPED_TRACE(captions(view)[i]);
        const QIcon icon = view.get_tab_ctrl()->tabIcon(i);
        ASSERT_FALSE(icon.isNull());
        EXPECT_FALSE(icon.pixmap(16, 16).isNull());
    }
    EXPECT_EQ(view.get_image_list().GetImageCount(), 3);
}

TEST(InformationViewTest, PagesAreSelectedByWhatTheyAreNotByPosition)
{
    using Page = InformationView::Page;
    const struct
    {
        bool browser;
        Page page;
        bool selected;
        const char* front; // after the selection, from the History page
    } cases[] = {
        {false, Page::process, true, "Process"},
        {false, Page::history, true, "History"},
        {false, Page::information, false, "History"}, // no such page: nothing changes
        {true, Page::process, true, "Process"},
        {true, Page::information, true, "Information"},
        {true, Page::history, true, "History"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.front) + (c.browser ? " with a browser" : " without"));
        BrowserControl control(c.browser);
        InformationView view;
        view.resize(300, 200);
        view.show();
        ASSERT_TRUE(view.select_page(Page::history));
        EXPECT_EQ(view.select_page(c.page), c.selected);
        EXPECT_EQ(front(view), c.front);
        EXPECT_TRUE(view.get_current_tab()->isVisible());
    }
}

TEST(InformationViewTest, TheBrowserCommandBringsTheWebViewForwardForAnyDocument)
{
    const struct
    {
        const char* label;
        bool browser;
        long stamp;
        const char* front;
    } cases[] = {
        {"no browser control", false, 1, "History"},
        {"this document", true, 1, "Information"},
        {"another document", true, 2, "Information"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        BrowserControl control(c.browser);
        ActiveDocument active(1);
        InformationView view;
        view.select_page(InformationView::Page::history);
        publish_explorer(c.stamp);
        EXPECT_EQ(front(view), c.front);
        EXPECT_EQ(view.get_tab_count(), c.browser ? 3 : 2);
    }
}

TEST(InformationViewTest, TheHistoryRecordsTheDocumentActiveWhenThePaneWasMade)
{
    ActiveDocument active(3);
    InformationView view;
    sPublisher tree;
    for (long stamp : {3L, 4L}) {
        sEvent event(types::lx_history_event);
        set(&event, keys::description, stamp == 3 ? "mine" : "other");
        set(&event, keys::stamp, sValue(stamp));
        tree.publish(event);
    }
    ASSERT_EQ(view.GetHistoryView()->get_entry_count(), 1);
    EXPECT_EQ(view.GetHistoryView()->topLevelItem(0)->text(1).toStdString(), "mine");
}

TEST(InformationViewTest, ActivationFocusesThePageInFront)
{
    BrowserControl control(false);
    QWidget window;
    auto* view = new InformationView(&window);
    auto* other = new QLineEdit(&window);
    view->setGeometry(0, 0, 300, 200);
    other->setGeometry(0, 210, 100, 20);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(view->select_page(InformationView::Page::history));
    other->setFocus();
    view->OnActivateView(false);
    EXPECT_TRUE(other->hasFocus());
    view->OnActivateView(true);
    EXPECT_TRUE(view->GetHistoryView()->hasFocus());
}

TEST(TextViewTest, NavigatesToTheAddressGiven)
{
    ScopedService<HtmlControlFactory> text_control(html_control_factory(), MakeTextBrowserControl);
    TextView view;
    ASSERT_EQ(view.create(QRect(0, 0, 300, 200), nullptr, nullptr), 1);
    EXPECT_TRUE(view.get_address().isEmpty());
    view.navigate(QStringLiteral("file:///nonexistent/help.html"));
    EXPECT_EQ(view.get_address().toStdString(), "file:///nonexistent/help.html");
}

} // namespace
