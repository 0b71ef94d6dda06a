// What the refresher asks of the program: a document's navigation and list panes stop drawing
// while the trees are rebuilt, each only while its pane of the child frame is shown, and draw
// again afterwards.
#include "AppTestKit.h"

#include <app/CChildFrame.h>
#include <app/CLindralView.h>
#include <app/CMainFrame.h>
#include <app/ProgramRefresherHost.h>

#include <panes/LindralListView.h>
#include <panes/NavigationView.h>
#include <shell/PaneHost.h>

#include <QMdiArea>

#include <gtest/gtest.h>

#include <optional>

#include <memory>

using namespace app_test;

namespace {

struct FreezeCase
{
    const char* name;
    std::optional<Pane> hidden; // the pane hidden first
    bool navigation_frozen;
    bool list_frozen;
};

void PrintTo(const FreezeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgramRefresherHostTest : public AppFixture, public ::testing::WithParamInterface<FreezeCase>
{
protected:
    void TearDown() override
    {
        frame.reset();
        delete doc;
        main.reset();
        AppFixture::TearDown();
    }
    std::unique_ptr<CMainFrame> main;
    CLindralDoc* doc = nullptr; // owned
    std::unique_ptr<CChildFrame> frame;
};

TEST_P(ProgramRefresherHostTest, FreezingStopsTheShownPanesDrawingUntilThawed)
{
    const FreezeCase& c = GetParam();
    main = std::make_unique<CMainFrame>();
    main->resize(1200, 800);
    // As the template makes them: the frame first, whose panes the new document's view binds.
    doc = new CLindralDoc;
    frame = std::make_unique<CChildFrame>(doc, main->GetMdiArea());
    doc->SetChildFrame(frame.get());
    ASSERT_TRUE(doc->OnNewDocument());
    CLindralView* view = doc->GetLindralView();
    ASSERT_NE(view, nullptr);
    NavigationView* navigation = view->GetNavigationView();
    LindralListView* list = view->GetListView();
    ASSERT_NE(navigation, nullptr);
    ASSERT_NE(list, nullptr);
    if (c.hidden)
        frame->HidePane(*c.hidden);

    ProgramRefresherHost host;
    host.freeze_redraw(doc->GetCoreDocument(), true);
    EXPECT_EQ(navigation->updatesEnabled(), !c.navigation_frozen);
    EXPECT_EQ(list->is_redraw_enabled(), !c.list_frozen);
    host.freeze_redraw(doc->GetCoreDocument(), false);
    EXPECT_TRUE(navigation->updatesEnabled());
    EXPECT_TRUE(list->is_redraw_enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Panes, ProgramRefresherHostTest,
    ::testing::Values(FreezeCase{"AllShown", std::nullopt, true, true},
                      FreezeCase{"ListHidden", Pane::list, true, false},
                      FreezeCase{"NavigationHidden", Pane::navigation, false, true}),
    [](const ::testing::TestParamInfo<FreezeCase>& info) { return info.param.name; });

} // namespace
