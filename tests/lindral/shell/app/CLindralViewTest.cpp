// The document's view: it binds its own frame's panes to its document when the document is
// made, so that a second document's frame and view never take the first one's panes.
#include "AppTestKit.h"

#include <shell/app/CChildFrame.h>
#include <shell/app/CLindralView.h>
#include <shell/app/CMainFrame.h>

#include <panes/InformationView.h>
#include <panes/LindralListView.h>
#include <panes/NavigationView.h>

#include <QMdiArea>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace app_test;

namespace {

class CLindralViewTest : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        main = std::make_unique<CMainFrame>();
    }
    void TearDown() override
    {
        frames.clear();
        for (CLindralDoc* doc : docs)
            delete doc;
        docs.clear();
        main.reset();
        AppFixture::TearDown();
    }
    // A document made with its frame, as the template makes it.
    CLindralDoc* make()
    {
        docs.push_back(new CLindralDoc);
        frames.push_back(std::make_unique<CChildFrame>(docs.back(), main->GetMdiArea()));
        docs.back()->SetChildFrame(frames.back().get());
        return docs.back();
    }

    std::unique_ptr<CMainFrame> main;
    std::vector<CLindralDoc*> docs; // owned
    std::vector<std::unique_ptr<CChildFrame>> frames;
};

TEST_F(CLindralViewTest, AViewNeverBoundHasNoPanes)
{
    CLindralDoc* doc = make();
    CLindralView* view = doc->GetLindralView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view, frames.back()->GetView());
    EXPECT_EQ(view->GetWorkBarView(), nullptr);
    EXPECT_EQ(view->GetNavigationView(), nullptr);
    EXPECT_EQ(view->GetInformationView(), nullptr);
    EXPECT_EQ(view->GetListView(), nullptr);
}

TEST_F(CLindralViewTest, EachDocumentsViewBindsItsOwnFramesPanesToIt)
{
    // Both frames exist before the first document is made: the latest panes made are the
    // second frame's.
    CLindralDoc* first = make();
    CLindralDoc* second = make();
    ASSERT_TRUE(first->OnNewDocument());
    ASSERT_TRUE(second->OnNewDocument());
    const struct
    {
        CLindralDoc* doc;
        CChildFrame* frame;
    } cases[] = {{first, frames[0].get()}, {second, frames[1].get()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc == first ? "first" : "second");
        CLindralView* view = c.doc->GetLindralView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetWorkBarView(), c.frame->GetPane(0));
        EXPECT_EQ(view->GetNavigationView(), c.frame->GetNavigationView());
        EXPECT_EQ(view->GetInformationView(), c.frame->GetInformationView());
        EXPECT_EQ(view->GetListView(), c.frame->GetListView());
        ASSERT_NE(c.doc->GetCoreDocument(), nullptr);
        EXPECT_EQ(view->GetNavigationView()->get_document(), c.doc->GetCoreDocument());
        EXPECT_EQ(c.doc->GetCoreDocument()->get_view(), view);
    }
    EXPECT_NE(first->GetLindralView()->GetNavigationView(),
              second->GetLindralView()->GetNavigationView());
}

TEST_F(CLindralViewTest, EachPaneClassAnswersTheActiveFramesPane)
{
    // Two documents open in the main frame, as the template opens them.
    std::vector<std::unique_ptr<CLindralDoc>> open;
    for (int i = 0; i < 2; ++i) {
        open.push_back(std::make_unique<CLindralDoc>());
        ASSERT_TRUE(main->create_frame(open.back().get()));
        ASSERT_TRUE(open.back()->OnNewDocument());
        main->activate_frame(open.back().get());
    }
    auto answers = [](CChildFrame* frame) {
        SCOPED_TRACE(frame ? "a frame" : "no frame");
        EXPECT_EQ(NavigationView::get_instance(), frame ? frame->GetNavigationView() : nullptr);
        EXPECT_EQ(InformationView::get_instance(),
                  frame ? frame->GetInformationView() : nullptr);
        EXPECT_EQ(LindralListView::get_instance(), frame ? frame->GetListView() : nullptr);
    };
    CChildFrame* first = main->frame_of(open[0].get());
    CChildFrame* second = main->frame_of(open[1].get());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first->GetNavigationView(), nullptr);
    answers(second);
    main->activate_frame(open[0].get());
    answers(first); // not the panes made last
    main->activate_frame(open[1].get());
    answers(second);
    // The closed frame's panes are never answered again.
    main->destroy_frame(open[1].get());
    open.pop_back();
    answers(first);
    main->destroy_frame(open[0].get());
    open.clear();
    answers(nullptr);

    // Without a main frame the pane made last answers, as before any frame existed.
    main.reset();
    NavigationView alone;
    EXPECT_EQ(NavigationView::get_instance(), &alone);
}

} // namespace
