// A real drag on an X server of its own: the pointer is pressed on a source window, which starts
// the drag, and moved by the X test extension onto an atom of the control's tree, where it is let
// go. The drop target must light the atom and route the link to it, as a user's drag would.
#include <support/PortalAtomKit.h>

#include <sitewalker/ui/CDropTarget.h>
#include <sitewalker/ui/CTbTreeCtrl.h>

#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

bool move_pointer(QPoint global)
{
    return xdotool(
        {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

// Starts the drag of a link when pressed, as a page or the program's trees do.
class DragSource final : public QWidget
{
public:
    Qt::DropAction result = Qt::IgnoreAction;
    std::function<void()> while_dragging;

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setText(QStringLiteral("kvnp://portal.test:8080/ERP/x"));
        drag->setMimeData(data);
        QTimer::singleShot(300, this, [this] { while_dragging(); });
        result = drag->exec(Qt::CopyAction | Qt::LinkAction);
    }
};

class RealDragTest : public PortalAtomTest
{
};

TEST_F(RealDragTest, ALinkDraggedOntoAnAtomLightsItAndIsRoutedToIt)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
        << "runs on the X server that xvfb-run gives it";
    WebToolBar* toolbar = add_toolbar("http", 5);
    deliver("#Version=30000\r\n#Location=Portal\r\n#View=1\r\n#FULL=1\r\n#URL=portal.test:8080\r\n"
            "@Links\r\n11\tInbox\tportal.test:8080\tp/Report/in\timg/in.bmp\terp\t0\t\r\n"
            "12\tNotes\tportal.test:8080\tp/Data/notes\timg/n.bmp\terp\t0\t\r\n");

    QWidget control;
    control.setGeometry(300, 100, 300, 250);
    CTbTreeCtrl tree(&control, nullptr, false);
    tree.setGeometry(0, 40, 300, 200);
    toolbar->SetWindows(&tree, nullptr);
    tree.Fill(*toolbar, true);
    tree.expandAll();
    CDropTarget target(*plugin.record->toolbars, &control);
    target.RegisterTree(tree.viewport());
    control.show();
    DragSource source;
    source.setGeometry(20, 100, 150, 150);
    source.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&source));

    const auto found =
        tree.findItems(QStringLiteral("Inbox"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty());
    const QPoint over_inbox = tree.viewport()->mapToGlobal(tree.visualItemRect(found[0]).center());
    WebAtom* lit = nullptr;
    source.while_dragging = [&] {
        // A few steps, as a hand moves: the target hears enter and moves before the drop.
        for (int step = 1; step <= 4; ++step) {
            const QPoint from = source.mapToGlobal(QPoint(75, 75));
            (void)move_pointer(from + (over_inbox - from) * step / 4);
            QTest::qWait(100);
        }
        lit = tree.GetDropHighlight();
        (void)xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    };
    ASSERT_TRUE(move_pointer(source.mapToGlobal(QPoint(75, 75))));
    QTest::qWait(100);
    ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.opened.empty(); }, 5000));

    EXPECT_EQ(lit, CTbTreeCtrl::AtomOf(found[0]));
    EXPECT_EQ(host.opened, std::vector<std::string>{
                               "http://portal.test:8080/kvnp$30000/p/Report/in<portal.test:8080/"
                               "ERP/x _blank"});
    EXPECT_NE(source.result, Qt::IgnoreAction);
}

} // namespace
