/*
 * Exercises the status bar from both sides: through its own pane methods, and through the free
 * functions that name a pane only by its id. The fixture installs a connection-state source before
 * it builds the bar, and that source reads the fixture's `state` at each call. The bar does not
 * notice a new `state` by itself, so a test changes it and then makes a call that refreshes the
 * connection pane. Tests that measure widths after a text change or count paints first let Qt
 * deliver its posted events. The wait-cursor tests watch the application's override cursor
 * together with the message pane.
 */
#include <shell/CLindralStatusBar.h>

#include <model/status/StatusPanes.h>
#include <model/status/cWaitCursor.h>
#include <model/text/StringIds.h>
#include <shell/AppWaitCursor.h>

#include <QColor>
#include <QCoreApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

const QString OfflineText = QStringLiteral("        Offline");
const QString OnlineText = QStringLiteral("        Online");

// A shown status bar, with the connection state of the "active document" under the test's
// control (none at the start).
class CLindralStatusBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before the bar is built, so that a state asked for during construction already
        // comes from the test. The lambda captures the fixture and not a value, so a test only
        // assigns `state`; nothing has to be installed again.
        CLindralStatusBar::connection_state_source().install([this] { return state; });
        bar = std::make_unique<CLindralStatusBar>();
        // Wide enough for the message pane to get more than its minimum: the three information
        // panes take 130 + 95 + 130 = 355 pixels, and the connection pane about a hundred more.
        bar->resize(900, 24);
        bar->show();
    }
    void TearDown() override
    {
        // The bar goes first, while its source still stands. The source is then taken out because
        // its lambda points to this fixture, which is about to be destroyed.
        bar.reset();
        CLindralStatusBar::connection_state_source().install(nullptr);
    }

    // The colour at the middle of the connection icon and at its top-left corner, which is
    // masked out.
    std::pair<QColor, QColor> IconColours() const
    {
        // The icon is taken to be 16 pixels square, 2 pixels from the left and centred in height.
        // For an image 22 pixels high `top` is 3, so the middle is read at (10, 11) and the corner
        // at (2, 3).
        const QImage image = bar->GetPane(4)->grab().toImage();
        const int top = (image.height() - 16) / 2;
        return {image.pixelColor(2 + 8, top + 8), image.pixelColor(2, top)};
    }

    int state = CLindralStatusBar::NoActiveDocument;
    std::unique_ptr<CLindralStatusBar> bar;
};

} // namespace

TEST_F(CLindralStatusBarTest, PanesHaveTheirIdsWidthsAndEmptyTexts)
{
    // The expected width of the connection pane depends on the bar's font. With an average
    // character 6 pixels wide it is 11 * 6 + 20 = 86.
    const int average = QFontMetrics(bar->font()).averageCharWidth();
    const struct
    {
        int id;
        int width;
    } panes[] = {
        {39145, 130},
        {39149, 130},
        {39147, 95},
        {39151, 130},
        {39153, (7 + 4) * average + 20}, // "Offline" is the longer connection text
    };
    for (int index = 0; index < CLindralStatusBar::PaneCount; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(bar->GetItemID(index), panes[index].id);
        EXPECT_EQ(bar->CommandToIndex(panes[index].id), index);
        if (index == 0) {
            // The message pane stretches over the room the others leave.
            EXPECT_EQ(bar->GetPane(0)->minimumWidth(), 130);
            EXPECT_GT(bar->GetPane(0)->width(), 130);
        } else {
            EXPECT_EQ(bar->GetPane(index)->width(), panes[index].width);
        }
        // The connection pane is left out, since it shows "Offline" from the start.
        if (index < 4) {
            EXPECT_EQ(bar->GetPane(index)->text(), QString());
        }
    }
}

TEST_F(CLindralStatusBarTest, TextSetByIdLandsInThatPaneOnly)
{
    // The ids do not rise with the index: 39149 is pane 1 and 39147 is pane 2. A pane found by
    // subtracting a base id would be the wrong one.
    const struct
    {
        int id;
        int index;
    } cases[] = {{39145, 0}, {39149, 1}, {39147, 2}, {39151, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Written anew in each round, so that the text of the round before cannot pass for this
        // one's.
        for (int index = 0; index < 4; ++index)
            bar->SetPaneText(index, "before");
        // The bytes c3 b6 are one letter in UTF-8, so the text also shows that the string is
        // decoded as UTF-8. The tags must come back as typed, which a label left to detect rich
        // text would not display.
        SetStatusPaneText(c.id, "<b>Sch\xc3\xb6n</b>");
        for (int index = 0; index < 4; ++index)
            EXPECT_EQ(bar->GetPaneText(index),
                      index == c.index ? QString::fromUtf8("<b>Sch\xc3\xb6n</b>") : "before");
        EXPECT_EQ(bar->GetPane(c.index)->textFormat(), Qt::PlainText);
    }
}

TEST_F(CLindralStatusBarTest, TextForAnIdThatIsNoPaneChangesNothing)
{
    for (int index = 0; index < 4; ++index)
        bar->SetPaneText(index, "kept");
    const int width = bar->GetPane(2)->width();
    // The first two ids lie between real pane ids, so a lookup by range instead of by exact id
    // would be caught.
    for (int id : {39146, 39148, 0, -1}) {
        SCOPED_TRACE(id);
        SetStatusPaneText(id, "lost");
        SetStatusPaneTextId(id, string_ids::Ready);
        for (int index = 0; index < 4; ++index)
            EXPECT_EQ(bar->GetPaneText(index), "kept");
    }
    // An information pane widens for a long text, so a changed width would show that the lost text
    // was still measured.
    EXPECT_EQ(bar->GetPane(2)->width(), width);
}

TEST_F(CLindralStatusBarTest, AnInformationPaneShowsItsWholeText)
{
    const struct
    {
        int id;
        int index;
        int width; // the pane's width for a short text
    } panes[] = {{39149, 1, 130}, {39147, 2, 95}, {39151, 3, 130}};
    const QString texts[] = {"Demo process", "Demo : Demo process",
                             "a text much longer than the ninety-five pixels of its pane"};
    for (const auto& p : panes) {
        SCOPED_TRACE(p.id);
        QLabel* pane = bar->GetPane(p.index);
        // The texts grow in length, and the last needs more than the pane's usual width. A label's
        // indent is -1 when unset, hence the maximum with 0 in the sum below.
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString());
            SetStatusPaneText(p.id, text.toStdString());
            // A changed width reaches the pane through a posted layout request; read before that,
            // it could still be the old one.
            QCoreApplication::processEvents();
            EXPECT_EQ(pane->text(), text);
            // All of the text fits into what the pane draws in.
            EXPECT_GE(pane->contentsRect().width() - 2 * std::max(pane->indent(), 0),
                      pane->fontMetrics().horizontalAdvance(text));
            EXPECT_GE(pane->width(), p.width);
        }
        // A short text again: the pane goes back to its own width.
        SetStatusPaneText(p.id, "E1");
        QCoreApplication::processEvents();
        EXPECT_EQ(pane->width(), p.width);
    }
}

TEST_F(CLindralStatusBarTest, NestedWaitCursorsKeepTheBusyCursorUntilTheLastEndsThenShowReady)
{
    AppWaitCursor cursor;
    // Emptied first, so that the "Ready" at the end can only come from the end of the wait.
    SetStatusPaneText(status_pane::message, "");
    std::optional<cWaitCursor> outer;
    outer.emplace();
    {
        cWaitCursor inner;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Set while both waits run. The end of the inner one must neither replace this text nor
        // take the cursor away.
        SetStatusPaneText(status_pane::message, "Loading Nodes...");
    }
    EXPECT_TRUE(cWaitCursor::IsBusy());
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(bar->GetPaneText(0), "Loading Nodes...");

    outer.reset();
    EXPECT_FALSE(cWaitCursor::IsBusy());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(bar->GetPaneText(0), "Ready");
}

TEST_F(CLindralStatusBarTest, AppWaitCursorEndingDuringAWaitTakesItsCursorsBack)
{
    std::optional<cWaitCursor> wait;
    {
        AppWaitCursor cursor;
        wait.emplace();
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // A second target is in place when the wait ends. It must not take back a cursor it never set,
    // yet the message pane still goes to "Ready".
    AppWaitCursor later;
    wait.reset(); // its end reaches a target that never showed it
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(bar->GetPaneText(0), "Ready");
}

TEST_F(CLindralStatusBarTest, ConnectionPaneShowsOnlineOnlyForAnOnlineDocument)
{
    const QColor online_colour(0, 176, 0);   // the middle of connect.bmp
    const QColor offline_colour(208, 0, 0);  // the middle of disconnect.bmp
    const QColor mask_colour(192, 192, 192); // never drawn
    const struct
    {
        int state;
        const QString& text;
        QColor icon;
    } cases[] = {
        {CLindralStatusBar::NoActiveDocument, OfflineText, offline_colour},
        {2, OnlineText, online_colour},
        {0, OfflineText, offline_colour}, // offline after a cancelled connection
        {1, OfflineText, offline_colour}, // retry requested
        {3, OfflineText, offline_colour}, // not yet connected
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        state = c.state;
        // The text is of no interest here; the call is made because it also refreshes the
        // connection pane.
        SetStatusPaneText(status_pane::identity, "any");
        EXPECT_EQ(bar->GetPaneText(4), c.text);
        const auto [middle, corner] = IconColours();
        EXPECT_EQ(middle, c.icon);
        EXPECT_NE(corner, mask_colour);
    }
}

TEST_F(CLindralStatusBarTest, ConnectionPaneFollowsTheDocumentAtTheIdleUpdate)
{
    EXPECT_EQ(bar->GetPaneText(4), OfflineText);
    state = 2;
    // Still the old text: the new state has not been asked for yet.
    EXPECT_EQ(bar->GetPaneText(4), OfflineText);
    bar->OnUpdateIndicators();
    EXPECT_EQ(bar->GetPaneText(4), OnlineText);
    state = 0;
    bar->DrawItem(2); // not the connection pane: nothing
    EXPECT_EQ(bar->GetPaneText(4), OnlineText);
    SetStatusPaneTextId(39146, string_ids::Ready); // no pane, yet the connection pane is refreshed
    EXPECT_EQ(bar->GetPaneText(4), OfflineText);
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the widget, which paints as usual.
        return false;
    }
    int paints = 0;
};

// The idle work asks four times a second; the pane is drawn again only when its state changes.
TEST_F(CLindralStatusBarTest, TheConnectionPaneIsDrawnOnlyWhenItChanges)
{
    // Settles the pane first: paints still due from showing the bar are delivered before the
    // counter is attached.
    bar->OnUpdateIndicators();
    QCoreApplication::processEvents();
    PaintCounter counter(bar->GetPane(4));
    for (int round = 0; round < 8; ++round) {
        // Events are served in every round, since Qt would otherwise merge several update requests
        // into one paint.
        bar->OnUpdateIndicators();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(counter.paints, 0);
    state = 2;
    bar->OnUpdateIndicators();
    QCoreApplication::processEvents();
    // At least one, as Qt may split or repeat a paint.
    EXPECT_GE(counter.paints, 1);
    EXPECT_EQ(bar->GetPaneText(4), OnlineText);
}

TEST_F(CLindralStatusBarTest, ModelCallsAfterTheBarIsGoneDoNothing)
{
    EXPECT_EQ(status_pane_target().get(), bar.get());
    // The bar's end must clear the target, or the calls below would reach a destroyed object.
    bar.reset();
    EXPECT_EQ(status_pane_target().get(), nullptr);
    SetStatusPaneText(status_pane::message, "nobody");
    SetStatusPaneTextId(status_pane::message, string_ids::Ready);
    // A temporary, so a whole wait begins and ends in this statement, with no bar to take the
    // message.
    cWaitCursor{};
}
