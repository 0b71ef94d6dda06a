#include <panes/HistoryView.h>
#include <panes/InformationView.h>
#include <panes/Tab.h>
#include <panes/HtmlControl.h>
#include <panes/TextView.h>

#include <diagrams/ProcessView.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(InformationViewTest, HoldsTheProcessInformationAndHistoryTabs)
{
    EXPECT_EQ(InformationView::get_instance(), nullptr);
    InformationView view;
    EXPECT_EQ(InformationView::get_instance(), &view);
    EXPECT_STREQ(view.metaObject()->className(), "InformationView");
    ASSERT_EQ(view.get_tab_count(), 3);
    const char* names[] = {"Process", "Information", "History"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(view.get_tab(i)->get_name().toStdString(), names[i]);
    ASSERT_NE(view.GetProcessView(), nullptr);
    ASSERT_NE(view.GetHistoryView(), nullptr);
    EXPECT_TRUE(view.get_tab(0)->isAncestorOf(view.GetProcessView()));
    EXPECT_TRUE(view.get_tab(1)->isAncestorOf(view.GetTextView()));
    EXPECT_TRUE(view.get_tab(2)->isAncestorOf(view.GetHistoryView()));

    view.resize(300, 200);
    view.show();
    view.select_tab(0);
    EXPECT_TRUE(view.GetProcessView()->isVisible());
    EXPECT_FALSE(view.GetHistoryView()->isVisible());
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
