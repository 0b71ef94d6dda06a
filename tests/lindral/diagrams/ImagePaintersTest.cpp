// The bitmap, annotation and diagram painters: which image file a bitmap resolves and from which
// of the view's lists it is drawn, the folded note, and the diagram's visible region.
#include <diagrams/ProcessView.h>
#include <diagrams/sAnnotationPainter.h>
#include <diagrams/sBitmapPainter.h>
#include <diagrams/sCanvas.h>
#include <diagrams/sDiagramPainter.h>

#include "PaintFixture.h"

#include <model/places/lxPlace.h>

#include <kesto/sElement.h>

#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace paint_fixture;

namespace {

void set(sElement* e, const char* key, const char* value)
{
    static_cast<void>(e->set_value(sKey(key), sValue(value)));
}

// The length is compared first: for an s shorter than tail, the unsigned subtraction would wrap
// round to a huge position.
bool ends_with(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A view made current for the test, and a parent model with a bitmap model below it.
struct Bitmaps : public ::testing::Test
{
    ProcessView view;
    // Initialised before the constructor's body changes the current view, so it holds the earlier
    // one. The destructor's body puts that back before the member view is destroyed.
    ProcessView* previous = ProcessView::GetCurrentView();
    sElement owner{sType("activity")};
    // Declared after owner, so the painters are destroyed before the models they refer to.
    sElement painters;

    Bitmaps() { ProcessView::SetCurrentView(&view); }
    ~Bitmaps() override { ProcessView::SetCurrentView(previous); }

    // A null bitmap leaves the attribute unset, while "" sets it to an empty name; the tests below
    // use both. The model is placed below owner before init, since the painter may take its
    // picture from the parent.
    sBitmapPainter* make(const sType& type, const char* bitmap, int x = 0, int y = 0)
    {
        auto* model = new sElement(type);
        if (bitmap)
            set(model, "bitmap", bitmap);
        set(model, "position.x", std::to_string(x).c_str());
        set(model, "position.y", std::to_string(y).c_str());
        EXPECT_EQ(owner.insert(model), 0);
        auto* painter = new sBitmapPainter;
        EXPECT_EQ(painters.insert(painter), 0);
        painter->init(model);
        return painter;
    }
};

} // namespace

TEST_F(Bitmaps, NamedBitmapsComeFromTheListOfTheirSize)
{
    const struct
    {
        // The file is the name followed by the size: trigger becomes trigger16.bmp, while
        // wfactivestate is found at 32.
        const char* name;
        const char* file;
        int size;
    } cases[] = {{"notauthorized", "notauthorized16.bmp", 16},
                 {"trigger", "trigger16.bmp", 16},
                 {"wfactivestate", "wfactivestate32.bmp", 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sBitmapPainter* painter = make(sType("bitmap"), c.name, 5, 6);
        // The slash makes the whole file name count, so a longer name with the same ending would
        // not pass.
        EXPECT_TRUE(ends_with(painter->get_file_path(), std::string("/") + c.file))
            << painter->get_file_path();
        EXPECT_EQ(painter->get_image_size(), c.size);
        EXPECT_GE(painter->get_image_index(), 0);
        EXPECT_EQ(painter->get_width(), c.size);
        EXPECT_EQ(painter->get_height(), c.size);
        EXPECT_EQ(*painter->get_region(), QRegion(5, 6, c.size, c.size));
        // The index refers to the list of the bitmap's own size, so it has to be checked against
        // that list's count.
        lxImageList& list = c.size == 32 ? view.GetLargeImageList() : view.GetSmallImageList();
        EXPECT_LT(painter->get_image_index(), list.GetImageCount());
    }
}

TEST_F(Bitmaps, LightGreyShowsThePaperAndTheImageStandsAtItsPosition)
{
    // The bitmap's corner lies at (10, 20), so pixel (7, 2) of the red mark lands on (17, 22), and
    // the image's (10, 20) shows the bitmap's first pixel, which must stay paper.
    sBitmapPainter* painter = make(sType("bitmap"), "notauthorized", 10, 20);
    QImage image = make_image(40, 40);
    {
        QPainter dc(&image);
        sCanvas canvas(&dc);
        painter->draw(canvas);
    }
    // The mark is a red disc on light grey, which must not be painted.
    EXPECT_EQ(at(image, 10 + 7, 20 + 2), QColor(200, 0, 0));
    EXPECT_EQ(at(image, 10, 20), paper());
    // 192 is the light grey that stands for transparency; not one pixel of it may reach the image.
    EXPECT_EQ(count_colour(image, image.rect(), QColor(192, 192, 192)), 0);
    EXPECT_TRUE(QRect(10, 20, 16, 16).contains(ink_box(image)));
}

TEST_F(Bitmaps, ComponentIconReplacesOnlyTheExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder's name contains ".gif" on purpose: replacing the first match in the path would
    // change the folder and not the file's extension.
    const std::string cache = dir.filePath("cache.gif.d").toStdString();
    // The finder is replaced for as long as this object lives. The lambda refers to cache, which
    // is declared earlier and so outlives it.
    ScopedService<lxPlace::CacheFolderFinder> finder(lxPlace::cache_folder_finder(),
                                                     [&] { return cache; });
    set(&owner, "component_gif", "fin");
    sBitmapPainter* painter = make(sType("bitmap"), nullptr);
    const std::string& path = painter->get_file_path();
    EXPECT_TRUE(ends_with(path, ".bmp")) << path;
    EXPECT_NE(path.find("cache.gif.d"), std::string::npos) << path;
    // The search starts behind the folder's name, whose own ".gif" has to stay; a second one would
    // be the icon's old extension.
    EXPECT_EQ(path.find(".gif", path.find("cache.gif.d") + std::strlen("cache.gif.d")),
              std::string::npos)
        << path;
}

TEST_F(Bitmaps, EmptyNameWithoutComponentIconTakesTheParentsBitmap)
{
    set(&owner, "bitmap", "trigger");
    // The owner has no component_gif here, so the empty name leads to the owner's own bitmap,
    // trigger, at size 16.
    sBitmapPainter* painter = make(sType("bitmap"), "");
    EXPECT_TRUE(ends_with(painter->get_file_path(), "/trigger16.bmp")) << painter->get_file_path();
}

TEST_F(Bitmaps, MissingActivityTypeFileShowsTheApplicationBitmap)
{
    sType kind("activity_type_test_kind");
    // The fallback goes by the base type, so a type derived from activity_type is needed to reach
    // it.
    ASSERT_EQ(kind.set_base(sType("activity_type")), 0);
    sBitmapPainter* missing = make(kind, "no_such_bitmap");
    EXPECT_TRUE(ends_with(missing->get_file_path(), "/application16.bmp"))
        << missing->get_file_path();
    EXPECT_EQ(missing->get_width(), 16);
    // Another type keeps its missing file.
    sBitmapPainter* plain = make(sType("bitmap"), "no_such_bitmap");
    EXPECT_TRUE(ends_with(plain->get_file_path(), "/no_such_bitmap16.bmp"));
    // An existing file of an activity type stays.
    sBitmapPainter* found = make(kind, "trigger");
    // With the same derived type, a file that exists is kept, so the type alone does not bring in
    // the application bitmap.
    EXPECT_TRUE(ends_with(found->get_file_path(), "/trigger16.bmp"));
}

// A plain TEST, because the Bitmaps fixture would make a view current. Without one there is no
// image list to draw from, and the image index stays at -1.
TEST(sBitmapPainterTest, WithoutAViewNothingIsDrawn)
{
    ProcessView* previous = ProcessView::GetCurrentView();
    ProcessView::SetCurrentView(nullptr);
    sElement model{sType("bitmap")};
    set(&model, "bitmap", "notauthorized");
    sBitmapPainter painter;
    painter.init(&model);
    QImage image = make_image(20, 20);
    {
        QPainter dc(&image);
        sCanvas canvas(&dc);
        painter.draw(canvas);
    }
    EXPECT_TRUE(ink_box(image).isNull());
    EXPECT_EQ(painter.get_image_index(), -1);
    ProcessView::SetCurrentView(previous);
}

TEST(sAnnotationPainterTest, FoldedCornerIsOutOfTheRegionAndPaintedInTheLeafColour)
{
    sElement model{sType("lx_annotation")};
    set(&model, "size.width", "80");
    set(&model, "size.height", "40");
    set(&model, "area.color", "rgb(255,255,0)");
    set(&model, "leaf.color", "rgb(0,200,0)");
    set(&model, "border.color", "rgb(0,0,0)");
    set(&model, "border.width", "1");
    set(&model, "description", "A note");
    set(&model, "font.size", "8");
    sAnnotationPainter painter;
    painter.init(&model);
    // The note is 80 by 40, so x runs from 0 to 79 and (80, 20) is just outside. (75, 5) and (78,
    // 2) lie in the cut-off corner, while (75, 20) is below the fold and (65, 5) to its left.
    const struct
    {
        QPoint p;
        bool hit;
    } hits[] = {{{65, 5}, true},  {{75, 20}, true}, {{75, 5}, false},
                {{78, 2}, false}, {{5, 35}, true},  {{80, 20}, false}};
    for (const auto& h : hits) {
        SCOPED_TRACE(testing::Message() << h.p.x() << "," << h.p.y());
        EXPECT_EQ(painter.hit_test(h.p.x(), h.p.y()), h.hit);
    }
    ASSERT_NE(painter.get_leaf_region(), nullptr);
    // The leaf lies below the fold's diagonal, the cut-off corner above it.
    EXPECT_TRUE(painter.get_leaf_region()->contains(QPoint(72, 8)));
    EXPECT_FALSE(painter.get_leaf_region()->contains(QPoint(78, 2)));

    QImage image = make_image(100, 60);
    {
        QPainter dc(&image);
        sCanvas canvas(&dc);
        painter.draw(canvas);
    }
    EXPECT_EQ(at(image, 10, 30), QColor(255, 255, 0));
    EXPECT_EQ(at(image, 73, 7), QColor(0, 200, 0));
    EXPECT_EQ(at(image, 78, 2), paper()); // the cut-off triangle stays unpainted
    // A point on the top edge and one on the left edge, both in the border colour.
    EXPECT_EQ(at(image, 40, 0), QColor(0, 0, 0));
    EXPECT_EQ(at(image, 0, 20), QColor(0, 0, 0));
    // The rectangle keeps 3 pixels away from the edges, so the black outer border is not counted.
    EXPECT_GT(count_colour(image, QRect(3, 3, 74, 34), QColor(0, 0, 0)), 0) << "the text";
}

TEST(sDiagramPainterTest, RegionIsTheVisibleAreaAtEveryPaint)
{
    // A real widget is needed because the region is taken from the window being painted.
    // paintEvent copies it, so it can be compared after the painting is over.
    class Host : public QWidget
    {
    public:
        sDiagramPainter painter;
        QRegion seen;
        void paintEvent(QPaintEvent*) override
        {
            QPainter dc(this);
            // With a scale of 2 the region has to come out in the painter's own units: a window of
            // 100 by 60 shows 50 by 30 of them.
            dc.scale(2, 2);
            sCanvas canvas(&dc);
            painter.draw(canvas);
            seen = *painter.get_region();
        }
    } host;
    host.resize(100, 60);
    // grab() renders the widget through paintEvent without showing it on a screen.
    host.grab();
    EXPECT_EQ(host.seen, QRegion(0, 0, 50, 30));
    // The same painter at a second size, 200 by 80 giving 100 by 40: a region kept from the first
    // paint would fail here.
    host.resize(200, 80);
    host.grab();
    EXPECT_EQ(host.seen, QRegion(0, 0, 100, 40));

    // On an image there is no window: the region stays empty.
    sDiagramPainter on_image;
    QImage image = make_image(10, 10);
    QPainter dc(&image);
    sCanvas canvas(&dc);
    on_image.draw(canvas);
    // The region object exists after drawing even when there is no window; it is empty rather than
    // null.
    ASSERT_NE(on_image.get_region(), nullptr);
    EXPECT_TRUE(on_image.get_region()->isEmpty());
}
