// The demo's portal tab driven as a user drives it, on an X server of its own: the pointer and
// the keys come from the X test extension (xdotool), and what the user meets is read from the
// screen, from the back end's journal and from the portal stand-in's. The atoms are those of the
// demo's toolbar definition: a launcher of a back-end session, a saved analysis view, a query
// and an item of the portal's administration component.
#include "DemoKit.h"

#include <document/OC_Document.h>
#include <model/core/DocumentCore.h>
#include <panes/ZenlarkTab.h>
#include <standins/BackendJournal.h>
#include <standins/PortalStandin.h>
#include <support/ComObjectKit.h>
#include <support/PortalTreeKit.h>

#include <com/Com.h>
#include <com/ComApi.h>
#include <com/ComPtr.h>
#include <com/InprocServer.h>
#include <com/NavigatorInterfaces.h>

#include <platform/Prompt.h>

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QDrag>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>

#include <functional>

namespace {

using namespace demo_test;

bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

bool move_pointer(QPoint global)
{
    return xdotool(
        {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

// Another program's window that offers a link as text: pressed, it starts the drag.
class LinkSource final : public QWidget
{
public:
    QString link;
    std::function<void()> while_dragging;

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setText(link);
        drag->setMimeData(data);
        QTimer::singleShot(300, this, [this] { while_dragging(); });
        (void)drag->exec(Qt::CopyAction | Qt::LinkAction);
    }
};

// A running portal administration component: each call of its message method is kept.
class AdminComponent final : public DispatchObject<>
{
public:
    explicit AdminComponent(std::vector<std::string>& calls)
        : DispatchObject({{"ZLPortalAdminMsgProc", 1}}), calls(calls)
    {
    }

protected:
    HRESULT Call(DISPID, WORD, std::vector<VARIANT>& args, VARIANT&) override
    {
        calls.push_back(args.size() == 1 ? args[0].bstrVal() : std::string("?"));
        return S_OK;
    }

private:
    std::vector<std::string>& calls;
};

std::string text_or_null(const char* value)
{
    return value ? std::string(value) : std::string("(null)");
}

// Stands in for the program's linking server while it runs under that server's class: keeps
// what the portal's notify blocks hand it, and offers cursors too.
class RecordingLinkingServer final
    : public NamelessDispatchObject<RecordingLinkingServer, IWeftApp, IWeftData, WeftCursorData>
{
public:
    explicit RecordingLinkingServer(std::vector<std::string>& calls) : calls(calls) {}

    HRESULT Login(const char* name, const char* password) override
    {
        calls.push_back("Login(" + text_or_null(name) + "," + text_or_null(password) + ")");
        return S_OK;
    }
    HRESULT ShowMessage(const char* message) override
    {
        calls.push_back("ShowMessage(" + text_or_null(message) + ")");
        return S_OK;
    }
    HRESULT SetData(const char* application, const char* table, const char* values,
                    const char* mode) override
    {
        calls.push_back("SetData(" + text_or_null(application) + "|" + text_or_null(table) + "|" +
                        text_or_null(values) + "|" + text_or_null(mode) + ")");
        return S_OK;
    }
    HRESULT OpenCursorWithCallback(IDispatch*, std::int32_t number, VARIANT cursor,
                                   const char* application, const char* table, const char* values,
                                   const char* mode) override
    {
        calls.push_back("OpenCursorWithCallback(" + std::to_string(number) + "|" +
                        cursor.bstrVal() + "|" + text_or_null(application) + "|" +
                        text_or_null(table) + "|" + text_or_null(values) + "|" +
                        text_or_null(mode) + ")");
        return S_OK;
    }
    HRESULT OpenCursor(VARIANT cursor, const char* application, const char* table,
                       const char* values, const char* mode) override
    {
        calls.push_back("OpenCursor(" + cursor.bstrVal() + "|" + text_or_null(application) +
                        "|" + text_or_null(table) + "|" + text_or_null(values) + "|" +
                        text_or_null(mode) + ")");
        return S_OK;
    }

private:
    std::vector<std::string>& calls;
};

class DemoPortalAtomsTest : public DemoRunTest
{
protected:
    void TearDown() override
    {
        source.reset();
        DemoRunTest::TearDown();
    }

    // The demo signed on from the command line with its portal tab in front, the toolbar's
    // folder `folder` opened by the keys.
    void open_portal(const QString& folder)
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
            << "runs on the X server that xvfb-run gives it";
        ASSERT_NO_FATAL_FAILURE(set_up_demo());
        // The launcher atoms reach the desktop client that the stand-in serves too.
        CLSID desktop_client;
        ASSERT_EQ(CLSIDFromProgID("Tevo.DesktopClient", desktop_client), S_OK);
        served.push_back(desktop_client);
        ASSERT_TRUE(standin.start(PORTAL_STANDIN, PORTAL_DEMO_FIXTURES,
                                  std::string(PORTAL_DEMO_FIXTURES) + "/routes.json",
                                  top + "/portal-journal.jsonl"));
        portal = standin.address();
        ::setenv("LINDRAL_PORTAL_ADDRESS", portal.c_str(), 1);
        write_file(demo + "/tevo/fixtures/oqzdllreadmenu/tdnp_server.txt", portal + "\n");
        ASSERT_EQ(RegisterServerLibrary(std::filesystem::canonical(SITEWALKER_LIBRARY).string()),
                  S_OK);
        use_the_program();
        ASSERT_NO_FATAL_FAILURE(sign_on_to_the_demo(main, frame));
        ASSERT_TRUE(serve_until([&] { return main->windowHandle()->isExposed(); }, 5000));
        NavigationView* navigation = frame->GetNavigationView();
        ASSERT_NE(navigation, nullptr);
        if (!navigation->get_portal_tab()) {
            DocumentCore* core = document_core().get();
            ASSERT_NE(core, nullptr);
            OC_Document* record = core->get_active_record();
            ASSERT_NE(record, nullptr);
            record->update_navigator_server();
            sElement* settings = core->get_record_settings(record, types::gct, {types::tdn});
            ASSERT_NE(settings, nullptr);
            static_cast<void>(settings->set_value(keys::enabled, sValue(1L)));
            ASSERT_EQ(navigation->add_portal_tab(), 1);
        }
        ZenlarkTab* tab = navigation->get_portal_tab();
        ASSERT_NE(tab, nullptr);
        navigation->select_tab(1);
        ASSERT_TRUE(serve_until([&] {
            const auto trees = tab->findChildren<QTreeWidget*>();
            tree = trees.isEmpty() ? nullptr : trees.front();
            return tree && tree->isVisible() && tree->topLevelItemCount() == 2;
        })) << "the demo toolbar fills the portal tab";
        QTreeWidgetItem* top_folder = nullptr;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(0) == folder)
                top_folder = tree->topLevelItem(i);
        ASSERT_NE(top_folder, nullptr);
        // A click on the row beside the folder's name selects it without running it; the
        // Right key opens it.
        const QRect row = tree->visualItemRect(top_folder);
        ASSERT_TRUE(click_at(tree->viewport()->mapToGlobal(
            QPoint(tree->viewport()->width() - 6, row.center().y()))));
        ASSERT_TRUE(serve_until([&] { return tree->currentItem() == top_folder; }, 5000));
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Right")}));
        ASSERT_TRUE(serve_until([&] { return top_folder->isExpanded(); }, 5000));
        opened = top_folder;
    }

    static bool click_at(QPoint global)
    {
        if (!move_pointer(global))
            return false;
        serve_until([] { return false; }, 100);
        return xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }

    // The item of the opened folder that shows `text`, as the tree shows it.
    QTreeWidgetItem* shown_atom(const QString& text) const
    {
        return portal_tree::child_named(opened, text);
    }

    // Clicks the name of the atom shown as `text`.
    void click_atom(const QString& text)
    {
        QTreeWidgetItem* item = shown_atom(text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        tree->scrollToItem(item);
        const QRect row = tree->visualItemRect(item);
        ASSERT_TRUE(
            click_at(tree->viewport()->mapToGlobal(QPoint(row.left() + 28, row.center().y()))));
    }

    // Drags `link` from another window and lets it go over `at` of the tree's viewport, with the
    // key `held` (none when empty) pressed during the drag.
    // The pointer enters the tree below its atoms, where nothing takes the link, and moves up
    // onto the target, as a hand that comes in from below does.
    void drag_link(const QString& link, QPoint at, const QString& held = {})
    {
        source = std::make_unique<LinkSource>();
        source->link = link;
        source->setWindowTitle(QStringLiteral("Link source"));
        source->setGeometry(main->geometry().right() - 200, main->geometry().bottom() - 200, 150,
                            150);
        source->show();
        source->raise();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(source.get()));
        const QPoint target = tree->viewport()->mapToGlobal(at);
        bool ended = false;
        source->while_dragging = [&] {
            if (!held.isEmpty())
                (void)xdotool({QStringLiteral("keydown"), held});
            // A few steps, as a hand moves: the toolbar hears the drag enter and move.
            const QPoint from = source->mapToGlobal(QPoint(75, 75));
            const QPoint below = tree->viewport()->mapToGlobal(
                QPoint(at.x(), tree->viewport()->height() - 8));
            for (const auto& [start, end] : {std::pair{from, below}, std::pair{below, target}})
                for (int step = 1; step <= 4; ++step) {
                    (void)move_pointer(start + (end - start) * step / 4);
                    QTest::qWait(120);
                }
            (void)xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
            QTest::qWait(100);
            if (!held.isEmpty())
                (void)xdotool({QStringLiteral("keyup"), held});
            ended = true;
        };
        ASSERT_TRUE(move_pointer(source->mapToGlobal(QPoint(75, 75))));
        serve_until([] { return false; }, 150);
        ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
        ASSERT_TRUE(serve_until([&] { return ended; }, 15000)) << "the drag ended";
        source->hide();
    }

    // The first request of the portal's journal whose target begins with `head`.
    std::optional<PortalJournalEntry> asked(const std::string& head) const
    {
        for (const PortalJournalEntry& entry : standin.journal())
            if (entry.target.rfind(head, 0) == 0)
                return entry;
        return std::nullopt;
    }
    std::vector<std::string> targets_under(const std::string& head) const
    {
        std::vector<std::string> out;
        for (const PortalJournalEntry& entry : standin.journal())
            if (entry.target.rfind(head, 0) == 0)
                out.push_back(entry.target);
        return out;
    }
    std::string journal_text() const
    {
        std::string seen;
        for (const PortalJournalEntry& entry : standin.journal())
            seen += entry.target + " " + std::to_string(entry.status) + "\n";
        return seen;
    }
    // The server URL's head of the atom with the type path `type_path` behind the portal.
    std::string server_head(const std::string& type_path) const
    {
        return "/kvnp$30000/" + portal + "/" + type_path;
    }

    PortalStandin standin;
    std::string portal;
    CMainFrame* main = nullptr;
    CChildFrame* frame = nullptr;
    QTreeWidget* tree = nullptr;
    QTreeWidgetItem* opened = nullptr;
    std::unique_ptr<LinkSource> source;
};

TEST_F(DemoPortalAtomsTest, ALauncherAtomStartsItsBackEndSessionThroughTheDesktopClient)
{
    ASSERT_NO_FATAL_FAILURE(open_portal(QStringLiteral("Sales")));
    // The definition names it "Order_Entry[click]tdsls4100m000": the user sees the name alone.
    ASSERT_NE(shown_atom(QStringLiteral("Order Entry")), nullptr)
        << ::testing::PrintToString(sorted_labels(opened));
    ASSERT_NO_FATAL_FAILURE(click_atom(QStringLiteral("Order Entry")));

    const std::string expected =
        std::string("abrtlnkdsp.start.node(\"<node><atr name=\"\"type\"\">session</atr>"
                    "<atr name=\"\"id\"\">tdsls4100m000</atr></node>") +
        std::string(3800, ' ') + "\")";
    const std::string journal = demo + "/journal.jsonl";
    std::optional<BackendJournalEntry> call;
    ASSERT_TRUE(serve_until(
        [&] {
            for (const BackendJournalEntry& entry : BackendJournal::read(journal))
                if (entry.event == "call" && entry.member == "Execute" &&
                    entry.library == "oabrtlnkdsp")
                    call = entry;
            return call.has_value();
        },
        20000))
        << "the desktop client was asked to start the session";
    EXPECT_EQ(call->function, expected);
    // The desktop client of the launcher, not the program's own back-end link.
    bool started_as_desktop_client = false;
    for (const BackendJournalEntry& entry : BackendJournal::read(journal))
        if (entry.event == "start" && entry.pid == call->pid)
            started_as_desktop_client = entry.prog_id == "Tevo.DesktopClient";
    EXPECT_TRUE(started_as_desktop_client);
    // The session starts in the back end: the portal is not asked for the atom.
    serve_until([] { return false; }, 500);
    EXPECT_FALSE(asked(server_head("ExternalAction")).has_value()) << journal_text();
    EXPECT_TRUE(notices.empty()) << ::testing::PrintToString(notices);
}

TEST_F(DemoPortalAtomsTest, ALinkDroppedOnAFolderGoesToThePortalWithTheKeysHeldAndTheToolbarShowsIt)
{
    ASSERT_NO_FATAL_FAILURE(open_portal(QStringLiteral("Sales")));
    // Below the last atom lies room where nothing takes a link.
    ASSERT_NE(shown_atom(QStringLiteral("Favourites")), nullptr);
    ASSERT_LT(tree->visualItemRect(shown_atom(QStringLiteral("Favourites"))).bottom(),
              tree->viewport()->height() - 16);
    const QString link = QString::fromStdString("kvnp://" + portal + "/ERP/order/4711");
    // The folder's server URL with the link behind it, then the keys held at the drop.
    const std::string head = server_head("Folder/favourites") + "<" + portal + "/ERP/order/4711";
    struct Case
    {
        const char* held;
        const char* keys;
    };
    const Case cases[] = {
        {"", ""},
        {"ctrl", "?BUTTON=MODIFIER&MODIFIER_MASK=8"},
        {"shift", "?BUTTON=MODIFIER&MODIFIER_MASK=4"},
    };
    std::size_t before = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        // The toolbar may have been built anew since the last drop.
        ASSERT_TRUE(serve_until([&] {
            const auto trees = frame->GetNavigationView()->get_portal_tab()
                                   ->findChildren<QTreeWidget*>();
            tree = trees.isEmpty() ? nullptr : trees.front();
            opened = tree && tree->topLevelItemCount() > 0 ? tree->topLevelItem(0) : nullptr;
            return opened && shown_atom(QStringLiteral("Favourites"));
        })) << "the toolbar shows the folder";
        if (!opened->isExpanded())
            tree->expandItem(opened);
        QTreeWidgetItem* favourites = shown_atom(QStringLiteral("Favourites"));
        const QRect row = tree->visualItemRect(favourites);
        ASSERT_NO_FATAL_FAILURE(drag_link(link, QPoint(row.left() + 28, row.center().y()),
                                          QString::fromLatin1(c.held)));
        std::vector<PortalJournalEntry> seen;
        ASSERT_TRUE(serve_until(
            [&] {
                seen.clear();
                for (const PortalJournalEntry& entry : standin.journal())
                    if (entry.path == head)
                        seen.push_back(entry);
                return seen.size() > before;
            },
            20000))
            << journal_text();
        before = seen.size();
        // Read as the portal reads it: the path decoded, the keys behind it.
        const PortalJournalEntry& sent = seen.back();
        const std::size_t query = sent.target.find('?');
        const std::string keys_and_user =
            query == std::string::npos ? std::string() : sent.target.substr(query);
        EXPECT_EQ(keys_and_user.substr(0, std::strlen(c.keys)), c.keys) << sent.target;
        if (std::string(c.keys).empty()) {
            EXPECT_EQ(keys_and_user.find("BUTTON="), std::string::npos) << sent.target;
        }
        // The portal linked the order into the folder: the toolbar, read again, shows it there.
        EXPECT_TRUE(serve_until(
            [&] {
                const auto trees = frame->GetNavigationView()->get_portal_tab()
                                       ->findChildren<QTreeWidget*>();
                QTreeWidget* now = trees.isEmpty() ? nullptr : trees.front();
                QTreeWidgetItem* sales = now && now->topLevelItemCount() > 0
                                             ? now->topLevelItem(0) : nullptr;
                return portal_tree::child_named(
                           portal_tree::child_named(sales, QStringLiteral("Favourites")),
                           QStringLiteral("Order 4711")) != nullptr;
            },
            20000))
            << journal_text();
    }
    EXPECT_TRUE(notices.empty()) << ::testing::PrintToString(notices);
}

TEST_F(DemoPortalAtomsTest, TheSalesCubeDropsItsLocalCopyAndAnUpdateOfItAsksFirst)
{
    ScopedService<PromptPresenter*> real_boxes{prompt_presenter(), nullptr};
    ASSERT_NO_FATAL_FAILURE(open_portal(QStringLiteral("Reports")));
    // The local copy of view 12, which opening the view throws away.
    const std::string copy = QDir::tempPath().toStdString() + "/OLAP12.TMP";
    write_file(copy, "view 12");
    ASSERT_NO_FATAL_FAILURE(click_atom(QStringLiteral("Sales Cube")));
    ASSERT_TRUE(serve_until([&] { return asked(server_head("OLAPView/12")).has_value(); }, 20000))
        << journal_text();
    EXPECT_FALSE(std::filesystem::exists(copy));

    // A link that asks to update the view, dropped on it: the user is asked first, on screen.
    QTreeWidgetItem* cube = shown_atom(QStringLiteral("Sales Cube"));
    const QRect row = tree->visualItemRect(cube);
    const QString link = QString::fromStdString("kvnp://" + portal + "/views?v=$OLAPVIEW$");
    struct Case
    {
        const char* key;
        bool sent;
    };
    for (const Case c : {Case{"Escape", false}, Case{"Return", true}}) {
        SCOPED_TRACE(c.key);
        const std::size_t before = targets_under(server_head("OLAPView/12")).size();
        std::string question;
        std::string caption;
        QTimer answer;
        answer.setInterval(200);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QDialog*>(window);
                if (!box || !box->isVisible() || !box->windowHandle() ||
                    !box->windowHandle()->isExposed())
                    continue;
                for (QLabel* label : box->findChildren<QLabel*>())
                    if (label->text().contains(QStringLiteral("update")))
                        question = label->text().toStdString();
                if (question.empty())
                    continue;
                caption = box->windowTitle().toStdString();
                answer.stop();
                box->activateWindow();
                serve_until([] { return false; }, 200);
                (void)xdotool({QStringLiteral("key"), QString::fromLatin1(c.key)});
            }
        });
        answer.start();
        ASSERT_NO_FATAL_FAILURE(
            drag_link(link, QPoint(row.left() + 28, row.center().y())));
        ASSERT_TRUE(serve_until([&] { return !answer.isActive(); }, 20000))
            << "the question was shown";
        EXPECT_EQ(question, "Are you sure you want to update 'Sales Cube' view? (cannot undo)");
        EXPECT_EQ(caption, "Zenlark Sitewalker");
        std::vector<std::string> seen;
        const bool sent = serve_until(
            [&] {
                seen = targets_under(server_head("OLAPView/12"));
                return seen.size() > before;
            },
            c.sent ? 20000 : 2000);
        EXPECT_EQ(sent, c.sent) << journal_text();
        if (c.sent && sent) {
            // The dropped text came percent-encoded: its "=" as %3D.
            EXPECT_NE(seen.back().find("?Button=UPDATE_ATOM&Data=v%3D$OLAPVIEW$"),
                      std::string::npos)
                << seen.back();
        }
    }
}

TEST_F(DemoPortalAtomsTest, EachRunOfTheQueryAtomCarriesANewInstanceNumber)
{
    ASSERT_NO_FATAL_FAILURE(open_portal(QStringLiteral("Reports")));
    std::vector<std::string> seen;
    for (const char* instance : {"INSTANCE_GUID=1", "INSTANCE_GUID=2"}) {
        SCOPED_TRACE(instance);
        const std::size_t before = seen.size();
        ASSERT_NO_FATAL_FAILURE(click_atom(QStringLiteral("Open Items")));
        ASSERT_TRUE(serve_until(
            [&] {
                seen = targets_under(server_head("Query/25"));
                return seen.size() > before;
            },
            20000))
            << journal_text();
        EXPECT_NE(seen.back().find(instance), std::string::npos) << seen.back();
        // The portal answered the query's page.
        const std::optional<PortalJournalEntry> page = asked(seen.back());
        ASSERT_TRUE(page.has_value());
        EXPECT_EQ(page->status, 200);
        serve_until([] { return false; }, 800);
    }
}

TEST_F(DemoPortalAtomsTest, TheAdministrationItemsCallTheRunningComponentElseThePortal)
{
    ASSERT_NO_FATAL_FAILURE(open_portal(QStringLiteral("Sales")));
    // An item and a folder of the component; what each hands on: its parameters without the
    // component's names (the separators around them stay).
    struct Case
    {
        const char* shown;
        const char* type_path;
        const char* handed;
    };
    const Case cases[] = {
        {"Portal Admin", "AtomX/50", "ItemID=7&&"},
        {"Portal Channels", "FolderX/55", "ModulID=3&"},
    };
    // No component runs: the portal gets the parameters.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        ASSERT_NO_FATAL_FAILURE(click_atom(QString::fromLatin1(c.shown)));
        std::vector<std::string> seen;
        ASSERT_TRUE(serve_until(
            [&] {
                seen = targets_under(server_head(c.type_path));
                return !seen.empty();
            },
            20000))
            << journal_text();
        const std::size_t query = seen.back().find('?');
        ASSERT_NE(query, std::string::npos) << seen.back();
        EXPECT_EQ(seen.back().substr(query + 1, std::strlen(c.handed)), c.handed) << seen.back();
        EXPECT_EQ(seen.back().find("GUID="), std::string::npos) << seen.back();
        EXPECT_EQ(seen.back().find("MNAME="), std::string::npos) << seen.back();
        serve_until([] { return false; }, 500);
    }

    // The component runs beside the control: it gets the call, and the portal nothing more.
    std::vector<std::string> calls;
    ComPtr<AdminComponent> component(new AdminComponent(calls));
    CLSID clsid;
    ASSERT_EQ(CLSIDFromString("{F00E7FF0-0D06-11D3-A2DB-00104B060FFB}", clsid), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(RegisterActiveObject(component.get(), clsid, ACTIVEOBJECT_STRONG, &cookie), S_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        calls.clear();
        const std::size_t before = targets_under(server_head(c.type_path)).size();
        ASSERT_NO_FATAL_FAILURE(click_atom(QString::fromLatin1(c.shown)));
        EXPECT_TRUE(serve_until([&] { return !calls.empty(); }, 10000));
        EXPECT_EQ(calls, std::vector<std::string>{c.handed});
        serve_until([] { return false; }, 500);
        EXPECT_EQ(targets_under(server_head(c.type_path)).size(), before) << journal_text();
    }
    EXPECT_EQ(RevokeActiveObject(cookie), S_OK);
}

TEST_F(DemoPortalAtomsTest, ADataSetAndACursorFromThePortalReachTheLinkingServerAsTheirTextForms)
{
    // Nothing of them shows on screen: the program's linking server takes a data set and
    // answers, and has no cursors. A recording server runs under its class instead, and the
    // user's clicks on the two portal items hand it what the portal answered.
    std::vector<std::string> calls;
    ComPtr<RecordingLinkingServer> linking(new RecordingLinkingServer(calls));
    DWORD cookie = 0;
    ASSERT_EQ(RegisterActiveObject(static_cast<IWeftApp*>(linking.get()), CLSID_Weft,
                                   ACTIVEOBJECT_STRONG, &cookie),
              S_OK);
    ASSERT_NO_FATAL_FAILURE(open_portal(QStringLiteral("Sales")));
    const std::string table = "<TABLE>ORDERS</TABLE><KEY><FIELD>ORDNO</FIELD><FIELD>POS</FIELD>"
                              "</KEY><NUM_REC>12</NUM_REC>";
    const std::string values = "00044711 00011 ";
    ASSERT_NO_FATAL_FAILURE(click_atom(QStringLiteral("Book Orders")));
    ASSERT_TRUE(serve_until([&] { return calls.size() >= 2; }, 20000)) << journal_text();
    ASSERT_NO_FATAL_FAILURE(click_atom(QStringLiteral("Browse Orders")));
    ASSERT_TRUE(serve_until([&] { return calls.size() >= 3; }, 20000)) << journal_text();
    // Logged in once; the cursor's pairs in their order, the component id behind them.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "Login(demo,pw)",
                         "SetData(ORD|" + table + "|" + values + "|2)",
                         "OpenCursor(CRLTN.UseCache=TRUE&CRLTN.QueryNumber=3&CRLTN.UseHDQ=FALSE&"
                         "CRLTN.QueryStatement=select ordno from orders&CRLTN.CurrentPosition=0&"
                         "CRLTN.BlockSize=50&CRLTN.CMPID=C7|ORD|" +
                             table + "|" + values + "|2)"}));
    EXPECT_TRUE(notices.empty()) << ::testing::PrintToString(notices);
    EXPECT_EQ(RevokeActiveObject(cookie), S_OK);
}

} // namespace
