/*
 * Compares the text attributes write with whole expected lines, and checks which attributes of an
 * element the writer functors let through. The first tests write a single attribute straight to a
 * string stream, given a list in which its alias and its default view are looked up. The later
 * ones write through a context that holds the stream, the indentation and the current element. The
 * writers are run by looping over that element, so what they skip shows as a missing name in the
 * stream.
 */
#include <kesto/kesto.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Two things depend on context: an alias is read from that list, and the view is compared with
// that list's default. Without one the attribute is written standing alone.
std::string line_of(const sAttribute& attr, int with_view = 0, int with_alias = 0,
                    sAttributes* context = nullptr)
{
    std::ostringstream out;
    attr.write(out, with_view, with_alias, context);
    return out.str();
}

std::string value_line(const char* value)
{
    return line_of(sAttribute(sKey("k"), sValue(value)));
}

} // namespace

TEST(sAttributeWriterTest, AttributeLineCarriesNameAliasAndView)
{
    // Holds the "width" of 12 that the aliased attribute must show in place of its own text "own".
    sAttributes holder;
    ASSERT_EQ(holder.set_value(sKey("width"), sValue("12")), 0);

    sAttribute plain(sKey("k"), sValue("v"), 3);
    sAttribute unnamed(sKey(), sValue("v"));
    sAttribute aliased(sKey("w"), sValue("own"));
    aliased.set_alias(sKey("width"));
    sAttribute marked(sKey("k"), sValue("a<b>&c"));
    sAttribute quoted(sKey("a \"b\""), sValue("v"));

    const struct
    {
        const char* label;
        // A reference and not a copy: copying an attribute takes key, value and view but drops the
        // alias, and the alias rows would then write "own".
        const sAttribute& attr;
        int with_view, with_alias;
        const char* want;
    } cases[] = {
        {"plain", plain, 0, 0, "<atr name=\"k\">v</atr>"},
        {"null key has no name pair", unnamed, 0, 0, "<atr>v</atr>"},
        {"view outside any list", plain, 1, 0, "<atr name=\"k\" view=\"3\">v</atr>"},
        {"alias resolved, pair left out", aliased, 0, 0, "<atr name=\"w\">12</atr>"},
        {"alias pair on request", aliased, 0, 1, "<atr name=\"w\" alias=\"width\">12</atr>"},
        {"alias then view", aliased, 1, 1, "<atr name=\"w\" alias=\"width\" view=\"0\">12</atr>"},
        {"entities", marked, 0, 0, "<atr name=\"k\">a&lt;b&gt;&amp;c</atr>"},
        {"key text quoted", quoted, 0, 0, "<atr name=\"a \\\"b\\\"\">v</atr>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(line_of(c.attr, c.with_view, c.with_alias, &holder), c.want);
    }
}

TEST(sAttributeWriterTest, ViewIsWrittenOnlyWhereTheDefaultDiffers)
{
    sElement defaults;
    auto* shown = new sAttribute(sKey("shown"), sValue("d"), 2);
    defaults.add(*shown);
    sElement e;
    // The element now has a default view of 2 for "shown" and none for "own". So a view of 2 on
    // "shown" is left out, while "own" is written with its view even though that is 0.
    e.set_post_fallback(&defaults);
    auto* same = new sAttribute(sKey("shown"), sValue("v"), 2);
    e.add(*same);
    auto* own = new sAttribute(sKey("own"), sValue("v"), 0);
    e.add(*own);

    EXPECT_EQ(line_of(*same, 1, 0, &e), "<atr name=\"shown\">v</atr>");
    EXPECT_EQ(line_of(*own, 1, 0, &e), "<atr name=\"own\" view=\"0\">v</atr>");
    // Moves the view away from the default of 2, so the same attribute now needs the pair;
    // with_view 0 still suppresses it.
    same->set_view(6);
    EXPECT_EQ(line_of(*same, 1, 0, &e), "<atr name=\"shown\" view=\"6\">v</atr>");
    EXPECT_EQ(line_of(*same, 0, 0, &e), "<atr name=\"shown\">v</atr>");
}

TEST(sAttributeWriterTest, ValuesTheReaderWouldMisreadAreEscapedAndOthersAreNot)
{
    // Escaping is kept to the one character that matters: in "  \t%x%" the first percent sign is
    // escaped and the last is not, and of three blanks only the first is. After an escaped line
    // end a percent sign no longer stands first, so it stays as it is.
    const struct
    {
        const char* value;
        const char* want; // the text between the tags
    } cases[] = {
        // As they were always written.
        {"plain text", "plain text"},
        {"50% off", "50% off"},
        {"  indented", "  indented"},
        {"trailing  ", "trailing  "},
        {"\xC3\xA4\xE2\x82\xAC", "\xC3\xA4\xE2\x82\xAC"},
        {"", ""},
        // A "%" where a token may begin would start a comment.
        {"%x", "&#37;x"},
        {"  \t%x%", "  \t&#37;x%"},
        // Line ends would split the value over lines.
        {"a\nb", "a&#10;b"},
        {"a\r\n\r\nb\n", "a&#13;&#10;&#13;&#10;b&#10;"},
        {"\n%x", "&#10;%x"},
        // Blanks alone would be skipped before the stop tag.
        {"   ", "&#32;  "},
        {"\t", "&#9;"},
        // An escape written as text stays text.
        {"&#37;", "&amp;#37;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(value_line(c.value), std::string("<atr name=\"k\">") + c.want + "</atr>");
    }
    // A nil value writes the same line as an empty text.
    EXPECT_EQ(line_of(sAttribute(sKey("k"), sValue())), "<atr name=\"k\"></atr>");
}

TEST(sAttributeWriterTest, ContextLineIsIndentedOneStepBelowTheElement)
{
    sElement e;
    ASSERT_EQ(e.set_value(sKey("k"), sValue("v")), 0);
    std::ostringstream out;
    // Starting from 3 the line gets five blanks, so one step is two. This way of writing also ends
    // the line, which writing to a bare stream does not.
    sWritableContext context(out, 3);
    context.current = &e;
    e.get_attr(0)->write(context);
    EXPECT_EQ(out.str(), "     <atr name=\"k\">v</atr>\n");
}

TEST(sAttributeWriterTest, WritersFilterByWrittenKeysViewAndTick)
{
    sElement e;
    auto* a = new sAttribute(sKey("a"), sValue("1"), 1);
    auto* b = new sAttribute(sKey("b"), sValue("2"), 3);
    e.add(*a);
    e.add(*b);
    // Taken after a and b were made and before c is, so c alone carries a later tick.
    const sTick before_c(sTick::current());
    auto* c = new sAttribute(sKey("c"), sValue("3"), 2);
    e.add(*c);

    std::ostringstream out;
    sWritableContext context(out);
    context.current = &e;
    // Reruns a writer on an emptied stream and joins the first letter of each name written; the 6
    // skips over the text name=" itself. It relies on keys of one letter.
    auto names = [&](sAttributeFunction& writer) {
        out.str("");
        e.loop(writer);
        std::string got;
        for (std::size_t at = out.str().find("name=\""); at != std::string::npos;
             at = out.str().find("name=\"", at + 1))
            got += out.str()[at + 6];
        return got;
    };

    AvlSet<sKey> seen;
    ASSERT_TRUE(seen.insert(sKey("b")));
    // The writer shares the set with the test: it skips keys found there and enters those it
    // writes. So b is left out at first, and a second run writes nothing.
    sAttributeWriter once(&context, &seen);
    EXPECT_EQ(names(once), "ac");
    EXPECT_TRUE(seen.contains(sKey("a")) && seen.contains(sKey("c")));
    EXPECT_EQ(names(once), "");

    sAttributeWriter all(&context);
    EXPECT_EQ(names(all), "abc");
    // A view passes when it has the asked bits: 1 is in the views 1 and 3 but not in 2, and 3 is
    // in b's view alone.
    sViewAttributeWriter view_1(&context, 1);
    EXPECT_EQ(names(view_1), "ab");
    sViewAttributeWriter view_3(&context, 3);
    EXPECT_EQ(names(view_3), "b");
    sChangedAttributeWriter changed(&context, 0, before_c);
    EXPECT_EQ(names(changed), "c");
    // Both filters must agree: a and b have the view but are too old, c is new but its view 2
    // lacks bit 1.
    sChangedAttributeWriter changed_in_view(&context, 1, before_c);
    EXPECT_EQ(names(changed_in_view), "");
}
