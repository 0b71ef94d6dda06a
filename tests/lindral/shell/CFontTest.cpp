/*
 * Checks which QFont results from the height, weight, slant and face name given to CreateAppFont,
 * and how a CFont that already holds a font reacts to being created again. Expected families are
 * worked out at run time, since they depend on the fonts installed.
 */
#include <shell/CFont.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

namespace {

// What "Arial" stands for here.
QString ArialStandIn()
{
    if (QFontDatabase::hasFamily(QStringLiteral("Liberation Sans")))
        return QStringLiteral("Liberation Sans");
    // Without Liberation Sans the expected family is the one Qt itself falls back to for a
    // sans-serif hint.
    QFont probe;
    probe.setStyleHint(QFont::SansSerif);
    return probe.defaultFamily();
}

} // namespace

TEST(CFontTest, AppFontTakesHeightWeightItalicAndFace)
{
    // A negative height gives its absolute value in pixels, so -16 becomes 16. Arial is replaced
    // whatever its case, and an empty face selects the default one.
    const struct
    {
        int height;
        bool bold;
        bool italic;
        const char* face;
        int pixel_size;
        QString family;
    } cases[] = {
        {12, false, false, "DejaVu Serif", 12, QStringLiteral("DejaVu Serif")},
        {-16, true, false, "Courier", 16, QStringLiteral("Courier")},
        {16, false, true, "Arial", 16, ArialStandIn()},
        {12, true, true, "ARIAL", 12, ArialStandIn()},
        {12, false, false, "", 12, QString::fromStdString(GetDefaultFontFace())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.height << " " << c.face);
        CFont font;
        ASSERT_TRUE(CreateAppFont(font, c.height, c.bold, c.italic, c.face));
        const QFont made = font.GetFont();
        EXPECT_EQ(made.pixelSize(), c.pixel_size);
        EXPECT_EQ(made.weight(), c.bold ? QFont::Bold : QFont::Normal);
        EXPECT_EQ(made.italic(), c.italic);
        EXPECT_FALSE(made.underline());
        EXPECT_FALSE(made.strikeOut());
        EXPECT_EQ(made.family(), c.family);
    }
}

TEST(CFontTest, AppFontReplacesTheFontHeldWhileCreateFontRefuses)
{
    EXPECT_FALSE(GetDefaultFontFace().empty());
    // Comparing addresses shows that repeated calls return a reference to one string, not a fresh
    // copy.
    EXPECT_EQ(&GetDefaultFontFace(), &GetDefaultFontFace());

    CFont font;
    EXPECT_TRUE(font.IsNull());
    ASSERT_TRUE(font.CreateFont(10, FontWeightNormal, false, "Courier"));
    // The refused call must leave the first font in place, which the height of 10 below confirms.
    EXPECT_FALSE(font.CreateFont(20, FontWeightBold, false, "Courier"));
    EXPECT_EQ(font.GetFont().pixelSize(), 10);
    ASSERT_TRUE(CreateAppFont(font, 20, true, false));
    EXPECT_EQ(font.GetFont().pixelSize(), 20);
    EXPECT_EQ(font.GetFont().weight(), QFont::Bold);
}
