// The demo's features as a user sees them on screen, with the program's installed bitmaps and
// layouts: the process "Order to Pay" drawn in the colours its diagram file gives, with its
// labels and relations; its help page; the context menus of the tree, the list, the diagram and
// the history; its file-based activity opened, in the demo's viewer on the X server; the
// process header and the properties pane's fields chosen from the program's own menus; the
// sub-applications opened from their node; the history reopening a process; and Save As. The
// diagram's figures below are those of the demo back end's diagram file
// (standins/backend/demo/oabrtlindral/GetProcessDiagram/P10.tpd).
#include "DemoKit.h"

#include <panes/CLindralBrowser.h>
#include <panes/HtmlControl.h>
#include <panes/ShowFieldsDialog.h>
#include <panes/TextView.h>

#include <dialogs/SubApplDialog.h>

#include <diagrams/TextPainter.h>
#include <diagrams/sRelationPainter.h>

#include <model/status/BrowserControl.h>

#include <platform/FileDialog.h>
#include <platform/PopupMenu.h>
#include <platform/Shell.h>

#include <support/RecordingDesktop.h>

#include <shell/CommandIds.h>

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QUrl>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

using namespace demo_test;

namespace {

// Notes every menu the program shows and chooses nothing.
class MenuRecorder : public PopupMenuTracker
{
public:
    int track(const PopupMenu& menu, int, int) override
    {
        shown.push_back(menu.items().size());
        return 0;
    }
    std::vector<std::size_t> shown; // the number of items of each menu
};

// Notes the texts of every menu the program shows, without the mnemonic marks, and chooses the
// item whose text is `choose` when it is offered and enabled (nothing when it is empty).
class MenuTextRecorder : public PopupMenuTracker
{
public:
    int track(const PopupMenu& menu, int, int) override
    {
        std::vector<std::string> texts;
        int chosen = 0;
        for (const PopupMenu::Item& item : menu.items()) {
            std::string text;
            for (char c : item.text)
                if (c != '&')
                    text += c;
            texts.push_back(text);
            if (!choose.empty() && text == choose && !item.grayed && !item.separator)
                chosen = item.id;
        }
        shown.push_back(texts);
        return chosen;
    }
    std::vector<std::vector<std::string>> shown;
    std::string choose;
};

// The main menu's item at the path of texts (without the mnemonic marks), each menu on the way
// made ready as it is when the user opens it; null when there is none.
QAction* main_menu_item(QMainWindow& main, const std::vector<QString>& path)
{
    const auto plain = [](const QAction* action) {
        QString text = action->text();
        text.remove('&');
        return text.section('\t', 0, 0).trimmed();
    };
    QList<QAction*> actions = main.menuBar()->actions();
    for (std::size_t at = 0; at < path.size(); ++at) {
        QAction* found = nullptr;
        for (QAction* action : actions)
            if (!action->isSeparator() && action->isVisible() && plain(action) == path[at])
                found = action;
        if (!found || at + 1 == path.size())
            return found;
        QMenu* menu = found->menu();
        if (!menu)
            return nullptr;
        emit menu->aboutToShow();
        actions = menu->actions();
    }
    return nullptr;
}

class DemoTourTest : public DemoWindowTest
{
protected:
    void SetUp() override
    {
        DemoWindowTest::SetUp();
        // The program's start-up finds the browser control installed, as on a desktop.
        use_the_text_browser();
    }
    void TearDown() override
    {
        DemoWindowTest::TearDown();
        stop_using_the_text_browser();
    }
    // The demo signed on, with the program's installed files in their places, the work tree
    // open down to "Order to Pay".
    void open_tour()
    {
        ASSERT_NO_FATAL_FAILURE(set_up_demo());
        install_the_build_files();
        ASSERT_NO_FATAL_FAILURE(sign_on());
        ASSERT_NO_FATAL_FAILURE(find_the_process());
    }
    // Opens the item as a double click does, once the selection has settled.
    void open_item(QTreeWidgetItem* item)
    {
        tree->setCurrentItem(item);
        ASSERT_TRUE(serve_until([&] { return !tree->selection_pending(); }, 5000));
        tree->OnOpenTreeItem();
    }
    // Opens the file-based activity "Payment Run Sheet" of "Order to Pay", as a double click
    // does.
    void open_payment_run_sheet()
    {
        ASSERT_NO_FATAL_FAILURE(open_tour());
        ASSERT_NO_FATAL_FAILURE(expand(process));
        QTreeWidgetItem* activity = child_labelled(process, "Payment Run Sheet");
        ASSERT_NE(activity, nullptr);
        ASSERT_NO_FATAL_FAILURE(open_item(activity));
    }
    // Opens "Order to Pay": the Process page in front with its diagram drawn.
    void open_process()
    {
        ASSERT_NO_FATAL_FAILURE(open_item(process));
        view = child->GetInformationView()->GetProcessView();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(serve_until([&] { return !view->has_no_diagram(); }, 5000));
        ASSERT_TRUE(view->isVisible());
        settle();
    }
    // The caption of the diagram that the process view shows (its "description").
    std::string shown_caption() const
    {
        const sElement* shown = view->get_diagram();
        for (int i = 0; shown && i < shown->get_n_members(); ++i)
            if (shown->get_member(i)->is_of_type(sType("business_process_diagram")))
                shown = shown->get_member(i);
        const sValue value = shown ? shown->get_value(sKey("description")) : sValue();
        return std::string(value.is_nill() ? "" : value.get_string());
    }
    // The screen's picture of the process view's drawing area, and the model's point there.
    QImage grab_viewport() const
    {
        const QRect area = in_main(view->viewport());
        return main->screen()
            ->grabWindow(main->winId(), area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    QPoint on_screen(int x, int y) const { return view->device_transform().map(QPoint(x, y)); }
    // Scrolls the diagram, as the user does, until the model's rectangle is in sight, and takes
    // the screen's picture then.
    QImage showing(const QRect& model)
    {
        for (int round = 0; round < 3; ++round) {
            const QRect wanted = view->device_transform().mapRect(model).adjusted(-8, -8, 8, 8);
            const QRect area = view->viewport()->rect();
            if (area.contains(wanted))
                break;
            const auto shift = [](int low, int high, int area_low, int area_high) {
                return low < area_low ? low - area_low : high > area_high ? high - area_high : 0;
            };
            view->horizontalScrollBar()->setValue(
                view->horizontalScrollBar()->value() +
                shift(wanted.left(), wanted.right(), area.left(), area.right()));
            view->verticalScrollBar()->setValue(
                view->verticalScrollBar()->value() +
                shift(wanted.top(), wanted.bottom(), area.top(), area.bottom()));
            settle();
        }
        return grab_viewport();
    }

    MenuRecorder menus;
    ProcessView* view = nullptr;
};

bool close_to(QRgb pixel, QColor colour, int tolerance = 24)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance &&
           std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// A symbol of the diagram file: its id, its box in model units and its "lindral_color".
struct Symbol
{
    const char* id;
    int x, y, width, height;
    QColor colour;
    bool labelled;
};

const Symbol symbols[] = {
    {"S0", 20, 120, 30, 30, QColor(0, 170, 0), false},
    {"M10", 80, 110, 100, 50, QColor(255, 224, 160), true},
    {"A10", 220, 110, 100, 50, QColor(176, 208, 255), true},
    {"P11", 360, 110, 100, 50, QColor(192, 240, 192), true},
    {"C1", 500, 120, 40, 30, QColor(255, 192, 192), false},
    {"A11", 580, 40, 100, 50, QColor(176, 208, 255), true},
    {"M13", 80, 230, 100, 50, QColor(255, 255, 160), true},
    {"S9", 860, 120, 30, 30, QColor(200, 0, 0), false},
};

// The relations' "midpoints": their last segment, which ends at the destination.
struct Relation
{
    const char* id;
    QPoint from, to;
};

const Relation relations[] = {
    {"T1", {50, 135}, {80, 135}},   {"T2", {180, 135}, {220, 135}},
    {"T3", {320, 135}, {360, 135}}, {"T4", {460, 135}, {500, 135}},
    {"T5", {520, 65}, {580, 65}},   {"T6", {520, 205}, {580, 205}},
    {"T7", {770, 65}, {770, 110}},  {"T8", {770, 205}, {770, 160}},
    {"T9", {820, 135}, {860, 135}}, {"T10", {270, 255}, {270, 160}},
};

TEST_F(DemoTourTest, TheProcessIsDrawnInItsColoursWithItsLabelsAndItsRelations)
{
    ASSERT_NO_FATAL_FAILURE(open_tour());
    ASSERT_NO_FATAL_FAILURE(open_process());
    // The Process page is the information pane's page in front, captioned as the tab says.
    InformationView* information = child->GetInformationView();
    EXPECT_EQ(information->GetProcessView(), ProcessView::GetCurrentView());
    EXPECT_TRUE(grab_viewport().save(QString::fromStdString(demo + "/tour-process.png")));
    // The paper: a point of the diagram that nothing covers.
    const QRgb paper = showing(QRect(300, 300, 1, 1)).pixel(on_screen(300, 300));
    const auto marked = [&](QRgb pixel) { return !close_to(pixel, QColor(paper), 40); };

    for (const Symbol& symbol : symbols) {
        SCOPED_TRACE(symbol.id);
        const QImage shot = showing(QRect(symbol.x, symbol.y, symbol.width, symbol.height));
        // Filled with its colour: near the bottom left corner, inside the border, and for the
        // round symbols near the top of the middle, clear of their marks.
        const QPoint sample = symbol.labelled
                                  ? on_screen(symbol.x + 6, symbol.y + symbol.height - 6)
                                  : on_screen(symbol.x + symbol.width / 2, symbol.y + 5);
        EXPECT_GT(count_in(shot, QRect(sample - QPoint(1, 1), QSize(3, 3)),
                           [&](QRgb pixel) { return close_to(pixel, symbol.colour); }),
                  0)
            << std::hex << shot.pixel(sample);
        if (!symbol.labelled)
            continue;
        // Its label is readable: dark text pixels inside the box, on its colour.
        const QRect inside(on_screen(symbol.x + 4, symbol.y + 4),
                           on_screen(symbol.x + symbol.width - 4, symbol.y + symbol.height - 4));
        EXPECT_GT(count_in(shot, inside, ink), 10);
    }
    // The unauthorised activity (no object of the back end) is grey with its red mark; the
    // dimmed one shows the hatch instead of its colour.
    QImage shot = showing(QRect(720, 110, 100, 50));
    EXPECT_GT(count_in(shot, QRect(on_screen(720, 110), on_screen(820, 160)),
                       [](QRgb pixel) { return close_to(pixel, QColor(200, 0, 0), 30); }),
              4);
    EXPECT_EQ(count_in(shot, QRect(on_screen(724, 114), on_screen(816, 156)),
                       [](QRgb pixel) { return close_to(pixel, QColor(255, 224, 160), 8); }),
              0);
    shot = showing(QRect(580, 180, 100, 50));
    EXPECT_EQ(count_in(shot, QRect(on_screen(584, 184), on_screen(676, 226)),
                       [](QRgb pixel) { return close_to(pixel, QColor(232, 208, 255), 8); }),
              0);
    // A line along each relation: points between a fifth and two thirds of its last segment
    // have a drawn pixel next to them (the dimmed one is dotted).
    for (const Relation& relation : relations) {
        SCOPED_TRACE(relation.id);
        shot = showing(QRect(relation.from, relation.to).normalized());
        int near_line = 0;
        for (int step = 0; step < 5; ++step) {
            const double t = 0.2 + step * 0.12;
            const QPoint at = on_screen(
                relation.from.x() + static_cast<int>((relation.to.x() - relation.from.x()) * t),
                relation.from.y() + static_cast<int>((relation.to.y() - relation.from.y()) * t));
            near_line += count_in(shot, QRect(at - QPoint(2, 2), QSize(5, 5)), marked) > 0;
        }
        EXPECT_GE(near_line, 3);
    }
    // The labels of the control's two relations, "post" and "pay", stand beside their
    // relation: no point of the relation's line lies in the label's box, and the text is drawn.
    std::vector<std::string> labels;
    std::vector<std::pair<const TextPainter*, const sRelationPainter*>> on_relations;
    const std::function<void(sElement*)> collect = [&](sElement* e) {
        for (int i = 0; i < e->get_n_members(); ++i) {
            sElement* member = e->get_member(i);
            const auto* label = dynamic_cast<const TextPainter*>(member);
            const auto* relation = dynamic_cast<const sRelationPainter*>(e);
            if (label && relation)
                on_relations.emplace_back(label, relation);
            collect(member);
        }
    };
    collect(view->get_painter_root());
    for (const auto& [label, relation] : on_relations) {
        labels.push_back(label->get_text().toStdString());
        SCOPED_TRACE(labels.back());
        ASSERT_NE(label->get_region(), nullptr);
        const QRect box = label->get_region()->boundingRect();
        ASSERT_FALSE(box.isEmpty());
        const std::vector<QPoint>& points = relation->get_points();
        for (size_t i = 1; i < points.size(); ++i) {
            const QPoint from = points[i - 1];
            const QPoint to = points[i];
            const int steps = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
            for (int step = 0; step <= steps; ++step) {
                const QPoint at = from + (to - from) * step / std::max(steps, 1);
                EXPECT_FALSE(box.contains(at)) << "(" << at.x() << ", " << at.y() << ") in ("
                                               << box.x() << ", " << box.y() << ", "
                                               << box.width() << " x " << box.height() << ")";
            }
        }
        shot = showing(box);
        EXPECT_GT(count_in(shot, QRect(on_screen(box.left(), box.top()),
                                       on_screen(box.right() + 1, box.bottom() + 1)),
                           ink),
                  5);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"post", "pay"}));
    // The trigger activity's "Trigger" label above its right end, and the note in its area
    // colour with its text.
    shot = showing(QRect(80, 205, 100, 75));
    EXPECT_GT(count_in(shot, QRect(on_screen(110, 210), on_screen(180, 229)), ink), 10);
    shot = showing(QRect(360, 220, 170, 60));
    EXPECT_TRUE(close_to(shot.pixel(on_screen(364, 276)), QColor(255, 255, 200)))
        << std::hex << shot.pixel(on_screen(364, 276));
    EXPECT_GT(count_in(shot, QRect(on_screen(364, 224), on_screen(500, 276)), ink), 20);
    // The caption "Order to Pay" above the flow, from the diagram's "description".
    shot = showing(QRect(20, 10, 180, 30));
    EXPECT_GT(count_in(shot, QRect(on_screen(20, 10), on_screen(200, 40)), ink), 20);
}

TEST_F(DemoTourTest, TheContextMenusOfTheTreeTheListTheDiagramAndTheHistoryOpen)
{
    ScopedService<PopupMenuTracker*> recorder(popup_menu_tracker(), &menus);
    ASSERT_NO_FATAL_FAILURE(open_tour());
    const auto menus_after = [&](auto action) {
        const std::size_t before = menus.shown.size();
        action();
        settle();
        return menus.shown.size() > before && menus.shown.back() > 0;
    };
    // The tree: a right click on "Order to Pay".
    tree->scrollToItem(process);
    const QPoint in_tree = tree->visualItemRect(process).center();
    EXPECT_TRUE(menus_after(
        [&] { QTest::mouseClick(tree->viewport(), Qt::RightButton, Qt::NoModifier, in_tree); }));
    // The list: the selected role's processes.
    tree->setCurrentItem(role);
    ASSERT_TRUE(serve_until([&] { return !tree->selection_pending(); }, 5000));
    LindralListView* list = child->GetListView();
    ASSERT_TRUE(serve_until([&] { return list->topLevelItemCount() > 0; }, 5000));
    // The list pane that lists the role's processes lies below the information pane.
    const QRect list_area = in_main(list);
    const QRect information_area = in_main(child->GetInformationView());
    EXPECT_TRUE(list->isVisible());
    EXPECT_GE(list_area.top(), information_area.bottom());
    EXPECT_LT(list_area.left(), information_area.right());
    EXPECT_GT(list_area.right(), information_area.left());
    const QPoint in_list = list->visualItemRect(list->topLevelItem(0)).center();
    EXPECT_TRUE(menus_after([&] {
        QContextMenuEvent click(QContextMenuEvent::Mouse, in_list,
                                list->viewport()->mapToGlobal(in_list));
        QApplication::sendEvent(list->viewport(), &click);
    }));
    // The diagram: a right click on "Enter Invoice".
    ASSERT_NO_FATAL_FAILURE(open_process());
    const QPoint on_activity = on_screen(250, 150);
    EXPECT_TRUE(menus_after([&] {
        QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, on_activity);
    }));
    // The history: the process just opened, on the History tab.
    InformationView* information = child->GetInformationView();
    HistoryView* history = information->GetHistoryView();
    ASSERT_TRUE(serve_until([&] { return history->topLevelItemCount() > 0; }, 5000));
    for (int tab = 0; tab < information->get_tab_count() && !history->isVisible(); ++tab) {
        information->select_tab(tab);
        settle();
    }
    ASSERT_TRUE(history->isVisible());
    const QPoint in_history = history->visualItemRect(history->topLevelItem(0)).center();
    EXPECT_TRUE(menus_after([&] {
        QContextMenuEvent click(QContextMenuEvent::Mouse, in_history,
                                history->viewport()->mapToGlobal(in_history));
        QApplication::sendEvent(history->viewport(), &click);
    }));
}

TEST_F(DemoTourTest, TheHelpPageShowsTheHelpTextsUnderTheirHeadingsWithEveryImage)
{
    ASSERT_NO_FATAL_FAILURE(open_tour());
    ASSERT_NO_FATAL_FAILURE(expand(process));
    QTreeWidgetItem* help = nullptr;
    std::string labels;
    for (int i = 0; i < process->childCount() && !help; ++i) {
        labels += process->child(i)->text(0).toStdString() + "|";
        const auto* node = dynamic_cast<lxNode*>(tree->node_of(process->child(i)));
        const auto* object =
            node ? dynamic_cast<const sElement*>(node->get_core_object()) : nullptr;
        if (object && object->is_of_type(sType("help")))
            help = process->child(i);
    }
    ASSERT_NE(help, nullptr) << labels;
    ASSERT_NO_FATAL_FAILURE(open_item(help));
    TextView* page = child->GetInformationView()->GetTextView();
    ASSERT_NE(page, nullptr);
    QString shown;
    ASSERT_TRUE(serve_until(
        [&] {
            page->GetBrowser()->get_control()->fetch_text([&](const QString& text) { shown = text; });
            return shown.contains("approved twice");
        },
        5000))
        << shown.toStdString();
    EXPECT_TRUE(page->isVisible());
    // Each sentence of the back end's help file under its section's heading, in order.
    const char* in_order[] = {"Order to Pay",
                              "Specific Help",
                              "Order to Pay takes a supplier's invoice from the delivery",
                              "Invoices above 10000 are approved twice.",
                              "General Help",
                              "Each step of the process is an activity of the purchasing model.",
                              "Administrative Organization Help",
                              "The purchasing department owns this process."};
    qsizetype at = 0;
    for (const char* text : in_order) {
        const qsizetype found = shown.indexOf(QString::fromUtf8(text), at);
        EXPECT_GE(found, at) << text << "\n" << shown.toStdString();
        at = std::max(at, found);
    }
    // No broken image: every image and the background the page names is a file there.
    QFile written(QUrl(page->GetBrowser()->get_control()->location()).toLocalFile());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << written.fileName().toStdString();
    const QString html = QString::fromLatin1(written.readAll());
    const QRegularExpression named(R"re((?:src|background)="([^"]*)")re");
    int images = 0;
    for (auto match = named.globalMatch(html); match.hasNext();) {
        const QString file = match.next().captured(1);
        ++images;
        EXPECT_TRUE(QFile::exists(file.startsWith("file:") ? QUrl(file).toLocalFile() : file))
            << file.toStdString();
    }
    // The background, the help icon and the object's icon.
    EXPECT_EQ(images, 3);
    EXPECT_TRUE(grab_window().save(QString::fromStdString(demo + "/tour-help.png")));
}

TEST_F(DemoTourTest, ShowPropertiesOffersTheLayoutFieldsOfTheListedObjects)
{
    ASSERT_NO_FATAL_FAILURE(open_tour());
    std::vector<std::string> categories;
    std::vector<std::string> available;
    std::vector<std::string> selected;
    bool workflow_box = false;
    ScopedService<LindralListView::PropertiesDialogRunner> runner(
        LindralListView::properties_dialog_runner(), [&](LindralListView& pane) {
            ShowFieldsDialog dialog(pane.get_metamodel(), pane.get_object(), &pane);
            dialog.show();
            settle();
            for (int i = 0; i < dialog.category_box()->count(); ++i)
                categories.push_back(dialog.category_box()->itemText(i).toStdString());
            for (int i = 0; i < dialog.available_list()->count(); ++i)
                available.push_back(dialog.available_list()->item(i)->text().toStdString());
            for (int i = 0; i < dialog.selected_list()->count(); ++i)
                selected.push_back(dialog.selected_list()->item(i)->text().toStdString());
            workflow_box = dialog.workflow_box()->isVisible();
        });
    // The list pane's heading offers the command on a right click.
    MenuTextRecorder heading_menus;
    heading_menus.choose = "Customize Properties Pane...";
    ScopedService<PopupMenuTracker*> recorder(popup_menu_tracker(), &heading_menus);
    const auto customize_from_the_heading = [&](LindralListView* list) {
        QHeaderView* heading = list->header();
        const QPoint at(heading->sectionViewportPosition(0) + 5, heading->height() / 2);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, heading->viewport()->mapToGlobal(at));
        QApplication::sendEvent(heading->viewport(), &click);
        settle();
    };
    // The role's processes are listed; their category offers their ID beside the description
    // that the built-in layout shows.
    tree->setCurrentItem(role);
    ASSERT_TRUE(serve_until([&] { return !tree->selection_pending(); }, 5000));
    LindralListView* list = child->GetListView();
    ASSERT_TRUE(serve_until([&] { return list->topLevelItemCount() > 0; }, 5000));
    customize_from_the_heading(list);
    ASSERT_FALSE(heading_menus.shown.empty()) << "no menu on the heading";
    EXPECT_EQ(categories, std::vector<std::string>{"Processes"});
    EXPECT_EQ(selected, std::vector<std::string>{"Description"});
    EXPECT_EQ(available, std::vector<std::string>{"ID"});
    EXPECT_FALSE(workflow_box);

    // A process's members: its activities by kind, and its help texts.
    categories.clear();
    available.clear();
    tree->setCurrentItem(process);
    ASSERT_TRUE(serve_until([&] { return !tree->selection_pending(); }, 5000));
    ASSERT_TRUE(serve_until([&] { return list->topLevelItemCount() > 0; }, 5000));
    customize_from_the_heading(list);
    for (const char* category :
         {"Applications", "File-Based Activities", "Help Texts", "Manual Activities"})
        EXPECT_NE(std::find(categories.begin(), categories.end(), category), categories.end())
            << category;
    // The process's own definition lets the user add workflow attributes by name.
    EXPECT_TRUE(workflow_box);
}

TEST_F(DemoTourTest, ADoubleClickOnTheNestedProcessShowsItsOwnDiagram)
{
    ASSERT_NO_FATAL_FAILURE(open_tour());
    ASSERT_NO_FATAL_FAILURE(open_process());
    ASSERT_EQ(shown_caption(), "Order to Pay");
    // "Approve Invoice" (P11) at (360, 110), 100 by 50.
    showing(QRect(360, 110, 100, 50));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, on_screen(410, 150));
    EXPECT_TRUE(serve_until([&] { return shown_caption() == "Approve Invoice"; }, 5000))
        << shown_caption();
    // Its symbols in their colours too: "Sign Off" at (80, 50).
    settle();
    const QImage shot = showing(QRect(80, 50, 100, 50));
    EXPECT_TRUE(close_to(shot.pixel(on_screen(86, 94)), QColor(255, 224, 160)))
        << std::hex << shot.pixel(on_screen(86, 94));
}

TEST_F(DemoTourTest, TheApplicationsMenuOffersRolesAndPropertiesItsSubapplicationsItsChildNode)
{
    MenuTextRecorder texts;
    ScopedService<PopupMenuTracker*> recorder(popup_menu_tracker(), &texts);
    ASSERT_NO_FATAL_FAILURE(open_tour());
    ASSERT_NO_FATAL_FAILURE(expand(process));
    QTreeWidgetItem* application = child_labelled(process, "Enter Invoice");
    ASSERT_NE(application, nullptr);
    tree->scrollToItem(application);
    const QPoint at = tree->visualItemRect(application).center();
    QTest::mouseClick(tree->viewport(), Qt::RightButton, Qt::NoModifier, at);
    settle();
    ASSERT_FALSE(texts.shown.empty());
    std::string listed;
    bool roles = false, properties = false, subapplications = false;
    for (const std::string& text : texts.shown.back()) {
        listed += text + "|";
        QString folded = QString::fromStdString(text).toLower();
        folded.remove('-');
        roles = roles || folded.startsWith("role");
        properties = properties || folded.startsWith("properties");
        subapplications = subapplications || folded.contains("subapplication");
    }
    EXPECT_TRUE(roles) << listed;
    EXPECT_TRUE(properties) << listed;
    EXPECT_FALSE(subapplications) << listed;
    // The sub-applications are the application's first child node, labelled with the
    // application's name, which Open opens.
    ASSERT_NO_FATAL_FAILURE(expand(application));
    ASSERT_GE(application->childCount(), 1);
    QTreeWidgetItem* first = application->child(0);
    const auto* node = dynamic_cast<lxNode*>(tree->node_of(first));
    const auto* object = node ? dynamic_cast<const sElement*>(node->get_core_object()) : nullptr;
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->is_of_type(sType("subapplications")));
    EXPECT_EQ(first->text(0), "Enter Invoice");
    // Open on its menu shows the sub-applications that the back end gives for it: ID,
    // description and authorization.
    std::vector<std::string> rows;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<SubApplDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            for (int i = 0; i < dialog->list()->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* row = dialog->list()->topLevelItem(i);
                rows.push_back(
                    (row->text(0) + "|" + row->text(1) + "|" + row->text(2)).toStdString());
            }
            dialog->reject();
        }
    });
    watcher.start(100);
    texts.choose = "Open";
    tree->scrollToItem(first);
    QTest::mouseClick(tree->viewport(), Qt::RightButton, Qt::NoModifier,
                      tree->visualItemRect(first).center());
    EXPECT_TRUE(serve_until([&] { return !rows.empty(); }, 10000)) << "no sub-applications shown";
    EXPECT_EQ(rows, (std::vector<std::string>{"A10-1|Credit Notes|Full access",
                                              "A10-2|Recurring Invoices|Display only"}));
}

TEST_F(DemoTourTest, TheFileBasedActivityOpensTheFileTheDemoInstalled)
{
    RecordingDesktop desktop;
    ScopedService<ShellService*> recorder(shell_service(), &desktop);
    ASSERT_NO_FATAL_FAILURE(open_payment_run_sheet());
    ASSERT_TRUE(serve_until([&] { return !desktop.opened.empty(); }, 5000));
    EXPECT_EQ(desktop.opened, std::vector<std::string>{demo + "/home/Documents/payment-run.txt"});
    EXPECT_TRUE(std::filesystem::exists(desktop.opened.front()));
    EXPECT_TRUE(desktop.started.empty());
    EXPECT_TRUE(prompts.texts.empty());
}

// The History tab lists the processes opened, the nested one too; a double click on a row opens
// that process again.
TEST_F(DemoTourTest, TheHistoryListsTheProcessesOpenedAndADoubleClickOpensOneAgain)
{
    ASSERT_NO_FATAL_FAILURE(open_tour());
    ASSERT_NO_FATAL_FAILURE(open_process());
    ASSERT_EQ(shown_caption(), "Order to Pay");
    showing(QRect(360, 110, 100, 50));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, on_screen(410, 150));
    ASSERT_TRUE(serve_until([&] { return shown_caption() == "Approve Invoice"; }, 5000))
        << shown_caption();
    InformationView* information = child->GetInformationView();
    HistoryView* history = information->GetHistoryView();
    const auto rows = [&] {
        std::vector<std::string> labels;
        for (int i = 0; i < history->topLevelItemCount(); ++i)
            labels.push_back(history->topLevelItem(i)->text(1).toStdString());
        return labels;
    };
    ASSERT_TRUE(serve_until([&] { return rows().size() >= 2; }, 5000));
    EXPECT_EQ(rows(), (std::vector<std::string>{"Order to Pay", "Approve Invoice"}));
    ASSERT_TRUE(information->select_page(InformationView::Page::history));
    settle();
    ASSERT_TRUE(history->isVisible());
    QTreeWidgetItem* first = history->topLevelItem(0);
    const QPoint at = history->visualItemRect(first).center();
    QTest::mouseClick(history->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(history->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(serve_until([&] { return shown_caption() == "Order to Pay"; }, 5000))
        << shown_caption();
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(prompts.texts.empty());
}

// File / Save As in the program's own file dialog: a name typed without an extension is saved
// as a ".lxd" document in the demo's Documents folder.
TEST_F(DemoTourTest, SaveAsSavesANameTypedWithoutAnExtensionAsALindralDocument)
{
    ASSERT_NO_FATAL_FAILURE(open_tour());
    ScopedService<FileDialogPresenter*> real_dialog(file_dialog_presenter(), nullptr);
    const std::string folder = demo + "/home/Documents";
    bool typed = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (!dialog || !dialog->isVisible() || typed)
                continue;
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (!name)
                continue;
            typed = true;
            dialog->setDirectory(QString::fromStdString(folder));
            name->selectAll();
            QTest::keyClicks(name, "tour-workplace");
            QTest::keyClick(name, Qt::Key_Return);
        }
    });
    watcher.start(100);
    QAction* save_as = main_menu_item(*main, {"File", "Save As..."});
    ASSERT_NE(save_as, nullptr);
    ASSERT_TRUE(serve_until([&] { return save_as->isEnabled(); }, 5000));
    save_as->trigger();
    EXPECT_TRUE(typed) << "no file dialog";
    const std::string saved = folder + "/tour-workplace.lxd";
    EXPECT_EQ(child->GetDocument() ? child->GetDocument()->GetPathName() : std::string(), saved);
    EXPECT_TRUE(std::filesystem::exists(saved)) << saved;
    EXPECT_FALSE(std::filesystem::exists(folder + "/tour-workplace"));
    EXPECT_TRUE(prompts.texts.empty());
}

// The processes running the program `name` (the last part of their first argument) with their
// arguments.
std::vector<std::pair<pid_t, std::vector<std::string>>> processes_of(const std::string& name)
{
    std::vector<std::pair<pid_t, std::vector<std::string>>> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        std::vector<std::string> arguments;
        for (std::string argument; std::getline(in, argument, '\0');)
            arguments.push_back(argument);
        if (!arguments.empty() &&
            std::filesystem::path(arguments.front()).filename().string() == name)
            found.emplace_back(pid_t(std::stol(pid)), arguments);
    }
    return found;
}

// The X server's tree of windows, as xwininfo lists it.
std::string x_windows()
{
    std::string listed;
    if (FILE* pipe = ::popen("xwininfo -root -tree 2>/dev/null", "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            listed.append(buffer, n);
        ::pclose(pipe);
    }
    return listed;
}

// The desktop opens the document itself: the demo's program for text files (xmessage, which
// scripts/install-deps.sh installs with x11-utils) shows it in a window of its own. The X server's
// desktop is needed; the offscreen platform opens no documents.
TEST_F(DemoTourTest, TheFileBasedActivitysFileOpensInTheDemosTextViewer)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "the desktop's programs need the X server (DemoWindowUnderXvfb)";
    ASSERT_NO_FATAL_FAILURE(open_payment_run_sheet());
    const std::string file = demo + "/home/Documents/payment-run.txt";
    pid_t viewer = 0;
    const auto showing = [&] {
        for (const auto& [pid, arguments] : processes_of("xmessage"))
            if (std::find(arguments.begin(), arguments.end(), file) != arguments.end())
                viewer = pid;
        return viewer != 0 && x_windows().find("(\"xmessage\" \"Xmessage\")") != std::string::npos;
    };
    EXPECT_TRUE(serve_until(showing, 20000)) << "no viewer shows " << file << "\n" << x_windows();
    if (viewer != 0)
        ::kill(viewer, SIGTERM);
    EXPECT_TRUE(prompts.texts.empty());
}

} // namespace

TEST_F(DemoTourTest, ShowProcessHeaderDrawsTheProcessHeaderWithItsTexts)
{
    ASSERT_NO_FATAL_FAILURE(open_tour());
    ASSERT_NO_FATAL_FAILURE(open_process());
    ASSERT_FALSE(view->IsProcessHeaderShown());
    // The header's place in the demo diagram, blank while the header is off.
    const QRect header(600, 250, 200, 35);
    QImage shot = showing(header);
    const int before = count_in(shot, QRect(on_screen(600, 250), on_screen(800, 285)), ink);
    // View / Active Business Process / Show Process Header in the main window's menu.
    const std::vector<QString> path{"View", "Active Business Process", "Show Process Header"};
    QAction* item = main_menu_item(*main, path);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    settle();
    ASSERT_TRUE(view->IsProcessHeaderShown());
    shot = showing(header);
    const int after = count_in(shot, QRect(on_screen(600, 250), on_screen(800, 285)), ink);
    EXPECT_GT(after, before + 20) << "the header's keys and values are drawn";
    EXPECT_TRUE(shot.save(QString::fromStdString(demo + "/tour-header.png")));
    // The same command hides it again.
    item = main_menu_item(*main, path);
    ASSERT_NE(item, nullptr);
    item->trigger();
    settle();
    EXPECT_FALSE(view->IsProcessHeaderShown());
    shot = showing(header);
    EXPECT_LE(count_in(shot, QRect(on_screen(600, 250), on_screen(800, 285)), ink), before + 5);
}
