// The document's view: it binds its own frame's panes to its document when the document is
// made, so that a second document's frame and view never take the first one's panes.
#include "AppTestKit.h"

#include <app/CChildFrame.h>
#include <app/CLindralView.h>
#include <app/CMainFrame.h>

#include <diagrams/ProcessView.h>
#include <diagrams/ViewerControl.h>
#include <document/ObjectCore.h>
#include <model/bus/Vocabulary.h>
#include <model/bus/sPublisher.h>
#include <model/core/DocumentStamper.h>
#include <model/core/lxEvent.h>
#include <panes/InformationView.h>
#include <panes/LindralListView.h>
#include <panes/NavigationView.h>
#include <panes/Tab.h>
#include <shell/CommandIds.h>

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace app_test;

namespace {

// Fixture that owns a main window plus parallel lists of documents and child frames. make()
// appends to both lists, so frames[i] shows docs[i], and the tests rely on that index. A document
// from make() is not yet initialised. Its view gets its panes when a test calls OnNewDocument().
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
        // Each frame was built from a document and from main's MDI area, so the frames go before
        // both. The documents are raw owned pointers and are deleted by hand next, then main goes,
        // and the base fixture is torn down last.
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
        // The document goes into docs before its frame is made, so TearDown() deletes it whatever
        // happens later in the test. SetChildFrame() is handed a plain pointer, while the
        // unique_ptr in frames keeps the ownership.
        docs.push_back(new CLindralDoc);
        frames.push_back(std::make_unique<CChildFrame>(docs.back(), main->GetMdiArea()));
        docs.back()->SetChildFrame(frames.back().get());
        return docs.back();
    }

    // Two documents made new, each with its frame; their process views.
    std::pair<CLindralDoc*, CLindralDoc*> make_two_new()
    {
        CLindralDoc* first = make();
        CLindralDoc* second = make();
        // EXPECT is used because gtest's ASSERT macros return without a value and so cannot stand
        // in a function that returns one. A failure here is reported, but the calling test carries
        // on with the pair.
        EXPECT_TRUE(first->OnNewDocument());
        EXPECT_TRUE(second->OnNewDocument());
        return {first, second};
    }
    // The index is the order of the make() calls, so 0 is the first document's frame. Neither the
    // index nor the information view is checked here, so the frame must already exist with its
    // panes.
    ProcessView* process_view(int frame) const
    {
        return frames[frame]->GetInformationView()->GetProcessView();
    }

    std::unique_ptr<CMainFrame> main;
    std::vector<CLindralDoc*> docs; // owned
    // Same order and length as docs once make() returns.
    std::vector<std::unique_ptr<CChildFrame>> frames;
};

TEST_F(CLindralViewTest, AViewNeverBoundHasNoPanes)
{
    CLindralDoc* doc = make();
    // The view is there as soon as the document and frame are joined. Only OnNewDocument() is left
    // out, so the null panes below show that binding belongs to that step and not to the making of
    // the frame.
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
    // Each row pairs a document with the frame made for it. If a view took the latest panes
    // instead, the first row would fail, because its view would then hold the panes of frames[1].
    const struct
    {
        CLindralDoc* doc;
        CChildFrame* frame;
    } cases[] = {{first, frames[0].get()}, {second, frames[1].get()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc == first ? "first" : "second");
        CLindralView* view = c.doc->GetLindralView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetWorkBarView(), c.frame->GetPane(Pane::work_bar));
        EXPECT_EQ(view->GetNavigationView(), c.frame->GetNavigationView());
        EXPECT_EQ(view->GetInformationView(), c.frame->GetInformationView());
        EXPECT_EQ(view->GetListView(), c.frame->GetListView());
        ASSERT_NE(c.doc->GetCoreDocument(), nullptr);
        // The link is checked in both directions: the navigation pane leads to the core document,
        // and the core document leads back to the view.
        EXPECT_EQ(view->GetNavigationView()->get_document(), c.doc->GetCoreDocument());
        EXPECT_EQ(c.doc->GetCoreDocument()->get_view(), view);
    }
    // The loop compares each view only with its own frame and would also pass if both frames
    // answered one shared pane. This rules that out.
    EXPECT_NE(first->GetLindralView()->GetNavigationView(),
              second->GetLindralView()->GetNavigationView());
}

TEST_F(CLindralViewTest, EachPaneClassAnswersTheActiveFramesPane)
{
    // Two documents open in the main frame, as the template opens them.
    std::vector<std::unique_ptr<CLindralDoc>> open;
    // These frames are made by the main frame and not by make(), because the lookup under test
    // depends on which frame is active there. The loop activates each document in turn, so the
    // second one is active when it ends.
    for (int i = 0; i < 2; ++i) {
        open.push_back(std::make_unique<CLindralDoc>());
        ASSERT_TRUE(main->create_frame(open.back().get()));
        ASSERT_TRUE(open.back()->OnNewDocument());
        main->activate_frame(open.back().get());
    }
    // Compares the three pane classes with one frame's panes. A null frame stands for no open
    // document, and then each class must answer null.
    auto answers = [](CChildFrame* frame) {
        SCOPED_TRACE(frame ? "a frame" : "no frame");
        EXPECT_EQ(NavigationView::get_instance(), frame ? frame->GetNavigationView() : nullptr);
        EXPECT_EQ(InformationView::get_instance(), frame ? frame->GetInformationView() : nullptr);
        EXPECT_EQ(LindralListView::get_instance(), frame ? frame->GetListView() : nullptr);
    };
    CChildFrame* first = main->frame_of(open[0].get());
    CChildFrame* second = main->frame_of(open[1].get());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Without this check, a frame lacking panes would let answers() compare null with null and
    // pass.
    ASSERT_NE(first->GetNavigationView(), nullptr);
    answers(second);
    main->activate_frame(open[0].get());
    answers(first); // not the panes made last
    main->activate_frame(open[1].get());
    answers(second);
    // The closed frame's panes are never answered again.
    main->destroy_frame(open[1].get());
    // The frame is destroyed before the document it shows. The first frame must then answer,
    // although nothing here activates it explicitly.
    open.pop_back();
    answers(first);
    main->destroy_frame(open[0].get());
    open.clear();
    answers(nullptr);

    // Without a main frame the pane made last answers, as before any frame existed.
    main.reset();
    // This pane belongs to no frame. The reset of main just above is repeated by TearDown(), where
    // resetting an empty unique_ptr does nothing.
    NavigationView alone;
    EXPECT_EQ(NavigationView::get_instance(), &alone);
}

// A laid-out header announces its size to the diagram events of one document.
void announce_header(CLindralDoc* doc, int y)
{
    lxEvent event{sType("header_created")};
    // The publisher below is given no document, so this stamp is what ties the event to one. It
    // has to be set before the event is published.
    DocumentStamper::stamp_with(doc->GetCoreDocument(), &event);
    for (auto [key, value] : {std::pair<const char*, long>{"x", 0}, {"y", y}, {"width", 50}})
        static_cast<void>(event.set_value(sKey(key), sValue(value)));
    sPublisher publisher;
    publisher.publish(event);
}

TEST_F(CLindralViewTest, EachDocumentsProcessViewShowsItsOwnDocumentsDiagramEvents)
{
    // The second document is made last. Sending the first event to the first document therefore
    // separates delivery by stamp from delivery to the newest document.
    const auto [first, second] = make_two_new();
    ProcessView* views[] = {process_view(0), process_view(1)};
    CLindralDoc* documents[] = {first, second};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(views[i], nullptr);
        EXPECT_NE(views[i]->get_viewer_control(), nullptr);
        ASSERT_NE(views[i]->get_process_doc(), nullptr);
        EXPECT_EQ(views[i]->get_process_doc(),
                  ObjectCore::instance().get_process_doc(documents[i]));
    }
    // Whichever document is active, an event reaches the view of the document it is for.
    announce_header(first, 30);
    // The announced y becomes the vertical offset: 30 for the first document gives (0, 30) in its
    // view, while the other view stays at (0, 0). The later 40 must change only the second view.
    EXPECT_EQ(views[0]->GetHeaderOffset(), QPoint(0, 30));
    EXPECT_EQ(views[1]->GetHeaderOffset(), QPoint(0, 0));
    announce_header(second, 40);
    EXPECT_EQ(views[0]->GetHeaderOffset(), QPoint(0, 30));
    EXPECT_EQ(views[1]->GetHeaderOffset(), QPoint(0, 40));

    // Binding again keeps the viewer control that hears the document.
    ViewerControl* control = views[0]->get_viewer_control();
    // The panes are already bound, so a second call must leave the existing control in place. The
    // pointers are compared because a replacement control could look the same from outside.
    first->GetLindralView()->BindPanes();
    EXPECT_EQ(views[0]->get_viewer_control(), control);
}

// The diagram events of one document ask it to show a diagram file.
void show_diagram(CLindralDoc* doc, const QString& path)
{
    lxEvent event{types::show_process};
    DocumentStamper::stamp_with(doc->GetCoreDocument(), &event);
    // The byte array from toUtf8() is a temporary that lives until the end of this full
    // expression, so the pointer from constData() is still valid while the event value is set.
    static_cast<void>(event.set_value(keys::pathname, sValue(path.toUtf8().constData())));
    sPublisher publisher;
    publisher.publish(event);
}

std::string header_setting(CLindralDoc* doc)
{
    // Reads the setting from the record of the given document and not from the active one, so a
    // test can look at either document at any time.
    sElement* settings = ObjectCore::instance().get_record_settings(
        doc->GetCoreDocument(), types::gct, {types::process_view});
    const char* value =
        settings ? static_cast<const char*>(settings->get_value(sKey("header"))) : nullptr;
    // Building a std::string from a null pointer is undefined, so a missing record or value
    // becomes "(none)". That also keeps it distinct from a stored "0" in a failure message.
    return value ? value : "(none)";
}

TEST_F(CLindralViewTest, EachProcessViewReadsAndWritesItsOwnDocumentsSettings)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("order.tpd"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<lx_model><business_process_diagram><atr name=\"description\">Order to Pay</atr>"
               "<lx_header><atr name=\"is_concealable\">1</atr></lx_header>"
               "</business_process_diagram></lx_model>\n");
    file.close();
    const auto [first, second] = make_two_new();
    ProcessView* views[] = {process_view(0), process_view(1)};
    // Each document shows its diagram; the second one's events come last, while it is active.
    show_diagram(first, file.fileName());
    ObjectCore::instance().activate_document(second);
    show_diagram(second, file.fileName());
    // Both settings must start at "0", or the "1" expected after the first toggle would prove
    // nothing.
    ASSERT_EQ(header_setting(first), "0") << "the template's";
    ASSERT_EQ(header_setting(second), "0");

    // A command comes from the active frame's view.
    ObjectCore::instance().activate_document(first);
    views[0]->OnShowProcessHeader();
    EXPECT_EQ(header_setting(first), "1");
    EXPECT_EQ(header_setting(second), "0") << "the other document's stays";
    // Reads the state the view itself reports for the toggle, so the menu's check mark is tested
    // apart from the stored setting.
    const auto checked = [](ProcessView* view) {
        return view->GetCommandState(command_id::ProcessHeaderToggle)->checked;
    };
    EXPECT_TRUE(checked(views[0]));
    EXPECT_FALSE(checked(views[1]));

    ObjectCore::instance().activate_document(second);
    // Two toggles take the second document's setting from 0 to 1 and back to 0. The first
    // document's must stay at 1 through both.
    views[1]->OnShowProcessHeader();
    views[1]->OnShowProcessHeader();
    EXPECT_EQ(header_setting(first), "1");
    EXPECT_EQ(header_setting(second), "0");
    EXPECT_TRUE(checked(views[0]));
}

TEST_F(CLindralViewTest, AShownDiagramBringsTheProcessPageToTheFrontWithItsName)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("order.tpd"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<lx_model><business_process_diagram><atr name=\"description\">Order to Pay</atr>"
               "</business_process_diagram></lx_model>\n");
    file.close();
    CLindralDoc* doc = make();
    ASSERT_TRUE(doc->OnNewDocument());
    main->show();
    frames[0]->show();
    QApplication::processEvents();
    InformationView* information = frames[0]->GetInformationView();
    // Another page is brought to the front first, so that the switch to the process page can be
    // seen.
    ASSERT_TRUE(information->select_page(InformationView::Page::history));
    Tab* process = information->get_page(InformationView::Page::process);
    ASSERT_NE(information->get_current_tab(), process);

    show_diagram(doc, file.fileName());
    EXPECT_EQ(information->get_current_tab(), process);
    // The page's name is the description attribute written to the file above, not the file name.
    EXPECT_EQ(process->get_name(), "Order to Pay");
}

TEST_F(CLindralViewTest, TheFramesActivationGivesTheInformationPanesPageTheFocus)
{
    CLindralDoc* first = make();
    CLindralDoc* second = make();
    ASSERT_TRUE(first->OnNewDocument());
    ASSERT_TRUE(second->OnNewDocument());
    main->show();
    for (auto& frame : frames)
        frame->show();
    QMdiArea* area = main->GetMdiArea();
    area->setActiveSubWindow(frames[0].get());
    // Activation and focus changes may arrive through the event queue, so events are processed
    // after each step before the focus is read or changed.
    QApplication::processEvents();
    // The pane itself takes the focus, as a click on its tab strip gives it.
    InformationView* information = frames[0]->GetInformationView();
    information->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(frames[0]->GetActivePane(), Pane::information);
    Tab* page = information->get_page(InformationView::Page::process);
    ASSERT_NE(page, nullptr);

    area->setActiveSubWindow(frames[1].get());
    QApplication::processEvents();
    area->setActiveSubWindow(frames[0].get());
    QApplication::processEvents();
    // The focus was on the information pane itself when the frame was left. On return it must be
    // on the process page inside that pane, so a mere restoring of the old focus widget would fail
    // here.
    EXPECT_EQ(QApplication::focusWidget(), page);

    // A frame whose focus is elsewhere keeps it there.
    area->setActiveSubWindow(frames[1].get());
    QApplication::processEvents();
    // The counter-case: the second frame is left while its list has the focus, and coming back
    // must not move it to the information pane.
    frames[1]->GetListView()->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(frames[1]->GetActivePane(), Pane::list);
    area->setActiveSubWindow(frames[0].get());
    QApplication::processEvents();
    area->setActiveSubWindow(frames[1].get());
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), frames[1]->GetListView());
}

} // namespace
