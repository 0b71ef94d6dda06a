/*
 * Builds the window around one document and fits panes, bars and menus to that document's
 * settings. The layout methods reach the settings through record(), which is null once the core no
 * longer has the document, and they then skip what depends on it. Showing, hiding and querying a
 * pane go through GetPaneSplitter(), which turns the pane's number into a splitter and a cell.
 * Activating a frame adjusts the main window, which the frames share, to its document: bars first,
 * then the submenus that depend on the release. Closing is handed to the document, whose closing
 * destroys the frame.
 */
#include <app/CChildFrame.h>

#include <app/CLindralApp.h>
#include <app/CLindralDoc.h>
#include <app/CLindralView.h>
#include <app/CMainFrame.h>
#include <app/SessionEnd.h>

#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <document/PaneSizes.h>
#include <model/bus/InternedWord.h>
#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <panes/InformationView.h>
#include <panes/LindralListView.h>
#include <panes/NavigationView.h>
#include <shell/CLindralSplitter.h>
#include <shell/CLindralStatusBar.h>
#include <shell/CommandIds.h>

#include <kesto/sElement.h>

#include <platform/AsciiText.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <cstring>
#include <string>
#include <string_view>

namespace {

CChildFrame::WorkBarMaker& work_bar_maker()
{
    static CChildFrame::WorkBarMaker maker;
    return maker;
}

CChildFrame* last_activated = nullptr; // not owned; cleared by its destructor

// The pane's cell in the frame's own array of panes.
int index_of(Pane pane)
{
    // Relies on the Pane values running from 0 to 3 in the order work bar, navigation,
    // information, list, which is how the constructor fills the array.
    return static_cast<int>(pane);
}

// Attribute keys of the layout settings that the vocabulary does not hold.
constexpr auto& tabs_key = interned_word<sKey, "tabs">;
constexpr auto& standard_key = interned_word<sKey, "standard">;
constexpr auto& status_key = interned_word<sKey, "status">;
constexpr auto& runprogram_key = interned_word<sKey, "runprogram">;

bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    return ascii_equal_ignoring_case(a, b);
}

// The release submenus: the tree submenu starts with Help of the filters, the process submenu
// with the process help.
struct MenuItem
{
    int id; // 0: a separator
    const char* text;
};
struct ReleaseMenu
{
    // The command id by which a submenu is recognised. Both releases' versions start with the same
    // id, so a submenu already replaced is found again when the release changes.
    int first_id;
    bool release4;
    // Becomes the filled menu's object name, by which fill_menu() sees that the menu already has
    // these items.
    const char* name;
    std::vector<MenuItem> items;
};
// `items` and after them what both releases' process submenus end with: the zoom, the parts of
// the diagram shown, the roles and the properties.
std::vector<MenuItem> with_diagram_items(std::vector<MenuItem> items)
{
    items.insert(items.end(), {{0, ""},
                               {command_id::ActualSize, "A&ctual Size"},
                               {command_id::FitInWindow, "&Fit in Window"},
                               {command_id::ZoomIn, "Zoom &In"},
                               {command_id::ZoomOut, "Zoom &Out"},
                               {0, ""},
                               {command_id::ShowParentProcess, "Show Pare&nt Process"},
                               {command_id::ShowProcessHeader, "Show Pro&cess Header"},
                               {command_id::ShowExternalCodes, "Show &External Codes"},
                               {0, ""},
                               {command_id::ProcessRoles, "&Role(s)"},
                               {command_id::ProcessProperties, "&Properties"}});
    return items;
}

const std::vector<ReleaseMenu>& release_menus()
{
    // At most one row matches a given first id and release. The items of a row must begin with its
    // first_id, or the submenu could not be recognised again once it was filled.
    static const std::vector<ReleaseMenu> menus = {
        {command_id::FilterHelp,
         true,
         "TreeT4",
         {{command_id::FilterHelp, "&Help"},
          {command_id::FilterSupportApp, "&Utilities"},
          {command_id::FilterApplication, "&Tevo sessions"},
          {command_id::FilterManual, "&Manual Activities"},
          {command_id::FilterFileBased, "Helper &Applications"},
          {command_id::FilterRepeating, "&Repeating Tevo sessions"},
          {0, ""},
          {command_id::OnlyMainProcesses, "&Only Main Processes"}}},
        {command_id::FilterHelp,
         false,
         "TreeT5",
         {{command_id::FilterHelp, "&Help"},
          {command_id::FilterUrl, "&URL"},
          {command_id::FilterSupportApp, "&Supp&ort Applications"},
          {command_id::FilterApplication, "App&lications"},
          {command_id::FilterManual, "Manual A&ctivities"},
          {command_id::FilterFileBased, "&File Based Activities"},
          {command_id::FilterRepeating, "&Repeating Applications"},
          {0, ""},
          {command_id::OnlyMainProcesses, "&Only Main Processes"}}},
        {command_id::ProcessHelp, true, "ActiveBusinessProcessT4",
         with_diagram_items(
             {{command_id::ProcessHelp, "&Help"}, {command_id::ProcessSupportApp, "Utilities"}})},
        {command_id::ProcessHelp, false, "ActiveBusinessProcessT5",
         with_diagram_items({{command_id::ProcessHelp, "&Help"},
                             {command_id::ProcessUrl, "&URL"},
                             {command_id::ProcessSupportApp, "Support App&lication(s)"}})},
    };
    return menus;
}

// Refills `menu` with the items of `wanted` unless it holds them already; each item carries its
// command id and goes through the main frame's routing.
void fill_menu(QMenu* menu, const ReleaseMenu& wanted, QMainWindow* main)
{
    if (menu->objectName() == QLatin1String(wanted.name))
        return;
    menu->clear();
    menu->setObjectName(QLatin1String(wanted.name));
    // Without a CMainFrame the items are still made, but triggering them does nothing.
    auto* frame = dynamic_cast<CMainFrame*>(main);
    for (const MenuItem& item : wanted.items) {
        if (item.id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromUtf8(item.text));
        action->setData(item.id);
        if (frame)
            QObject::connect(action, &QAction::triggered, frame,
                             [frame, id = item.id] { frame->route_command(id); });
    }
    // Connected once per menu, however often its items change.
    if (frame && !menu->property("lindral_updates").toBool()) {
        // The mark sits on the menu itself, so it outlasts clear(), which removes only actions.
        // The handler reads the actions at each opening and so covers items put in by a later
        // refill.
        menu->setProperty("lindral_updates", true);
        QObject::connect(menu, &QMenu::aboutToShow, frame, [frame, menu] {
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    frame->update_action(action);
        });
    }
}

// Walks the submenus below `menu` and refills those that match a row of release_menus(). For
// release 4, a submenu whose first item is FilterHelp becomes "TreeT4" and one starting with
// ProcessHelp becomes "ActiveBusinessProcessT4"; others are searched for such submenus in turn.
void replace_release_menus(QMenu* menu, bool release4, QMainWindow* main, int depth)
{
    for (QAction* action : menu->actions()) {
        QMenu* submenu = action->menu();
        if (!submenu)
            continue;
        const QList<QAction*> items = submenu->actions();
        // An empty submenu, or a first item that carries no number, gives 0, the id that stands
        // for a separator in the tables.
        const int first = items.isEmpty() ? 0 : items.front()->data().toInt();
        bool replaced = false;
        for (const ReleaseMenu& wanted : release_menus())
            if (wanted.first_id == first && wanted.release4 == release4) {
                fill_menu(submenu, wanted, main);
                replaced = true;
            }
        // A replaced submenu is not entered, as its new items have no submenus. The walk starts at
        // depth 0 and goes down while depth is below 4, so it looks at five levels of menus at
        // most.
        if (!replaced && depth < 4)
            replace_release_menus(submenu, release4, main, depth + 1);
    }
}

// Prefers the application's main window and falls back to the top-level window above the frame's
// parent when there is no application object or it has no window. Null when neither is there or
// the one found is no QMainWindow.
QMainWindow* main_window_of(QWidget* frame)
{
    QWidget* main = nullptr;
    if (CLindralApp* app = CLindralApp::instance())
        main = app->GetMainWindow();
    if (!main && frame->parentWidget())
        main = frame->parentWidget()->window();
    return qobject_cast<QMainWindow*>(main);
}

} // namespace

// Takes effect for frames made afterwards: the maker is called in the constructor, and existing
// frames keep their pane 0.
void CChildFrame::SetWorkBarMaker(WorkBarMaker maker)
{
    work_bar_maker() = std::move(maker);
}

CChildFrame::CChildFrame(CLindralDoc* doc, QWidget* parent) : QMdiSubWindow(parent), document(doc)
{
    // The template deletes the frame, so Qt must not delete it on closing as well.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowIcon(ProgramIcon());
    view = new CLindralView(this, doc);
    outer = new CLindralSplitter(Qt::Horizontal, this);
    outer->setChildrenCollapsible(false);
    QWidget* bar = work_bar_maker() ? work_bar_maker()(*this) : nullptr;
    // An empty widget also stands in when the maker returns null. The outer splitter thus has its
    // first column in each case, and the column numbers used elsewhere hold.
    panes[0] = bar ? bar : new QWidget;
    outer->addWidget(panes[0]);
    navigation = new NavigationView;
    panes[1] = navigation;
    outer->addWidget(navigation);
    inner = new CLindralSplitter(Qt::Vertical);
    inner->setChildrenCollapsible(false);
    // Added third, the inner splitter becomes column 2, the number that ShowPane() and HidePane()
    // use for it.
    outer->addWidget(inner);
    information = new InformationView;
    panes[2] = information;
    inner->addWidget(information);
    list = new LindralListView;
    panes[3] = list;
    inner->addWidget(list);
    setWidget(outer);
    // Needs both splitters filled, since it sets sizes for three columns and two rows.
    restore_pane_sizes();

    connect(this, &QMdiSubWindow::aboutToActivate, this, [this] { activated(); });
    // The window's own Move and Maximize stay off: the frame keeps its maximised place.
    if (QMenu* system = systemMenu())
        connect(system, &QMenu::aboutToShow, this, [system] {
            // An entry is recognised by its label without the mnemonic mark, so "&Move" counts as
            // "Move". Once tagged, it is known by its id even if the label changes. The loop runs
            // at each opening, so an entry enabled in the meantime is disabled again before the
            // menu shows.
            for (QAction* item : system->actions()) {
                const QString text = item->text().remove('&');
                if (text == "Move")
                    item->setData(command_id::SystemMove);
                else if (text == "Maximize")
                    item->setData(command_id::SystemMaximize);
                const int id = item->data().toInt();
                if (id == command_id::SystemMove || id == command_id::SystemMaximize)
                    item->setEnabled(false);
            }
        });
    // The active pane changes only when the focus lands on a pane or inside one. Focus that goes
    // to a toolbar, to another frame or nowhere (`now` is null) leaves the last pane remembered,
    // so commands still have a pane to act on.
    focus_follower =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            for (Pane pane : all_panes)
                if (QWidget* widget = GetPane(pane);
                    now && (widget == now || widget->isAncestorOf(now)))
                    active_pane = pane;
        });
    // A filter on the application sees a key before the widget that has the focus does. Qt drops
    // the filter when this frame is destroyed.
    qApp->installEventFilter(this);
}

CChildFrame::~CChildFrame()
{
    QObject::disconnect(focus_follower);
    // Otherwise the next frame to be activated would read a destroyed one.
    if (last_activated == this)
        last_activated = nullptr;
}

OC_Document* CChildFrame::record() const
{
    // Asked of the core: while the document closes its record goes first and the document's
    // own pointer to it is stale.
    if (!document || !ObjectCore::exists())
        return nullptr;
    return ObjectCore::instance().find_document(document);
}

CLindralSplitter* CChildFrame::GetPaneSplitter(Pane pane, int* index) const
{
    // The work bar and the navigation pane are the outer splitter's first columns; the
    // information and list panes the inner splitter's rows.
    const int n = index_of(pane);
    // The remainder is the cell within the splitter: navigation is 1, so cell 1 of the outer
    // splitter; information is 2, so cell 0 of the inner one; list is 3, so cell 1 of the inner
    // one. A caller that needs only the splitter may pass null.
    if (index)
        *index = n % 2;
    return n < 2 ? outer : inner;
}

QWidget* CChildFrame::GetPane(Pane pane) const
{
    return panes[index_of(pane)];
}

void CChildFrame::ShowPane(Pane pane)
{
    int index = 0;
    GetPaneSplitter(pane, &index)->ShowPane(index);
    // A visible row needs its column: with column 2 hidden, showing the list first shows row 1 of
    // the inner splitter and then the column around it.
    if (inner->IsPaneVisible(0) || inner->IsPaneVisible(1))
        outer->ShowPane(2);
}

void CChildFrame::HidePane(Pane pane)
{
    int index = 0;
    GetPaneSplitter(pane, &index)->HidePane(index);
    // Column 2 goes only when both of its rows are hidden. Hiding the information pane while the
    // list is visible ends here; hiding the list as well goes on to hide the column.
    if (inner->IsPaneVisible(0) || inner->IsPaneVisible(1))
        return;
    outer->HidePane(2);
}

bool CChildFrame::IsPaneVisible(Pane pane) const
{
    int index = 0;
    return GetPaneSplitter(pane, &index)->IsPaneVisible(index);
}

void CChildFrame::TogglePane(Pane pane)
{
    if (IsPaneVisible(pane))
        HidePane(pane);
    else
        ShowPane(pane);
}

void CChildFrame::restore_pane_sizes()
{
    OC_Document* doc = record();
    QMainWindow* main = main_window_of(this);
    // Without a record or a main window the splitters keep the sizes they have.
    if (!doc || !main)
        return;
    const PaneSizes sizes = ::RestorePaneSizes(*doc, main->width(), main->height());
    outer->SetInitialSizes({sizes.columns[0], sizes.columns[1], sizes.columns[2]});
    inner->SetInitialSizes({sizes.rows[0], sizes.rows[1]});
}

void CChildFrame::RestorePaneLayout()
{
    if (OC_Document* doc = record()) {
        auto pane_element = [doc](const sType& type) {
            return doc->get_settings(types::gct, {type});
        };
        auto apply = [this](Pane pane, const sElement* element) {
            // Only the exact text "0" hides a pane; with any other text it is shown.
            if (text_of(element, keys::visible) == "0")
                HidePane(pane);
            else
                ShowPane(pane);
        };
        auto apply_tabs = [](TabView* view, const sElement* element) {
            // Any text other than "bottom", in whatever letter case, puts the tabs on top.
            if (equals_ignoring_case(text_of(element, tabs_key()), "bottom"))
                view->set_tabs_bottom();
            else
                view->set_tabs_top();
        };
        apply(Pane::work_bar, pane_element(types::shortcutbar));
        if (navigation) {
            const sElement* element = pane_element(types::navigation_pane);
            apply(Pane::navigation, element);
            apply_tabs(navigation, element);
        }
        if (information) {
            const sElement* element = pane_element(types::information_pane);
            apply(Pane::information, element);
            apply_tabs(information, element);
        }
        apply(Pane::list, pane_element(types::list_view));
    }
    // Called without a record too: the run-program bar is then hidden, while the menus stay as
    // they are.
    ApplyToolbarSettings();
    UpdateTreeMenus();
}

void CChildFrame::SavePaneLayout()
{
    OC_Document* doc = record();
    if (!doc)
        return;
    // Writes the words that RestorePaneLayout() reads back, "1" or "0" here and "top" or "bottom"
    // below, so the two methods have to change together. The element is returned so that the tab
    // position can go into the same one as the visibility.
    auto store = [this, doc](Pane pane, const sType& type) {
        sElement* element = doc->get_settings(types::gct, {type});
        set_attribute(element, keys::visible, IsPaneVisible(pane) ? "1" : "0");
        return element;
    };
    store(Pane::work_bar, types::shortcutbar);
    if (navigation)
        set_attribute(store(Pane::navigation, types::navigation_pane), tabs_key(),
                      navigation->has_tabs_on_top() ? "top" : "bottom");
    if (information)
        set_attribute(store(Pane::information, types::information_pane), tabs_key(),
                      information->has_tabs_on_top() ? "top" : "bottom");
    store(Pane::list, types::list_view);
}

void CChildFrame::SavePaneSizes()
{
    OC_Document* doc = record();
    if (!doc)
        return;
    std::vector<PaneCell> columns;
    for (int i = 0; i < outer->GetColumnCount(); ++i) {
        QWidget* view = outer->GetPane(0, i);
        PaneCell cell;
        // The view is told by comparing it with this frame's own widgets, not by its position. One
        // that is not recognised is still recorded, as `other`, so the vector keeps one entry for
        // each column in splitter order.
        cell.view = view == GetPane(Pane::work_bar)     ? PaneView::work_bar
                    : view == GetPane(Pane::navigation) ? PaneView::navigation
                    : view == inner                     ? PaneView::inner_splitter
                                                        : PaneView::other;
        cell.size = outer->GetCurrentSize(i);
        columns.push_back(cell);
    }
    std::vector<PaneCell> rows;
    for (int j = 0; j < inner->GetRowCount(); ++j) {
        // Row first, then column: the inner splitter's panes are (0, 0) and (1, 0), while the loop
        // above goes through (0, 0), (0, 1) and so on.
        QWidget* view = inner->GetPane(j, 0);
        PaneCell cell;
        cell.view = view == GetPane(Pane::information) ? PaneView::information
                    : view == GetPane(Pane::list)      ? PaneView::list
                                                       : PaneView::other;
        cell.size = inner->GetCurrentSize(j);
        rows.push_back(cell);
    }
    ::SavePaneSizes(*doc, columns, rows);
}

void CChildFrame::ApplyToolbarSettings()
{
    // The bars belong to the main window, not to the frame, so the settings applied last are the
    // ones in force; activated() applies them again when another frame takes over.
    auto* main = dynamic_cast<CMainFrame*>(main_window_of(this));
    if (!main)
        return;
    OC_Document* doc = record();
    const sElement* bars = doc ? doc->get_settings(types::gct, {types::toolbars}) : nullptr;
    // Shown or hidden as recorded, without recording again.
    if (QToolBar* standard = main->GetToolBar(bar_number::standard))
        standard->setVisible(text_of(bars, standard_key()) != "0");
    // Hidden whatever the document's settings say.
    if (QToolBar* worklist = main->GetToolBar(bar_number::worklist))
        worklist->hide();
    if (CLindralStatusBar* status = main->GetStatusBar())
        status->setVisible(text_of(bars, status_key()) != "0");
    // The run-program bar only for a document that reaches the back end's menus.
    const bool run_program = doc && doc->get_erp_root() && text_of(bars, runprogram_key()) != "0";
    if (QToolBar* run = main->GetToolBar(bar_number::run_program))
        run->setVisible(run_program);
    // The box is not filled for a hidden bar. As this runs at each activation, the box is filled
    // anew when a frame whose document shows the bar comes to the front.
    if (run_program)
        main->FillRunProgramBox();
}

void CChildFrame::UpdateTreeMenus()
{
    OC_Document* doc = record();
    QMainWindow* main = main_window_of(this);
    if (!doc || !main)
        return;
    // One document's release decides for the whole menu bar, which is why the menus are gone
    // through again at each activation. Submenus that already fit are left alone by fill_menu().
    const bool release4 = doc->is_release4();
    for (QAction* action : main->menuBar()->actions())
        if (QMenu* menu = action->menu())
            replace_release_menus(menu, release4, main, 0);
}

void CChildFrame::ReadStartupOptions()
{
    OC_Document* doc = record();
    const std::string options =
        doc ? text_of(doc->get_settings(types::sct, {types::general, types::user_startup_options}),
                      keys::user_startup_options)
            : std::string();
    // A case-sensitive search anywhere in the text: "PB MB" sets both flags, "mb" sets neither.
    // Both are assigned at each reading, so an option taken out since the last one turns its flag
    // off.
    menu_browser = options.find("MB") != std::string::npos;
    process_browser = options.find("PB") != std::string::npos;
}

void CChildFrame::activated()
{
    // The old frame is reachable only through last_activated, so its dialog is hidden before the
    // pointer moves on. A frame whose closeEvent() has cleared its document is passed over, and
    // activating the same frame again leaves its dialog open.
    if (last_activated && last_activated != this && last_activated->document)
        last_activated->document->HideSearchDialog();
    last_activated = this;
    ApplyToolbarSettings();
    UpdateTreeMenus();
}

bool CChildFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Tab is taken before the pane that has the focus sees it, as the frame's own key; Ctrl+Tab
    // stays with the window commands.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        // The filter receives the keys of the whole application, so it takes only those bound for
        // this frame. isAncestorOf() stops at window borders: a dialog opened over the frame keeps
        // Tab for its own fields. Receivers that are not widgets cast to null and are passed on.
        if (tab && !(key->modifiers() & Qt::ControlModifier) && widget &&
            (widget == this || isAncestorOf(widget))) {
            // Shift+Tab may arrive as Backtab or as Tab with the Shift modifier; both go
            // backwards.
            cycle_panes(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

void CChildFrame::cycle_panes(bool backwards)
{
    int at = index_of(active_pane);
    // Three steps visit each of the other panes once and end before the starting one, so nothing
    // changes when no other pane is visible.
    for (int step = 0; step < 3; ++step) {
        // Adding 3 modulo 4 is one step back without a negative number: from pane 2, 5 % 4 gives
        // 1, and from pane 0, 3 % 4 gives 3, the list. Forwards, pane 3 wraps to 0.
        at = backwards ? (at + 3) % 4 : (at + 1) % 4;
        if (IsPaneVisible(all_panes[at])) {
            // Set here as well as by the focus follower, so the next Tab goes on from this pane
            // even if the focus does not land inside it.
            active_pane = all_panes[at];
            panes[at]->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void CChildFrame::OnInitialUpdate()
{
    if (updated || !document)
        return;
    // Set before anything is tried, so the frame attempts the connection at most once: a later
    // call does not repeat it after a failure or after finding no core document.
    updated = true;
    OC_Document* record = document->GetCoreDocument();
    if (!record)
        return;
    sElement* connection = record->get_settings(types::sct, {types::erp, types::TevoConnection});
    const sValue& file = connection->get_value(keys::twc_filename);
    const sValue& server = connection->get_value(keys::twc);
    // Either a file name or a server is enough. is_nill() is asked before the text is read, and
    // the test of the first character rules out an empty text.
    if ((!file.is_nill() && *file.get_string()) || (!server.is_nill() && *server.get_string()))
        static_cast<void>(document->ConnectBackEnd()); // an offline document shows all the same
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    // Nothing is asked while the template destroys the frame, nor once the document pointer has
    // been given up below.
    if (destroying || !document) {
        event->accept();
        return;
    }
    // Closing the document destroys this frame through the template; the close event itself
    // is refused so that Qt does not close it a second time.
    event->ignore();
    // When SaveModified() answers false, the frame and its document stay open and unchanged here,
    // since the event has been refused already.
    if (!document->SaveModified())
        return;
    CLindralDoc* doc = document;
    // Cleared before the document closes, because that destroys this frame: a close event that
    // comes meanwhile is accepted at once instead of starting a second closing. The call goes
    // through the local copy, and no member may be used after it.
    document = nullptr;
    doc->OnCloseDocument();
}
