// What a screen reader finds in the process view, asked of the real view offscreen through Qt's
// accessibility, with the demo back end's diagram "Order to Pay" read as the program reads it:
// one part per symbol shown, named by the labels drawn on it, at its place on the screen, and
// selected as the diagram's selection is.
#include <diagrams/ProcessView.h>

#include <support/DiagramTestKit.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/places/LogError.h>
#include <model/process/ProcessDoc.h>
#include <model/status/UserNotice.h>

#include <kesto/sElement.h>

#include <QAccessible>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void set(sElement* e, const char* key, const char* value)
{
    static_cast<void>(e->set_value(sKey(key), sValue(value)));
}

class DemoDiagram : public ::testing::Test
{
protected:
    DemoDiagram()
    {
        process->set_type(types::process);
        set(process, "id", "P10");
        EXPECT_EQ(objects.insert(process), 0);
        host.container = &objects;
        log_folder_source().install([this] { return dir.path().toStdString(); });
        notice_target().install([this](const std::string& text) { notices.push_back(text); });
        set(&context, "type", "process");
        set(&context, "id", "P10");
        doc.load(LINDRAL_DEMO_DIAGRAM, sType("pmx"), &context);
        view.resize(1000, 400);
        view.show();
        view.set_process_doc(&doc);
        view.RebuildPainters();
        view.grab();
    }
    ~DemoDiagram() override
    {
        view.set_process_doc(nullptr);
        view.RebuildPaintersFrom(nullptr);
        ProcessView::SetCurrentView(nullptr);
        log_folder_source().install({});
        notice_target().install({});
    }

    QAccessibleInterface* face() { return QAccessible::queryAccessibleInterface(&view); }
    // On the screen, from the diagram's units at the zoom of 100 percent, nothing scrolled.
    QRect on_screen(int x, int y, int w, int h) const
    {
        return QRect(view.viewport()->mapToGlobal(QPoint(x, y)), QSize(w, h));
    }

    QTemporaryDir dir;
    diagram_test::Metamodel metamodel;
    diagram_test::RecordingHost host;
    sElement objects{types::object_container};
    CoreObject* process = new CoreObject();
    sElement context{types::process};
    std::vector<std::string> notices;
    ProcessDoc doc;
    ProcessView view;
};

} // namespace

TEST_F(DemoDiagram, EverySymbolIsAGraphicNamedByItsLabelsAtItsPlace)
{
    ASSERT_EQ(metamodel.result, 0);
    ASSERT_TRUE(notices.empty()) << notices.front();
    ASSERT_FALSE(view.has_no_diagram());
    // The diagram file's symbols in its order; the states and the control carry no label.
    const struct
    {
        const char* name;
        QRect rect;
    } symbols[] = {
        {"", on_screen(20, 120, 30, 30)},
        {"Check Delivery Note", on_screen(80, 110, 100, 50)},
        {"Enter Invoice", on_screen(220, 110, 100, 50)},
        {"Approve Invoice", on_screen(360, 110, 100, 50)},
        {"", on_screen(500, 120, 40, 30)},
        {"Post Ledger", on_screen(580, 40, 100, 50)},
        {"Payment Run Sheet", on_screen(580, 180, 100, 50)},
        {"File Paid Invoice", on_screen(720, 110, 100, 50)},
        {"Invoice Arrives, Trigger", on_screen(80, 230, 100, 50)},
        {"", on_screen(860, 120, 30, 30)},
        {"Invoices above 10000 are approved twice.", on_screen(360, 220, 170, 60)},
    };
    QAccessibleInterface* diagram = face();
    ASSERT_NE(diagram, nullptr);
    EXPECT_EQ(diagram->text(QAccessible::Name), QStringLiteral("Process view"));
    ASSERT_EQ(diagram->childCount(), int(std::size(symbols)));
    for (int i = 0; i < diagram->childCount(); ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* symbol = diagram->child(i);
        ASSERT_NE(symbol, nullptr);
        EXPECT_EQ(symbol->text(QAccessible::Name).toStdString(), symbols[i].name);
        EXPECT_EQ(symbol->role(), QAccessible::Graphic);
        EXPECT_EQ(symbol->rect(), symbols[i].rect);
        EXPECT_FALSE(symbol->state().selected);
        EXPECT_FALSE(symbol->state().offscreen);
        EXPECT_EQ(diagram->indexOfChild(symbol), i);
        EXPECT_EQ(symbol->parent(), diagram);
    }
}

TEST_F(DemoDiagram, TheClickedSymbolIsSelectedAndFoundAtItsPlace)
{
    QAccessibleInterface* diagram = face();
    ASSERT_EQ(diagram->childCount(), 11);
    view.OnLeftClick(270, 135); // "Enter Invoice"
    for (int i = 0; i < diagram->childCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bool(diagram->child(i)->state().selected), i == 2);
    }
    const QPoint centre = view.viewport()->mapToGlobal(QPoint(270, 135));
    EXPECT_EQ(diagram->childAt(centre.x(), centre.y()), diagram->child(2));
    EXPECT_FALSE(diagram->child(2)->state().focused) << "the view has no focus yet";
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.setFocus();
    ASSERT_TRUE(view.hasFocus());
    EXPECT_TRUE(diagram->child(2)->state().focused);
    EXPECT_FALSE(diagram->child(1)->state().focused);
    EXPECT_EQ(diagram->focusChild(), diagram->child(2));
}

TEST_F(DemoDiagram, ScrolledOutOfTheViewASymbolIsOffscreenAndAnotherDiagramGivesItsOwn)
{
    view.resize(300, 300);
    view.grab();
    QAccessibleInterface* diagram = face();
    ASSERT_EQ(diagram->childCount(), 11);
    EXPECT_FALSE(diagram->child(1)->state().offscreen);
    EXPECT_TRUE(diagram->child(9)->state().offscreen) << "the end state at x 860";

    // No diagram: no symbols, and a part asked after it is no longer valid.
    QAccessibleInterface* kept = diagram->child(1);
    view.RebuildPaintersFrom(nullptr);
    EXPECT_EQ(diagram->childCount(), 0);
    EXPECT_FALSE(kept->isValid());
}
