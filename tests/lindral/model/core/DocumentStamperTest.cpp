/*
 * Checks the place where one stamper is installed for the whole program, and the comparison of the
 * stamps of two elements. `stamp_with_active` hands an element to the installed stamper and leaves
 * it alone if there is none. The tests share that place, so each has to leave it empty for the
 * next.
 */
#include <model/bus/Vocabulary.h>
#include <model/core/DocumentStamper.h>

#include <kesto/sElement.h>

#include <gtest/gtest.h>

namespace {

// Writes a fixed 7, so a stamp found on an element can be traced to this stamper.
class FixedStamper : public DocumentStamper
{
public:
    void stamp(sElement* element) override
    {
        static_cast<void>(element->set_value(keys::stamp, sValue(7)));
    }
};

TEST(DocumentStamperTest, WithoutAnInstalledStamperNothingIsStamped)
{
    ASSERT_EQ(document_stamper().get(), nullptr);
    sElement e;
    DocumentStamper::stamp_with_active(&e);
    EXPECT_FALSE(e.has_value(keys::stamp, 1));
}

TEST(DocumentStamperTest, StampsThroughTheInstalledStamperUntilItIsDestroyed)
{
    {
        FixedStamper stamper;
        document_stamper().install(&stamper);
        sElement e;
        DocumentStamper::stamp_with_active(&e);
        EXPECT_EQ(long(e.get_value(keys::stamp)), 7);
    }
    // The end of the inner scope is enough to empty the place; nobody takes the stamper out by
    // hand.
    EXPECT_EQ(document_stamper().get(), nullptr);
    sElement later;
    DocumentStamper::stamp_with_active(&later);
    EXPECT_FALSE(later.has_value(keys::stamp, 1));
}

TEST(DocumentStamperTest, SameStampNeedsBothSetsAndEqualStamps)
{
    sElement seven, also_seven, eight, unstamped, also_unstamped;
    ASSERT_EQ(seven.set_value(keys::stamp, sValue(7)), 0);
    // Stored as text, yet equal to the number 7 above.
    ASSERT_EQ(also_seven.set_value(keys::stamp, sValue("7")), 0);
    ASSERT_EQ(eight.set_value(keys::stamp, sValue(8)), 0);
    const struct
    {
        const char* label;
        const sAttributes* a;
        const sAttributes* b;
        // Two elements without stamps count as equal, but a missing element equals nothing, not
        // even another missing one.
        bool want;
    } cases[] = {
        {"equal stamps", &seven, &also_seven, true},
        {"other stamp", &seven, &eight, false},
        {"one unstamped", &seven, &unstamped, false},
        {"both unstamped", &unstamped, &also_unstamped, true},
        {"first missing", nullptr, &seven, false},
        {"second missing", &unstamped, nullptr, false},
        {"both missing", nullptr, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(DocumentStamper::same_stamp(c.a, c.b), c.want);
    }
}

} // namespace
