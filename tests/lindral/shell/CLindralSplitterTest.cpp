// The splitter with hideable panes, shown offscreen: which panes are laid out where and at which
// size after each hide and show, the placeholder while every pane is hidden, and the placeholder's
// picture stretched over its area.
#include <shell/CBackgroundView.h>
#include <shell/CLindralSplitter.h>

#include <support/BmpFixtures.h>

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace bmp_fixtures;

namespace {

// Exposes the splitter's own drag and counts its layout passes.
class TestSplitter : public CLindralSplitter
{
public:
    using CLindralSplitter::CLindralSplitter;
    using QSplitter::moveSplitter;
    // Stays unchanged when a hide or show has nothing to do; the test of such calls relies on it.
    int recalcs = 0;

protected:
    void RecalcLayout() override
    {
        ++recalcs;
        CLindralSplitter::RecalcLayout();
    }
};

// In pixels. Hiding a pane removes a handle as well, and its 2 pixels go to the last pane still
// laid out, hence the `+ handle` in the expected sizes.
constexpr int handle = 2;

// A shown splitter of `n` plain panes, 600 pixels long plus its handles, its panes sized
// `sizes`.
struct Fixture
{
    std::unique_ptr<TestSplitter> splitter;
    // In creation order, which gives the pane numbers used by the tests. The splitter becomes the
    // parent in addWidget and deletes them.
    std::vector<QWidget*> panes;

    Fixture(Qt::Orientation orientation, const QList<int>& sizes)
        : splitter(std::make_unique<TestSplitter>(orientation))
    {
        splitter->setHandleWidth(handle);
        splitter->setChildrenCollapsible(false);
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            panes.push_back(new QWidget);
            splitter->addWidget(panes.back());
        }
        // The sizes add up to 600 in each use, so with three panes the length is 600 + 2 * 2 = 604
        // and setSizes can give each pane what it asks for without rescaling.
        const int length = 600 + handle * int(sizes.size() - 1);
        splitter->resize(orientation == Qt::Horizontal ? QSize(length, 300) : QSize(300, length));
        // Shown and laid out first, because setSizes shares out the length the splitter really
        // has.
        splitter->show();
        QApplication::processEvents();
        splitter->setSizes(sizes);
        QApplication::processEvents();
    }
    int size_of(int pane) const
    {
        // The place is looked up each time rather than taken from the pane number. A pane outside
        // the splitter has index -1, for which value() gives 0 instead of reading out of range.
        return splitter->sizes().value(splitter->indexOf(panes[std::size_t(pane)]));
    }
    // The panes laid out, in order, by their numbers.
    std::vector<int> laid_out() const
    {
        std::vector<int> out;
        const bool rows = splitter->IsRowsMode();
        const int n = rows ? splitter->GetRowCount() : splitter->GetColumnCount();
        for (int i = 0; i < n; ++i) {
            // Rows mode walks down column 0, columns mode along row 0. A widget that is not one of
            // `panes`, such as the placeholder, adds no number.
            QWidget* pane = rows ? splitter->GetPane(i, 0) : splitter->GetPane(0, i);
            for (std::size_t p = 0; p < panes.size(); ++p)
                if (panes[p] == pane)
                    out.push_back(int(p));
        }
        return out;
    }
};

TEST(CLindralSplitterTest, HidingAPaneClosesUpTheOthersAtTheirSizesAndShowingPutsItBack)
{
    // The last laid-out pane takes the freed room. Hiding pane 0 frees 100 pixels and a handle, so
    // pane 2 grows from 300 to 402; hiding pane 2 makes pane 1 200 + 300 + 2 = 502.
    const struct
    {
        const char* name;
        int hide;
        std::vector<int> laid_out;
        std::vector<int> widths; // of the laid-out panes
    } cases[] = {
        {"first", 0, {1, 2}, {200, 400 + handle}},
        {"middle", 1, {0, 2}, {100, 500 + handle}},
        {"last", 2, {0, 1}, {100, 500 + handle}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(Qt::Horizontal, {100, 200, 300});
        ASSERT_EQ(f.size_of(0), 100);
        ASSERT_EQ(f.size_of(2), 300);

        f.splitter->HidePane(c.hide);
        QApplication::processEvents();
        EXPECT_FALSE(f.splitter->IsPaneVisible(c.hide));
        EXPECT_FALSE(f.panes[std::size_t(c.hide)]->isVisible());
        EXPECT_EQ(f.splitter->GetColumnCount(), 2);
        EXPECT_EQ(f.laid_out(), c.laid_out);
        EXPECT_EQ(f.size_of(c.laid_out[0]), c.widths[0]);
        EXPECT_EQ(f.size_of(c.laid_out[1]), c.widths[1]);
        EXPECT_EQ(f.splitter->GetPlaceholder(), nullptr);

        f.splitter->ShowPane(c.hide);
        QApplication::processEvents();
        EXPECT_TRUE(f.splitter->IsPaneVisible(c.hide));
        EXPECT_EQ(f.splitter->GetColumnCount(), 3);
        EXPECT_EQ(f.laid_out(), (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(f.size_of(c.hide), std::vector<int>({100, 200, 300})[std::size_t(c.hide)]);
    }
}

TEST(CLindralSplitterTest, ADraggedSizeSurvivesHidingAndShowingAnotherPane)
{
    Fixture f(Qt::Horizontal, {100, 200, 300});
    // The cells are recorded before the user drags, as when the frame restored its layout.
    f.splitter->ShowPane(2);
    // The user drags the first handle 50 pixels to the right.
    f.splitter->moveSplitter(150, 1);
    QApplication::processEvents();
    // The first handle moved from 100 to 150, so pane 0 gained the 50 pixels that pane 1 lost.
    ASSERT_EQ(f.size_of(0), 150);
    ASSERT_EQ(f.size_of(1), 150);

    f.splitter->HidePane(2);
    QApplication::processEvents();
    EXPECT_EQ(f.size_of(0), 150);
    f.splitter->ShowPane(2);
    QApplication::processEvents();
    EXPECT_EQ(f.size_of(0), 150);
    EXPECT_EQ(f.size_of(1), 150);
    // The recorded size has to follow the drag; the 100 recorded by the first ShowPane would undo
    // it at the next layout.
    EXPECT_EQ(f.splitter->GetCells()[0].current, 150);
}

TEST(CLindralSplitterTest, ShowingAShownPaneOrHidingAHiddenOneOrAMissingOneDoesNothing)
{
    Fixture f(Qt::Horizontal, {100, 200, 300});
    f.splitter->ShowPane(1);
    EXPECT_EQ(f.splitter->recalcs, 0);
    f.splitter->HidePane(1);
    EXPECT_EQ(f.splitter->recalcs, 1);
    f.splitter->HidePane(1);
    EXPECT_EQ(f.splitter->recalcs, 1);
    // One below the first pane, the first number past three panes, and a far one. None may cause a
    // layout pass, and pane 1 stays hidden.
    for (int index : {-1, 3, 100}) {
        SCOPED_TRACE(index);
        f.splitter->HidePane(index);
        f.splitter->ShowPane(index);
        EXPECT_FALSE(f.splitter->IsPaneVisible(index));
    }
    EXPECT_EQ(f.splitter->recalcs, 1);
    EXPECT_EQ(f.laid_out(), (std::vector<int>{0, 2}));
}

TEST(CLindralSplitterTest, EveryPaneHiddenShowsThePlaceholderOverTheWholeAreaUntilOneIsShown)
{
    Fixture f(Qt::Horizontal, {100, 200, 300});
    // Pane numbers do not shift as panes vanish: 1 still means the middle pane after 2 and 0 are
    // hidden.
    for (int i : {2, 0, 1})
        f.splitter->HidePane(i);
    QApplication::processEvents();
    // QPointer turns null when its widget is deleted, which lets the test tell a deleted
    // placeholder from one only hidden.
    QPointer<CBackgroundView> placeholder = f.splitter->GetPlaceholder();
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_EQ(f.splitter->GetPane(0, 0), placeholder.data());
    EXPECT_EQ(f.splitter->GetColumnCount(), 1);
    EXPECT_EQ(placeholder->geometry(), f.splitter->contentsRect());
    for (QWidget* pane : f.panes)
        EXPECT_FALSE(pane->isVisible());

    f.splitter->ShowPane(1);
    QApplication::processEvents();
    EXPECT_TRUE(placeholder.isNull());
    EXPECT_EQ(f.splitter->GetPlaceholder(), nullptr);
    EXPECT_EQ(f.laid_out(), (std::vector<int>{1}));
    EXPECT_EQ(f.panes[1]->geometry(), f.splitter->contentsRect());
}

TEST(CLindralSplitterTest, OneColumnOfRowsIsInRowsModeAndOneRowOfColumnsIsNot)
{
    // Qt::Vertical stacks the panes, which counts as two rows in one column. Hiding row 0 leaves
    // row 1 the whole 602 pixels: 200 + 400 and the handle.
    Fixture rows(Qt::Vertical, {400, 200});
    EXPECT_TRUE(rows.splitter->IsPaneVisible(0));
    EXPECT_TRUE(rows.splitter->IsRowsMode());
    rows.splitter->HidePane(0);
    QApplication::processEvents();
    EXPECT_EQ(rows.splitter->GetRowCount(), 1);
    EXPECT_EQ(rows.splitter->GetColumnCount(), 1);
    EXPECT_EQ(rows.laid_out(), (std::vector<int>{1}));
    EXPECT_EQ(rows.size_of(1), 600 + handle);
    rows.splitter->ShowPane(0);
    QApplication::processEvents();
    EXPECT_EQ(rows.laid_out(), (std::vector<int>{0, 1}));
    EXPECT_EQ(rows.size_of(0), 400);

    Fixture columns(Qt::Horizontal, {100, 200, 300});
    EXPECT_TRUE(columns.splitter->IsPaneVisible(2));
    EXPECT_FALSE(columns.splitter->IsRowsMode());
    EXPECT_EQ(columns.splitter->GetRowCount(), 1);
}

// A 2 x 2 bitmap, 24 bits: red, green on top; blue, white below.
Bytes four_colours()
{
    BmpLayout layout;
    layout.width = 2;
    layout.height = 2;
    layout.bits = 24;
    // Bottom row first, blue-green-red bytes, each row padded to 4 bytes.
    layout.pixels = {255, 0, 0,   255, 255, 255, 0, 0,  // blue, white
                     0,   0, 255, 0,   255, 0,   0, 0}; // red, green
    return MakeBmp(layout);
}

TEST(CBackgroundViewTest, TheBitmapIsStretchedOverTheWholeArea)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("LXsplash.bmp").toStdString();
    WriteFile(path, four_colours());
    CBackgroundView view(path, nullptr);
    ASSERT_FALSE(view.GetImage().IsNull());
    // Each source pixel becomes a block of 100 x 50. The points are the first and last pixel of
    // each block, so smoothing across the borders at 99/100 and 49/50 would show as a mixed
    // colour.
    view.resize(200, 100);
    const QImage shot = view.grab().toImage();
    const struct
    {
        int x, y;
        QRgb want;
    } points[] = {{0, 0, qRgb(255, 0, 0)},        {99, 49, qRgb(255, 0, 0)},
                  {100, 0, qRgb(0, 255, 0)},      {199, 49, qRgb(0, 255, 0)},
                  {0, 50, qRgb(0, 0, 255)},       {99, 99, qRgb(0, 0, 255)},
                  {100, 50, qRgb(255, 255, 255)}, {199, 99, qRgb(255, 255, 255)}};
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        // The mask drops the alpha byte, leaving red, green and blue.
        EXPECT_EQ(shot.pixel(p.x, p.y) & 0xFFFFFF, p.want & 0xFFFFFF);
    }
}

TEST(CBackgroundViewTest, TheSplashBitmapIsLookedForInTheBitmapPlaceAndAMissingOneIsNoPicture)
{
    const std::string splash = CBackgroundView::SplashPath();
    EXPECT_TRUE(splash.ends_with("/resources/LXsplash.bmp")) << splash;
    QTemporaryDir dir;
    CBackgroundView view(dir.filePath("none.bmp").toStdString(), nullptr);
    EXPECT_TRUE(view.GetImage().IsNull());
    // Painting without a picture has to work as well, so the view gets an area and is painted
    // once; no pixel is compared.
    view.resize(20, 20);
    (void)view.grab();
}

} // namespace
