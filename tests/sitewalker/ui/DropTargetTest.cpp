// Links dropped on a control's toolbars: which format of the dragged data is read, the URL the
// drop makes from it and the keys, and the feedback while dragging over a real tree view that
// sits at an offset in the control's window. Toolbars are built from a definition delivered
// over the plug-in core; the host records what the toolbar asks it to open.
#include <sitewalker/core/PluginCore.h>
#include <sitewalker/core/ToolbarCreationRecord.h>
#include <sitewalker/core/ToolbarListHost.h>
#include <sitewalker/core/WebMultiToolbar.h>
#include <sitewalker/core/WebToolBar.h>
#include <sitewalker/ui/CDropTarget.h>
#include <sitewalker/ui/CTbTreeCtrl.h>

#include <com/NavigatorInterfaces.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QTreeWidgetItem>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// build() puts this one URL into both the creation record and the delivered stream, so that the
// two agree.
const std::string definition_url = "http://portal.test/p/toolbar.kvdc?USERNAME=u1";
// One action that takes drops (a report) and one that does not (a data item).
const std::string definition = "#Version=30000\r\n#Location=Portal\r\n#View=1\r\n#FULL=1\r\n#URL="
                               "portal.test:8080\r\n@Links\r\n"
                               "11\tInbox\tportal.test:8080\tp/Report/in\timg/in.bmp\terp\t0\t\r\n"
                               "12\tNotes\tportal.test:8080\tp/Data/notes\timg/n.bmp\terp\t0\t\r\n";

// Plays the host's side for the toolbar list: it answers requests without carrying them out and
// keeps the URLs, so that a test can compare plain lists. It fetches nothing, which is why build()
// has to deliver the toolbar's definition itself.
class TreeHost final : public ToolbarListHost
{
public:
    explicit TreeHost(QWidget& window) : window(window) {}
    std::vector<std::string> opened;
    std::vector<std::string> downloads;
    // Borrowed, since the returned unique_ptr owns the tree. The pointer dangles once that owner
    // frees it, so a test that tears down and builds again sets it to null first.
    CTbTreeCtrl* tree = nullptr;

    // S_OK reports a started download although no data will follow. The notification is taken by
    // value and kept nowhere, so it ends with the call.
    HRESULT StartDownload(std::string& url, std::unique_ptr<UrlNotification>) override
    {
        downloads.push_back(url);
        return S_OK;
    }
    void AddDownload(DownloadInFlight*) override {}
    void RemoveDownload(DownloadInFlight*) override {}
    std::unique_ptr<AtomTreeView> CreateAtomTree() override
    {
        // Below a strip of the window, so that window and tree points differ.
        auto view = std::make_unique<CTbTreeCtrl>(&window, nullptr, false);
        // Thirty pixels down: a row centred at y = 10 in the tree is met near y = 40 in the
        // window. The dragging test adds the same 30 by hand, so the two numbers must change
        // together.
        view->setGeometry(0, 30, 300, 200);
        tree = view.get();
        return view;
    }
    void OpenInFrame(const std::string& url, const std::string&) override { opened.push_back(url); }

private:
    QWidget& window;
};

// Each value is a QByteArray with its own length, so a format can carry zero bytes inside its
// data. The caller owns the result and must keep it alive for as long as an event points to it.
std::unique_ptr<QMimeData> mime(const std::vector<std::pair<const char*, QByteArray>>& formats)
{
    auto data = std::make_unique<QMimeData>();
    for (const auto& [format, bytes] : formats)
        data->setData(QLatin1String(format), bytes);
    return data;
}

// Gives the UTF-16 units as raw bytes in the machine's own byte order, two for each unit, with no
// byte order mark and no terminator. The five letters of the word used below make ten bytes.
QByteArray utf16(const char16_t* text)
{
    const QString wide = QString::fromUtf16(text);
    // This constructor copies the bytes, so the result stays valid after the local string is gone.
    return QByteArray(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
}

// SetUp makes a plug-in instance whose toolbar list reports to the recording host. The drop target
// comes later, in build(), because it needs the tree that the host creates while the toolbar is
// being built.
class DropTargetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetPluginHost(nullptr);
        PluginInitialize();
        plugin.record = new PluginInstance;
        list().SetHost(&host);
        parent.setGeometry(40, 50, 400, 300);
        // Parent and window each have an offset of their own, so that window, parent and screen
        // points differ. The parent is never shown; the tests hand events straight to the widgets
        // with sendEvent and need no visible window.
        window.setGeometry(25, 15, 300, 250);
        window.show();
    }
    void TearDown() override
    {
        // The target was built on the instance's toolbar list, so it has to go before the instance
        // does.
        target.reset();
        PluginDestroyInstance(&plugin);
    }

    WebMultiToolbar& list() { return *plugin.record->toolbars; }

    // Takes a toolbar from creation to a filled tree: create it, mark it as loading, then open,
    // write and close a stream with the definition. The version argument goes into the record and
    // later decides how a dropped link is escaped.
    WebToolBar* build(std::int32_t version_argument)
    {
        ToolbarCreationRecord record;
        record.definition_url = definition_url;
        record.protocol = "http";
        record.user_name = "u1";
        record.version_argument = version_argument;
        WebToolBar* toolbar = list().CreateToolbar(record, true);
        toolbar->SetLoading(true);
        DownloadStream stream{definition_url, nullptr, NP_NORMAL, {}};
        std::uint16_t type = 0;
        (void)PluginNewStream(&plugin, "application/KVDNComponent", &stream, false, &type);
        PluginWrite(&plugin, &stream, 0, definition);
        // The stream is ended as done before the target is made, so the whole definition has been
        // delivered by the time host.tree is looked at.
        PluginDestroyStream(&plugin, &stream, NPRES_DONE);
        target = std::make_unique<CDropTarget>(list(), &window);
        if (host.tree)
            target->RegisterTree(host.tree->viewport());
        // Forgets downloads asked for during the build, so that a test sees just those its own
        // drag or drop causes.
        host.downloads.clear();
        return toolbar;
    }

    // Searches all levels for the exact text and gives the first match, or null when there is
    // none. The tests check for null before they use the item.
    QTreeWidgetItem* item_named(const char* name) const
    {
        const auto found =
            host.tree->findItems(QString::fromUtf8(name), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }

    PluginHandle plugin;
    QWidget parent;
    // Declared after its parent and so destroyed before it. In the other order the parent would
    // delete a child that was not made with new. The host below keeps a reference to this window
    // and therefore follows it.
    QWidget window{&parent};
    TreeHost host{window};
    std::unique_ptr<CDropTarget> target;
};

// The order of preference is the link format, UTF-16 text, UTF-8 text, then plain text. Link data
// ends at its first zero byte, so nine bytes give "link". Data without any text gives no value,
// which is not the same as an empty string.
TEST(DropTargetFormatsTest, LinkFormatThenUnicodeThenPlainText)
{
    const struct
    {
        const char* label;
        std::vector<std::pair<const char*, QByteArray>> formats;
        std::optional<std::string> text;
    } cases[] = {
        {"link before text",
         {{"text/plain", "plain"}, {weftline_mime, QByteArray("link\0rest", 9)}},
         "link"},
        {"unicode converted",
         {{"text/plain;charset=utf-16", utf16(u"Gr\u00fc\u00dfe")}},
         "Gr\xc3\xbc\xc3\x9f"
         "e"},
        {"utf-8 before plain",
         {{"text/plain", "plain"}, {"text/plain;charset=utf-8", "\xc3\xa9t\xc3\xa9"}},
         "\xc3\xa9t\xc3\xa9"},
        {"plain", {{"text/plain", "kvnp://h/p"}}, "kvnp://h/p"},
        {"image only", {{"image/png", "\x89PNG"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(CDropTarget::ReadDroppedText(*mime(c.formats)), c.text);
    }
}

// The state is a sum of bits: left button 1, right 2, Shift 4, Control 8, middle 16, Alt 32. Left
// with Alt is 1 + 32 = 33, and right with middle is 2 + 16 = 18.
TEST(DropTargetFormatsTest, KeyStateFromButtonsAndModifiers)
{
    const struct
    {
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
        int state;
    } cases[] = {
        {Qt::NoButton, Qt::NoModifier, 0},
        {Qt::NoButton, Qt::ControlModifier, 8},
        {Qt::NoButton, Qt::ControlModifier | Qt::ShiftModifier, 12},
        {Qt::LeftButton, Qt::AltModifier, 33},
        {Qt::RightButton | Qt::MiddleButton, Qt::NoModifier, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(CDropTarget::KeyState(c.buttons, c.modifiers), c.state);
    }
}

// A link dropped on no atom opens under the portal's own path, with the button and mask parameters
// added when the key state is not 0. Version 5 turns a blank into %20 and version 3 leaves it as
// it is. A link with a line break or a tab opens nothing.
TEST_F(DropTargetTest, DropOpensThePortalPathWithTheKeys)
{
    const struct
    {
        std::int32_t version;
        const char* text;
        int keys;
        std::vector<std::string> opened;
    } cases[] = {
        {5,
         "kvnp://portal.test:8080/ERP/page",
         0,
         {"http://portal.test:8080/kvnp$30000/portal.test:8080/ERP/page?USERNAME=u1"}},
        {5,
         "kvnp://portal.test:8080/ERP/a page",
         8,
         {"http://portal.test:8080/kvnp$30000/portal.test:8080/ERP/a%20page"
          "?BUTTON=MODIFIER&MODIFIER_MASK=8&USERNAME=u1"}},
        {3,
         "kvnp://portal.test:8080/ERP/a page",
         12,
         {"http://portal.test:8080/kvnp$30000/portal.test:8080/ERP/a page"
          "?BUTTON=MODIFIER&MODIFIER_MASK=12&USERNAME=u1"}},
        {3, "kvnp://portal.test:8080/ERP/a\r\nHost: evil", 0, {}},
        {5, "kvnp://portal.test:8080/ERP/a\tb", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case needs a toolbar with its own version, so the fixture is taken down and set up
        // again inside the test. The old tree goes with the old instance, hence the reset of the
        // borrowed pointer before build() tests it.
        TearDown();
        host.opened.clear();
        host.tree = nullptr;
        SetUp();
        build(c.version);
        target->Drop(*mime({{"text/plain", c.text}}), c.keys);
        EXPECT_EQ(host.opened, c.opened);
    }
}

// One drag is followed through its whole life: entering through the window, moving over an atom
// that refuses, coming back, and dropping. The events go to two widgets, so both kinds of
// coordinates have to find the same atom.
TEST_F(DropTargetTest, DraggingLightsTheAtomUnderTheCursorAndDropsRouteToIt)
{
    build(5);
    ASSERT_NE(host.tree, nullptr);
    QTreeWidgetItem* inbox = item_named("Inbox");
    QTreeWidgetItem* notes = item_named("Notes");
    ASSERT_NE(inbox, nullptr);
    ASSERT_NE(notes, nullptr);
    // Rows inside a closed folder have no rectangle to aim at, so the tree is opened before any
    // position is taken.
    host.tree->expandAll();
    host.tree->show();
    const std::unique_ptr<QMimeData> link = mime({{"text/plain", "kvnp://portal.test:8080/ERP/x"}});

    // Window points: the tree sits 30 pixels down in the window.
    const QPoint over_inbox = host.tree->visualItemRect(inbox).center() + QPoint(0, 30);
    // Sent to the window, not to the tree, so the target has to convert the point itself before it
    // can find the row.
    QDragEnterEvent enter(over_inbox, Qt::CopyAction | Qt::LinkAction, link.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(host.tree->GetDropHighlight(), CTbTreeCtrl::AtomOf(inbox));
    // Drawn lit: the row under the cursor on the highlight colour, the other row not.
    const QImage shot = host.tree->viewport()->grab().toImage();
    const QColor lit = host.tree->palette().highlight().color();
    const auto row_colour = [&](QTreeWidgetItem* row) {
        const QRect rect = host.tree->visualItemRect(row);
        // Samples three pixels in from the row's right end, well away from the short names at the
        // left, so that the background is read and not a letter.
        return shot.pixelColor(rect.right() - 3, rect.center().y());
    };
    EXPECT_EQ(row_colour(inbox), lit);
    EXPECT_NE(row_colour(notes), lit);

    // Viewport points over an atom that takes no drops: no effect, nothing lit.
    const QPoint over_notes = host.tree->visualItemRect(notes).center();
    QDragMoveEvent refused(over_notes, Qt::CopyAction, link.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(host.tree->viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());

    // After a refused move the same drag must still be able to light an atom.
    QDragMoveEvent back(host.tree->visualItemRect(inbox).center(), Qt::CopyAction, link.get(),
                        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(host.tree->viewport(), &back);
    EXPECT_TRUE(back.isAccepted());
    EXPECT_EQ(host.tree->GetDropHighlight(), CTbTreeCtrl::AtomOf(inbox));

    // The button is already up when a drop arrives, so only Control counts and the mask is 8.
    QDropEvent drop(QPointF(host.tree->visualItemRect(inbox).center()), Qt::CopyAction, link.get(),
                    Qt::NoButton, Qt::ControlModifier);
    QApplication::sendEvent(host.tree->viewport(), &drop);
    // A drop on an atom opens the atom's own path, then "<", then the dropped link without its
    // scheme, then the keys.
    EXPECT_EQ(host.opened, std::vector<std::string>{
                               "http://portal.test:8080/kvnp$30000/p/Report/in<portal.test:8080/"
                               "ERP/x?BUTTON=MODIFIER&MODIFIER_MASK=8"});
    EXPECT_EQ(host.tree->GetDropHighlight(), nullptr);
}

// Qt sends no moves to a widget that refused the enter event. Refusing a drag that enters over
// empty space would therefore lose it for the atoms as well, so enter is accepted there while the
// moves are still judged point by point.
TEST_F(DropTargetTest, ALinkThatEntersWhereNoAtomTakesItIsStillFollowedOntoAnAtom)
{
    build(5);
    ASSERT_NE(host.tree, nullptr);
    QTreeWidgetItem* inbox = item_named("Inbox");
    ASSERT_NE(inbox, nullptr);
    host.tree->expandAll();
    host.tree->show();
    const std::unique_ptr<QMimeData> link = mime({{"text/plain", "kvnp://portal.test:8080/ERP/x"}});

    // Entered below the atoms: nothing is lit and nothing may drop there, but the drag is
    // taken, so that its moves come on.
    const QPoint below(10, host.tree->viewport()->height() - 4);
    // Guards the set-up: if the rows ever reached this far down, the rest of the test would prove
    // nothing.
    ASSERT_EQ(host.tree->itemAt(below), nullptr);
    QDragEnterEvent enter(below, Qt::CopyAction | Qt::LinkAction, link.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(host.tree->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(host.tree->GetDropHighlight(), nullptr);
    QDragMoveEvent still(below, Qt::CopyAction | Qt::LinkAction, link.get(), Qt::LeftButton,
                         Qt::NoModifier);
    QApplication::sendEvent(host.tree->viewport(), &still);
    EXPECT_FALSE(still.isAccepted());

    QDragMoveEvent over(host.tree->visualItemRect(inbox).center(), Qt::CopyAction | Qt::LinkAction,
                        link.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(host.tree->viewport(), &over);
    EXPECT_TRUE(over.isAccepted());
    EXPECT_EQ(host.tree->GetDropHighlight(), CTbTreeCtrl::AtomOf(inbox));
}

TEST_F(DropTargetTest, AnImageOnlyDragIsRefusedAndItsDropDoesNothing)
{
    build(5);
    const std::unique_ptr<QMimeData> image = mime({{"image/png", "\x89PNG"}});
    // Starts as a copy, so that finding no effect afterwards proves that DragEnter wrote the
    // value.
    std::uint32_t effect = CDropTarget::EffectCopy;
    target->DragEnter(*image, effect);
    EXPECT_EQ(effect, CDropTarget::EffectNone);

    QDragEnterEvent enter(QPoint(10, 40), Qt::CopyAction, image.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    EXPECT_FALSE(enter.isAccepted());
    // Called directly, since Qt would not deliver a drop after a refused enter. The target has to
    // cope with data it cannot read even so.
    target->Drop(*image, 0);
    EXPECT_TRUE(host.opened.empty());
    EXPECT_TRUE(host.downloads.empty());
}

} // namespace
