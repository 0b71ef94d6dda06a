// Reading attributes as texts and numbers, whether a file or the program stored them, and
// setting them with the hook's answer.
#include <model/core/Attributes.h>

#include <kesto/TaggedElementReceiver.h>
#include <kesto/TaggedFileReader.h>
#include <kesto/sElement.h>
#include <kesto/sElementFactory.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// An element read from a settings file, as the program reads them: every value a text.
struct FromFile
{
    explicit FromFile(const std::string& atr_lines)
    {
        // The receiver is given this object's factory and container, so what the reader parses
        // ends up below `container`. Both are members and so are made before this body runs, and
        // they remain after the local receiver and reader are gone.
        TaggedElementReceiver receiver(&factory, nullptr, &container, 1, nullptr);
        TaggedFileReader reader(&receiver);
        std::istringstream in("<settings>\n" + atr_lines + "</settings>\n");
        EXPECT_EQ(reader.read(in), 0);
    }
    // Member 0 is the `<settings>` element that the constructor wraps around the given lines.
    sElement* settings() { return container.get_member(0); }
    sElementFactory factory;
    sElement container;
};

// An element whose hook answers every change with a non-zero code, which makes setting an
// attribute fail.
class Refusing : public sElement
{
public:
    int signal_attribute_change(const sAttribute*, sChangeCode::mode, const sValue*) override
    {
        return 1;
    }
};

} // namespace

TEST(AttributesTest, NumbersAreReadFromTheTextAFileHolds)
{
    const struct
    {
        const char* text;
        // The text as a whole has to be a decimal number: "1x" and "0x10" give the fallback, not 1
        // or 16. Fractions are rounded, so "1.6" gives 2. The fallback -9 is no case's number, so
        // it can't be mistaken for a value that was read.
        long want;
    } cases[] = {{"1", 1}, {"2", 2}, {"0", 0}, {"-3", -3}, {"1.6", 2},
                 {"", -9}, {"yes", -9}, {"1x", -9}, {"0x10", -9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FromFile file("  <atr name=\"small_icon\">" + std::string(c.text) + "</atr>\n");
        ASSERT_NE(file.settings(), nullptr);
        EXPECT_EQ(number_of(file.settings(), sKey("small_icon"), -9), c.want);
    }
}

TEST(AttributesTest, StoredNumbersAbsentValuesAndMissingElementsGiveTheirNumberOrTheFallback)
{
    sElement element;
    ASSERT_EQ(element.set_value(sKey("n"), sValue(7L)), 0);
    ASSERT_EQ(element.set_value(sKey("d"), sValue(2.5)), 0);
    EXPECT_EQ(number_of(&element, sKey("n")), 7);
    // The stored 2.5 is rounded up to 3; cutting off the fraction would give 2.
    EXPECT_EQ(number_of(&element, sKey("d")), 3);
    EXPECT_EQ(number_of(&element, sKey("absent")), 0);
    EXPECT_EQ(number_of(&element, sKey("absent"), 4), 4);
    EXPECT_EQ(number_of(nullptr, sKey("n"), 5), 5);
}

TEST(AttributesTest, TextsComeThroughFallbacksAndEmptyWithoutElementOrValue)
{
    sElement defaults;
    ASSERT_EQ(defaults.set_value(sKey("label"), sValue("Orders")), 0);
    sElement element;
    // `label` is stored in `defaults` alone, so the text below can come only through this link.
    // `defaults` is declared first and therefore outlives the element that points to it.
    element.set_post_fallback(&defaults);
    ASSERT_EQ(element.set_value(sKey("n"), sValue(12L)), 0);
    EXPECT_EQ(text_of(&element, sKey("label")), "Orders");
    EXPECT_EQ(text_of(&element, sKey("n")), "12");
    EXPECT_EQ(text_of(&element, sKey("absent")), "");
    EXPECT_EQ(text_of(nullptr, sKey("label")), "");
}

TEST(AttributesTest, SettingTellsWhetherTheValueWasTaken)
{
    sElement plain;
    EXPECT_TRUE(set_attribute(&plain, sKey("k"), std::string("v")));
    EXPECT_EQ(text_of(&plain, sKey("k")), "v");
    EXPECT_TRUE(set_attribute(&plain, sKey("k"), "w"));
    EXPECT_TRUE(set_attribute(&plain, sKey("n"), sValue(3L)));
    EXPECT_EQ(text_of(&plain, sKey("k")), "w");
    Refusing refusing;
    EXPECT_FALSE(set_attribute(&refusing, sKey("k"), "v"));
    // A refused value leaves nothing behind, not even an empty attribute.
    EXPECT_EQ(refusing.get_n_attrs(), 0);
    EXPECT_FALSE(set_attribute(nullptr, sKey("k"), "v"));
}
