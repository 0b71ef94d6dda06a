// The view on screen: the mapping of diagram units to pixels through zoom and fit, the extent
// the painters cover, and the same drawing on screen, on the clipboard and on a printed page.
#include <diagrams/ProcessView.h>

#include "PaintFixture.h"

#include <model/process/lxObject.h>
#include <platform/PrintDialog.h>

#include <kesto/sElement.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace paint_fixture;

namespace {

// Takes the value as a std::string so that numbers can be passed straight from std::to_string; the
// temporary lives until the call has returned.
void set(sElement* e, const char* key, const std::string& value)
{
    static_cast<void>(e->set_value(sKey(key), sValue(value.c_str())));
}

// These equal the rgb() strings given to the activities, so a pixel inside a symbol can be
// compared exactly.
const QColor yellow(255, 255, 0);
const QColor cyan(0, 255, 255);

// A diagram of plain activities, each a filled rectangle at its place; the view draws it.
class Diagram
{
public:
    // Builds the smallest tree the view can draw: a container holding one diagram with a painter.
    // The container itself names no painter.
    Diagram()
    {
        container.set_type(sType("lx_model"));
        diagram->set_type(sType("business_process_diagram"));
        set(diagram, "painter", "diagram_painter");
        set(diagram, "is_visible", "1");
        // EXPECT, because gtest's ASSERT macros cannot be used in a constructor.
        EXPECT_EQ(container.insert(diagram), 0);
    }

    // Adds an activity to the diagram and returns it, still part of the tree. It is marked as
    // authorised because the painter fills any other in light grey instead of `colour`.
    sElement* activity(const char* id, int x, int y, int w, int h, const char* colour)
    {
        sElement* e = new lxActivity;
        e->set_type(sType("activity"));
        set(e, "painter", "activity_painter");
        set(e, "id", id);
        set(e, "position.x", std::to_string(x));
        set(e, "position.y", std::to_string(y));
        set(e, "size.width", std::to_string(w));
        set(e, "size.height", std::to_string(h));
        set(e, "lindral_color", colour);
        set(e, "border.color", "rgb(0,0,0)");
        set(e, "border.width", "1");
        set(e, "object_type", "manual");
        set(e, "is_visible", "1");
        set(e, "is_authorized", "1");
        EXPECT_EQ(diagram->insert(e), 0);
        return e;
    }

    sElement container;
    sElement* diagram = new sElement;
};

// Gives each test a visible view of 400 x 300 and an empty diagram. Tests fill the diagram first
// and then call RebuildPaintersFrom, since the painters are built from the tree as it stands at
// that moment.
class ShownView : public ::testing::Test
{
protected:
    ShownView()
    {
        view.resize(400, 300);
        view.show();
    }
    // The current view is kept statically and would otherwise still point to this one after it is
    // gone.
    ~ShownView() override { ProcessView::SetCurrentView(nullptr); }

    // Starts from 100 % each time, so the steps of one case do not add to those of the one before.
    void zoom_to(int steps_in, int steps_out)
    {
        view.OnActualSize();
        for (int i = 0; i < steps_in; ++i)
            view.OnZoomIn();
        for (int i = 0; i < steps_out; ++i)
            view.OnZoomOut();
    }

    // Declared before the view and therefore destroyed after it, so the painters never outlive the
    // elements they draw. Tests with a Diagram of their own have to clear the painters by hand,
    // because a local goes before the fixture's view.
    Diagram model;
    ProcessView view;
};

TEST_F(ShownView, TheWindowsFontIsArialTwelvePixelsRegular)
{
    // "Arial" is the metric-compatible Liberation Sans where it is installed.
    const QString arial = QFontDatabase::hasFamily(QStringLiteral("Liberation Sans"))
                              ? QStringLiteral("Liberation Sans")
                              : [] {
                                    // Without Liberation Sans, the expected family is whatever the
                                    // platform gives for a sans serif hint.
                                    QFont probe;
                                    probe.setStyleHint(QFont::SansSerif);
                                    return probe.defaultFamily();
                                }();
    // The viewport is a widget of its own and is the one painted on, so its font is checked as
    // well as the view's.
    for (const QWidget* window : {static_cast<const QWidget*>(&view),
                                  static_cast<const QWidget*>(view.viewport())}) {
        SCOPED_TRACE(window->metaObject()->className());
        const QFont font = window->font();
        EXPECT_EQ(font.family().toStdString(), arial.toStdString());
        EXPECT_EQ(font.pixelSize(), 12);
        EXPECT_EQ(font.weight(), QFont::Normal);
        EXPECT_FALSE(font.italic());
    }
}

TEST_F(ShownView, ZoomStepsFloorAndStopAtTheirLimits)
{
    model.activity("A1", 10, 10, 80, 40, "rgb(255,255,0)");
    view.RebuildPaintersFrom(&model.container);
    view.show_diagram(model.diagram, nullptr);

    // Each step multiplies by 1.25 and drops the fraction before the next one: 125 gives 156.25,
    // so 156, then 195, then 243.75, so 243. From 378 the step would be 472.5 and is held at 400.
    const int ins[] = {125, 156, 195, 243, 303, 378, 400};
    view.OnActualSize();
    for (int want : ins) {
        ASSERT_TRUE(view.CanZoomIn());
        view.OnZoomIn();
        EXPECT_EQ(view.get_zoom(), want);
    }
    // At the limit the command reports itself as unavailable.
    EXPECT_FALSE(view.CanZoomIn());

    // Each step multiplies by 0.8 and drops the fraction: 64 gives 51.2, so 51, then 40.8, so 40.
    // From 12 the next value would be 9.6, and zooming out is refused.
    const int outs[] = {80, 64, 51, 40, 32, 25, 20, 16, 12};
    view.OnActualSize();
    for (int want : outs) {
        ASSERT_TRUE(view.CanZoomOut());
        view.OnZoomOut();
        EXPECT_EQ(view.get_zoom(), want);
    }
    EXPECT_FALSE(view.CanZoomOut());
}

// A length in pixels is the length in units times the viewport extent over the window extent.
// Above 100 % the window extent shrinks to 10000 / zoom, for example 10000 / 125 = 80; below 100 %
// the viewport extent takes the zoom itself. The larger of the two thus stays at 100.
TEST_F(ShownView, ZoomSetsWindowAndViewportExtents)
{
    const struct
    {
        int ins, outs;
        int zoom, w, v;
    } cases[] = {
        {0, 0, 100, 100, 100},
        {1, 0, 125, 80, 100},
        {7, 0, 400, 25, 100},
        {0, 1, 80, 100, 80},
        {0, 9, 12, 100, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        zoom_to(c.ins, c.outs);
        EXPECT_EQ(view.get_zoom(), c.zoom);
        EXPECT_EQ(view.get_window_extent(), c.w);
        EXPECT_EQ(view.get_viewport_extent(), c.v);
    }
}

// The margin is 100 on each axis, and the axes are decided separately. The first case gives 80 +
// 100 = 180 and 40 + 100 = 140. In the second, x counts from the origin, 150 + 50 + 100 = 300,
// while y still counts the height alone, 50 + 100 = 150.
TEST_F(ShownView, ExtentCoversTheSymbolsWithAMarginButNotTheDiagramArea)
{
    const struct
    {
        const char* label;
        int x, y, w, h;
        int cx, cy;
    } cases[] = {
        {"near the origin: size plus margin", 10, 10, 80, 40, 180, 140},
        {"far right: right edge plus margin", 150, 20, 50, 50, 300, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A diagram for this case alone, hiding the fixture's. Its area of 4000 x 3000 would swamp
        // the small symbol if the diagram itself were counted.
        Diagram model;
        set(model.diagram, "size.width", "4000");
        set(model.diagram, "size.height", "3000");
        model.activity("A", c.x, c.y, c.w, c.h, "rgb(255,255,0)");
        view.RebuildPaintersFrom(&model.container);
        // A paint makes the diagram painter's region, the client area.
        static_cast<void>(view.viewport()->grab());
        EXPECT_EQ(view.ComputeExtent(), QSize(c.cx, c.cy));
        // A larger window gives the diagram painter a larger client area; the extent has to stay
        // the same.
        view.resize(900, 700);
        static_cast<void>(view.viewport()->grab());
        EXPECT_EQ(view.ComputeExtent(), QSize(c.cx, c.cy)) << "after resizing";
        view.resize(400, 300);
        view.RebuildPaintersFrom(nullptr); // before the model goes
    }
    view.RebuildPaintersFrom(nullptr);
    EXPECT_EQ(view.ComputeExtent(), QSize(100, 100)) << "no symbols: the margin alone";
}

// The ratio is extent over client, and the larger of the two sides decides. For 2000 x 500 into
// 500 x 400 it is 4 against 1.25, so the viewport extent becomes 100 / 4 = 25. For 250 x 200 into
// 500 x 400 it is 0.5, so the window extent becomes 50 instead. A ratio below 0.01 would cut the
// window extent down to 0, which could not be divided by.
TEST_F(ShownView, FitScalesTheSideThatOverflowsMost)
{
    const struct
    {
        const char* label;
        int symbol_w, symbol_h; // the extent is 100 more on each side
        int width, height;
        int w, v, zoom;
    } cases[] = {
        {"2000 x 500 into 500 x 400", 1900, 400, 500, 400, 100, 25, 25},
        {"half the client", 150, 100, 500, 400, 50, 100, 200},
        {"1000 x 900 into 2000 x 300: its height", 900, 800, 2000, 300, 100, 33, 33},
        {"empty client: nothing", 150, 100, 0, 0, 100, 100, 100},
        {"ratio below 0.01: nothing", 150, 100, 100000, 100000, 100, 100, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Diagram model;
        model.activity("A", 0, 0, c.symbol_w, c.symbol_h, "rgb(255,255,0)");
        view.RebuildPaintersFrom(&model.container);
        // Puts both extents back to 100, so the rows that expect nothing to happen do not see the
        // result of the previous row.
        view.OnActualSize();
        view.FitTo(c.width, c.height);
        EXPECT_EQ(view.get_window_extent(), c.w);
        EXPECT_EQ(view.get_viewport_extent(), c.v);
        // Derives the zoom from the two extents as 100 * viewport / window: 100 * 100 / 50 = 200,
        // or 100 * 25 / 100 = 25.
        view.ZoomFromScale();
        EXPECT_EQ(view.get_zoom(), c.zoom);
        view.RebuildPaintersFrom(nullptr); // before the model goes
    }
}

TEST_F(ShownView, WithoutPaintersFittingDoesNothing)
{
    view.OnFitInWindow();
    EXPECT_EQ(view.get_window_extent(), 100);
    EXPECT_EQ(view.get_viewport_extent(), 100);
    EXPECT_EQ(view.get_zoom(), 100);
}

TEST_F(ShownView, FitInWindowFitsTheClientAndZoomSwitchesItOff)
{
    model.activity("A", 0, 0, 1900, 400, "rgb(255,255,0)");
    view.RebuildPaintersFrom(&model.container);
    view.show_diagram(model.diagram, nullptr);
    ASSERT_TRUE(view.CanFitInWindow());
    view.OnFitInWindow();
    EXPECT_TRUE(view.IsFitInWindow());
    EXPECT_FALSE(view.CanFitInWindow());
    const int fitted = view.get_zoom();
    // The extent of 2000 x 500 is far wider than the client, so the fit has to shrink. The window
    // extent then stays at 100, which is why the zoom equals the viewport extent below.
    EXPECT_LT(fitted, 100);
    EXPECT_EQ(view.get_zoom(), view.get_viewport_extent());
    view.OnZoomIn();
    EXPECT_FALSE(view.IsFitInWindow());
    // The step starts from the fitted zoom and not from 100, and it drops the fraction: 19 would
    // become 23.
    EXPECT_EQ(view.get_zoom(), int(fitted * 1.25));
}

TEST_F(ShownView, GrabAtZoom200ShowsTheSymbolsAtTwiceTheirPlaces)
{
    model.activity("A1", 20, 30, 40, 20, "rgb(255,255,0)");
    model.activity("A2", 100, 60, 30, 30, "rgb(0,255,255)");
    view.RebuildPaintersFrom(&model.container);
    view.show_diagram(model.diagram, nullptr);

    // With factor 1 the probes are (40, 35) in A1, which covers (20, 30) to (60, 50), and (115,
    // 75), the centre of A2.
    const auto centre_colours = [&](int factor) {
        const QImage image = view.viewport()->grab().toImage();
        return std::pair(at(image, 40 * factor / 2 + 20 * factor, 10 * factor / 2 + 30 * factor),
                         at(image, 15 * factor + 100 * factor, 15 * factor + 60 * factor));
    };
    EXPECT_EQ(centre_colours(1), std::pair(yellow, cyan));
    // The zoom steps pass 200 by; a client twice the extent gives it.
    view.FitTo(2 * view.GetExtent().width(), 2 * view.GetExtent().height());
    view.ZoomFromScale();
    ASSERT_EQ(view.get_zoom(), 200);
    view.viewport()->update();
    const QImage image = view.viewport()->grab().toImage();
    EXPECT_EQ(at(image, 80, 80), yellow);   // (40, 40) at twice
    EXPECT_EQ(at(image, 230, 150), cyan);   // (115, 75) at twice
    // At 200 % A1 covers (40, 60) to (120, 100), so a drawing left at the old scale would still be
    // yellow here.
    EXPECT_NE(at(image, 50, 40), yellow);   // inside A1 at 100 %, above it at 200 %
}

TEST_F(ShownView, CopyOfAScrolledViewPutsTheWholeDiagramOnTheClipboard)
{
    model.activity("A1", 20, 30, 40, 20, "rgb(255,255,0)");
    model.activity("A2", 900, 700, 60, 40, "rgb(0,255,255)");
    view.RebuildPaintersFrom(&model.container);
    view.show_diagram(model.diagram, nullptr);
    view.horizontalScrollBar()->setValue(300);
    view.verticalScrollBar()->setValue(200);
    // A scroll bar clamps its value to its range, so this shows that the view really is scrolled
    // and A1 is out of sight before the copy.
    ASSERT_EQ(view.horizontalScrollBar()->value(), 300);

    view.OnEditCopy();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QString svg = QString::fromUtf8(data->data("image/svg+xml"));
    EXPECT_TRUE(svg.contains("<svg"));
    // SVG writes colours as hex, so both symbols can be found in the text without rendering it.
    EXPECT_TRUE(svg.contains("#ffff00", Qt::CaseInsensitive)) << "the first symbol";
    EXPECT_TRUE(svg.contains("#00ffff", Qt::CaseInsensitive)) << "the second symbol";

    const QImage png = qvariant_cast<QImage>(data->imageData());
    ASSERT_FALSE(png.isNull());
    // The symbols span x 20 to 960 and y 30 to 740, so the size is 940 + 100 by 710 + 100.
    EXPECT_EQ(png.size(), QSize(1040, 810)); // the extent at 100 %
    EXPECT_EQ(at(png, 40, 40), yellow) << "not moved by the scrolling";
    EXPECT_EQ(at(png, 930, 720), cyan);
    // The copy must leave the view on screen scrolled as it was.
    EXPECT_EQ(view.horizontalScrollBar()->value(), 300);
}

TEST_F(ShownView, RefreshRefitsOnlyInFitInWindowAndAnnouncesTheCaption)
{
    model.activity("A", 0, 0, 1900, 400, "rgb(255,255,0)");
    view.RebuildPaintersFrom(&model.container);
    view.show_diagram(model.diagram, nullptr);
    QStringList captions;
    QObject::connect(&view, &ProcessView::caption_changed,
                     [&](const QString& caption) { captions << caption; });

    view.resize(800, 600);
    view.RefreshDiagram();
    // The window has grown, but a refresh leaves the zoom alone unless fit in window is on.
    EXPECT_EQ(view.get_zoom(), 100) << "fit in window off";
    view.OnFitInWindow();
    const int small = view.get_zoom();
    view.resize(1600, 1200);
    view.RefreshDiagram();
    EXPECT_GT(view.get_zoom(), small);
    // One caption for each of the two refreshes; neither the resizing nor the fit command adds
    // another.
    EXPECT_EQ(captions, QStringList({"Process", "Process"})) << "no process document";
}

TEST_F(ShownView, ANewDiagramIsFittedWhileFitInWindowIsOnAndKeepsTheZoomOtherwise)
{
    // The first diagram (extent 2000 x 500) is fitted to the client, smaller; the next one
    // (extent 200 x 150, smaller than the client) is fitted again, larger: zoom and fit in window
    // survive the change of diagram, and the change re-fits.
    Diagram large;
    large.activity("L", 0, 0, 1900, 400, "rgb(255,255,0)");
    view.RebuildPaintersFrom(&large.container);
    view.OnFitInWindow();
    // The width decides here, since 2000 units have to go into the viewport's width but only 500
    // into its height.
    ASSERT_EQ(view.get_zoom(), 100 * view.viewport()->width() / 2000);
    Diagram small;
    small.activity("S", 0, 0, 100, 50, "rgb(0,255,255)");
    // The expected ratio is worked out from the real viewport, because frames and scroll bars may
    // take some of the 400 x 300. A full 400 x 300 would give 0.5, thus a window extent of 50 and
    // a zoom of 10000 / 50 = 200.
    const double ratio = std::max(200.0 / view.viewport()->width(),
                                  150.0 / view.viewport()->height());
    view.RebuildPaintersFrom(&small.container);
    // The refresh after the new painters is where the fit is checked to have been made again for
    // the new extent.
    view.RefreshDiagram();
    EXPECT_TRUE(view.IsFitInWindow());
    EXPECT_EQ(view.get_window_extent(), int(100 * ratio));
    EXPECT_EQ(view.get_viewport_extent(), 100);
    EXPECT_EQ(view.get_zoom(), 10000 / int(100 * ratio));

    // Fit in window off: the next diagram keeps the zoom the user chose.
    view.OnActualSize();
    view.OnZoomIn();
    // The large diagram would need a zoom well below 100 to fit, so an unwanted fit could not go
    // unnoticed.
    view.RebuildPaintersFrom(&large.container);
    view.RefreshDiagram();
    EXPECT_FALSE(view.IsFitInWindow());
    EXPECT_EQ(view.get_zoom(), 125);
    EXPECT_EQ(view.get_window_extent(), 80);
    view.RebuildPaintersFrom(nullptr); // before the models go
}

// Takes the place of the print dialog: it sends the output to a PDF file, counts how often it was
// asked and returns the prepared answer, where false stands for a cancelled dialog.
class PdfPrinter final : public PrintDialogPresenter
{
public:
    explicit PdfPrinter(QString path) : path(std::move(path)) {}
    bool present(QPrinter& printer, QWidget*) override
    {
        ++shown;
        // The file is set up even when the answer is false, so a missing file shows that the view
        // did not start printing.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return answer;
    }
    QString path;
    bool answer = true;
    int shown = 0;
};

TEST_F(ShownView, PrintingAZoomedViewPutsTheWholeDiagramOnOnePage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PdfPrinter printer(dir.filePath("diagram.pdf"));
    // install() returns the presenter that was there before, which must be put back because the
    // printer is a local of this test.
    PrintDialogPresenter* before = print_dialog_presenter().install(&printer);

    model.activity("A1", 20, 30, 400, 200, "rgb(255,255,0)");
    model.activity("A2", 1500, 1000, 400, 200, "rgb(0,255,255)");
    view.RebuildPaintersFrom(&model.container);
    view.show_diagram(model.diagram, nullptr);
    // Asking for a client 2.5 times the extent gives a ratio of 0.4, thus a window extent of 40
    // and a zoom of 250. Multiplying by 25 before dividing by 10 keeps the sum in whole numbers.
    view.FitTo(view.GetExtent().width() * 25 / 10, view.GetExtent().height() * 25 / 10);
    view.ZoomFromScale();
    ASSERT_EQ(view.get_zoom(), 250);
    // An offset other than zero, so that the check after printing can tell a kept offset from a
    // cleared one.
    view.SetHeaderOffset(0, 40);

    view.PrintProcess();
    // Restored ahead of the checks on the output, whose ASSERTs leave the test early.
    print_dialog_presenter().install(before);
    EXPECT_EQ(printer.shown, 1);
    // Printing needs a scale of its own for the page; the zoom, extents and header offset of the
    // screen must be the same afterwards.
    EXPECT_EQ(view.get_zoom(), 250);
    EXPECT_EQ(view.get_window_extent(), 40);
    EXPECT_EQ(view.get_viewport_extent(), 100);
    EXPECT_EQ(view.GetHeaderOffset(), QPoint(0, 40));

    QProcess render;
    // pdftoppm writes one PNG for each page, so counting the files counts the pages. The low
    // resolution of 20 dpi is enough to find two areas of colour.
    render.start("pdftoppm", {"-png", "-r", "20", printer.path, dir.filePath("page")});
    ASSERT_TRUE(render.waitForFinished(20000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    const QStringList pages = QDir(dir.path()).entryList({"page*.png"});
    ASSERT_EQ(pages.size(), 1);
    const QImage page(dir.filePath(pages.front()));
    ASSERT_FALSE(page.isNull());
    // Makes a test for one colour that allows each channel to be off by less than 40, since
    // scaling and smoothing blend the edges of the symbols.
    const auto near = [](QColor want) {
        return [want](QColor c) {
            return std::abs(c.red() - want.red()) < 40 && std::abs(c.green() - want.green()) < 40 &&
                   std::abs(c.blue() - want.blue()) < 40;
        };
    };
    EXPECT_GT(count_if(page, page.rect(), near(yellow)), 20);
    EXPECT_GT(count_if(page, page.rect(), near(cyan)), 20) << "the far symbol is on the page";
}

TEST_F(ShownView, CancelledPrintDialogPrintsNothing)
{
    QTemporaryDir dir;
    PdfPrinter printer(dir.filePath("diagram.pdf"));
    printer.answer = false;
    PrintDialogPresenter* before = print_dialog_presenter().install(&printer);
    model.activity("A1", 20, 30, 40, 20, "rgb(255,255,0)");
    view.RebuildPaintersFrom(&model.container);
    view.PrintProcess();
    print_dialog_presenter().install(before);
    // The dialog must have been asked for once, or the missing file would prove nothing about
    // cancelling.
    EXPECT_EQ(printer.shown, 1);
    EXPECT_FALSE(QFile::exists(printer.path));
}

// Mode 0 stores "0", 1 stores "1", 2 swaps "0" and "1", and 3 leaves the value as it is. The swap
// touches nothing else, so "2" stays "2" and a missing value stays missing. The check mark is on
// for "1" alone.
TEST(ProcessViewSettings, ModesChangeTheStoredValuesAndTheCheckMarksFollow)
{
    const struct
    {
        const char* label;
        const char* stored; // null: none stored
        int mode;
        const char* after;  // null: still none
        bool checked;
    } cases[] = {
        {"off", "1", 0, "0", false},
        {"on", "0", 1, "1", true},
        {"toggle 1", "1", 2, "0", false},
        {"toggle 0", "0", 2, "1", true},
        {"toggle keeps any other value", "2", 2, "2", false},
        {"toggle keeps none", nullptr, 2, nullptr, false},
        {"as stored", "1", 3, "1", true},
        {"on from none", nullptr, 1, "1", true},
    };
    // Both settings follow the same rules, so each row runs once for either key.
    for (const char* key : {"header", "external.code"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(key) + ": " + c.label);
            ProcessView view;
            sElement settings;
            if (c.stored)
                set(&settings, key, c.stored);
            view.set_settings(&settings);
            // Compared as std::string, because == on two char pointers would compare addresses and
            // not the text.
            if (key == std::string("header"))
                view.ApplyHeaderSetting(c.mode);
            else
                view.ApplyExternalCodeSetting(c.mode);
            const char* now = settings.get_value(sKey(key));
            if (c.after)
                EXPECT_STREQ(now, c.after);
            else
                EXPECT_TRUE(now == nullptr || *now == 0) << now;
            const bool checked = key == std::string("header") ? view.IsProcessHeaderShown()
                                                              : view.IsExternalCodeShown();
            EXPECT_EQ(checked, c.checked);
        }
    }
}

// The menu commands act like the toggle mode above. The two settings start at opposite values, so
// one command is seen switching off and the other switching on.
TEST(ProcessViewSettings, TheCommandsToggleTheDocumentsSettings)
{
    ProcessView view;
    sElement settings;
    set(&settings, "header", "1");
    set(&settings, "external.code", "0");
    view.set_settings(&settings);
    view.OnShowProcessHeader();
    view.OnShowExternalCodes();
    EXPECT_STREQ(settings.get_value(sKey("header")), "0");
    EXPECT_STREQ(settings.get_value(sKey("external.code")), "1");
    EXPECT_FALSE(view.IsProcessHeaderShown());
    EXPECT_TRUE(view.IsExternalCodeShown());
}

} // namespace
