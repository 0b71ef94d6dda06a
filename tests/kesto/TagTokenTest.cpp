/*
 * Feeds tag text to a token with parse, then checks its kind, name, pairs and leftover text and
 * what write makes of it. A tag may arrive in several parse calls on one token, so the calls must
 * follow the order of the lines: a key waiting for its value at the end of one line takes it from
 * the next. Further tests compare two ways through parse, try random bytes and long tags, and
 * cover copying, resetting and deleting a token that handles still hold.
 */
#include <kesto/LifeLine.h>
#include <kesto/TagLexer.h>
#include <kesto/TagToken.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The pairs of a tag as (key, value) texts; a valueless key has the value "(nil)".
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Only the keys asked for are looked up, so a pair too many in the tag goes unnoticed here. A key
// the tag lacks gives "(nil)" too, just like one without a value; comparing the written tag tells
// these cases apart.
Pairs pairs_of(const TagToken& tag, const std::vector<std::string>& keys)
{
    Pairs pairs;
    for (const std::string& key : keys) {
        const char* value = tag.get_value(key.c_str());
        pairs.emplace_back(key, value ? value : "(nil)");
    }
    return pairs;
}

std::vector<std::string> keys_of(const Pairs& pairs)
{
    std::vector<std::string> keys;
    for (const auto& pair : pairs)
        keys.push_back(pair.first);
    return keys;
}

std::string written(TagToken& tag)
{
    std::ostringstream out;
    tag.write(out);
    return out.str();
}

// The values are bits: start is 1, stop is 2, and a tag such as <x/> is both, 1 | 2 = 3. kind_of
// relies on this when it casts the combined bits to Kind.
enum Kind { none = 0, start = 1, stop = 2, both = 3 };

// How a tag of that kind, name and pairs is written.
std::string canonical(Kind kind, const char* name, const Pairs& pairs)
{
    std::ostringstream out;
    out << '<' << (kind == stop ? "/" : "") << name;
    for (const auto& [key, value] : pairs) {
        out << ' ' << key;
        // The text "(nil)" stands for a missing value, so no expected pair can have it as its real
        // value.
        if (value != "(nil)") {
            out << '=';
            print_quoted(out, value.c_str());
        }
    }
    out << (kind == both ? "/" : "") << '>';
    return out.str();
}

Kind kind_of(const TagToken& tag)
{
    return Kind((tag.is_start_tag() ? 1 : 0) | (tag.is_stop_tag() ? 2 : 0));
}

// The lines go to one token in turn, one parse call each. Only the last call's return value is
// compared with rest, while the other fields describe the token after the last line.
struct TagCase
{
    std::vector<std::string> lines;
    Kind kind;
    const char* name;
    Pairs pairs;
    const char* rest; // what parse leaves of the last line
    bool complete = true;
};

// Where a line breaks decides what a pair becomes. After "<node isa=" the key waits, and "base" on
// the next line becomes its value. After "<node isa" the line end acts as a blank and closes the
// key, so "base" turns into a second key without a value. When a key is repeated, as in k=v k=w,
// the last value stands.
const TagCase tag_cases[] = {
    {{"<atr name=\"a b\" view=\"2\">"}, start, "atr", {{"name", "a b"}, {"view", "2"}}, ""},
    {{"</atr>"}, stop, "atr", {}, ""},
    {{"<x/>"}, both, "x", {}, ""},
    {{"<x a=1 />"}, both, "x", {{"a", "1"}}, ""},
    // Blanks around "=" leave two valueless keys.
    {{"<atr key = \"v\">"}, start, "atr", {{"key", "(nil)"}, {"v", "(nil)"}}, ""},
    {{"<a flag k=v>"}, start, "a", {{"flag", "(nil)"}, {"k", "v"}}, ""},
    {{"<a k=v k=w>"}, start, "a", {{"k", "w"}}, ""},
    {{"<p src=a/b>"}, start, "p", {{"src", "a/b"}}, ""},
    {{"<p src=a/>"}, both, "p", {{"src", "a"}}, ""},
    {{"<n v=\"x>y</z/>\">"}, start, "n", {{"v", "x>y</z/>"}}, ""},
    {{"<n v=\"a&amp;b &lt;c&gt;\">"}, start, "n", {{"v", "a&amp;b &lt;c&gt;"}}, ""},
    {{"<a k=\"=x\" e=\"\">"}, start, "a", {{"k", "=x"}, {"e", ""}}, ""},
    {{"<a k=\"line\\n\\\"q\\\"\\\\\">"}, start, "a", {{"k", "line\n\"q\"\\"}}, ""},
    {{"<atr>text</atr>"}, start, "atr", {}, "text</atr>"},
    {{"<!-- a comment -->"},
     start,
     "!--",
     {{"a", "(nil)"}, {"comment", "(nil)"}, {"--", "(nil)"}},
     ""},
    // The stop tag without a name, in both spellings.
    {{"</>"}, stop, "", {}, ""},
    {{"</ >"}, stop, "", {}, ""},
    {{"<a k=\"abc"}, start, "a", {{"k", "abc"}}, "", false},
    {{"<a"}, start, "a", {}, "", false},
    // A tag over several lines reads as if each line end were a blank.
    {{"<node", "isa=\"base\">"}, start, "node", {{"isa", "base"}}, ""},
    {{"<node isa=", "  \"base\"> <next>"}, start, "node", {{"isa", "base"}}, " <next>"},
    {{"<node isa", "=\"base\">"}, start, "node", {{"isa", "(nil)"}, {"base", "(nil)"}}, ""},
    {{"<node a=\"1\"", "b=\"2\"", "/>"}, both, "node", {{"a", "1"}, {"b", "2"}}, ""},
    {{"<atr name=\"x&amp;y\"", "  view=\"2\" alias=\"&lt;\">value</atr>"},
     start,
     "atr",
     {{"name", "x&amp;y"}, {"view", "2"}, {"alias", "&lt;"}},
     "value</atr>"},
    {{"<", "node", ">"}, start, "node", {}, ""},
    {{"<node k=", ">"}, start, "node", {{"k", "(nil)"}}, ""},
};

TEST(TagTokenTest, ParseReadsKindNamePairsAndCompleteness)
{
    for (const auto& c : tag_cases) {
        SCOPED_TRACE(c.lines.front() + (c.lines.size() > 1 ? " ..." + c.lines.back() : ""));
        TagToken tag;
        const char* end = nullptr;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            if (i > 0) {
                // Each line before the last must leave the tag open; the reader of a tag over
                // several lines can tell by this that it has to pass on another.
                EXPECT_FALSE(tag.is_complete()) << "complete before line " << i;
            }
            end = tag.parse(c.lines[i].c_str());
        }
        EXPECT_STREQ(end, c.rest);
        EXPECT_EQ(tag.is_complete(), c.complete);
        EXPECT_EQ(kind_of(tag), c.kind);
        EXPECT_STREQ(tag.get_name(), c.name);
        EXPECT_EQ(pairs_of(tag, keys_of(c.pairs)), c.pairs);
        // The tag holds these pairs and no others.
        EXPECT_EQ(written(tag), canonical(c.kind, c.name, c.pairs));
    }
}

TEST(TagTokenTest, MetaTagsBeginWithAnExclamationMark)
{
    TagToken meta;
    meta.parse("<!DOCTYPE x>");
    EXPECT_TRUE(meta.is_meta_tag());
    TagToken plain;
    plain.parse("<x>");
    EXPECT_FALSE(plain.is_meta_tag());
    // A token that has parsed nothing answers as well, and is no meta tag.
    EXPECT_FALSE(TagToken().is_meta_tag());
}

TEST(TagTokenTest, WriteGivesTheTagOnOneLine)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"<atr name=\"a b\" view=\"2\">", "<atr name=\"a b\" view=\"2\">"},
        {"</atr>", "</atr>"},
        {"<x/>", "<x/>"},
        {"<a flag k=v>", "<a flag k=\"v\">"},
        {"<a k=\"line\\n\\t\\\"q\\\"\\\\\">", "<a k=\"line\\n\\t\\\"q\\\"\\\\\">"},
        // A value that begins with "=" is written like any other.
        {"<a k=\"=x\" e=\"\">", "<a k=\"=x\" e=\"\">"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        TagToken tag;
        tag.parse(c.in);
        EXPECT_EQ(written(tag), c.out);
    }
    // A tag can also be built without parse: given just a name and attributes it is written as a
    // start tag, and the number 5 comes out as quoted text.
    TagToken built;
    built.set_name("node");
    built.add_attribute(sKey("n"), sValue(5L));
    built.add_attribute(sKey("t"), sValue("=="));
    EXPECT_EQ(written(built), "<node n=\"5\" t=\"==\">");
}

TEST(TagTokenTest, WrittenValuesReadBackByteForByte)
{
    const char* values[] = {
        "=",
        "==x",
        "a b",
        "%comment",
        "<b>",
        "&amp;",
        "\"\\",
        "line 1\nline 2\r\n",
        "\a\b\t\f\r",
        "x/>",
        "\xC3\xA4\xE2\x82\xAC",
        "",
        "   ",
    };
    TagToken tag;
    tag.set_name("t");
    std::vector<std::string> keys;
    // One tag carries the thirteen values under k0 to k12. A value whose quoting went wrong would
    // upset the pairs behind it too, not just its own.
    for (std::size_t i = 0; i < std::size(values); ++i) {
        keys.push_back("k" + std::to_string(i));
        tag.add_attribute(sKey(keys.back().c_str()), sValue(values[i]));
    }
    std::string text = written(tag);
    TagToken back;
    EXPECT_EQ(back.parse(text.c_str()), text.c_str() + text.size());
    ASSERT_TRUE(back.is_complete());
    for (std::size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(keys[i]);
        // The empty text must come back as a value of no characters, not as null, which is what a
        // key without a value gives.
        ASSERT_NE(back.get_value(keys[i].c_str()), nullptr);
        EXPECT_STREQ(back.get_value(keys[i].c_str()), values[i]);
    }
}

TEST(TagTokenTest, OverlongTagsParseWhole)
{
    // A little over a million characters, with a blank and a ">" put inside the quotes, where
    // neither may end the word or the tag.
    std::string big(1 << 20, 'x');
    big[1000] = ' ';
    big[5000] = '>';
    std::string line = "<atr name=\"" + big + "\" view=\"3\">";
    TagToken tag;
    EXPECT_EQ(tag.parse(line.c_str()), line.c_str() + line.size());
    EXPECT_TRUE(tag.is_complete());
    EXPECT_EQ(tag.get_value("name"), big);
    EXPECT_STREQ(tag.get_value("view"), "3");

    std::string many = "<t";
    for (int i = 0; i < 2000; ++i)
        many += " k" + std::to_string(i) + "=" + std::to_string(i);
    many += ">";
    TagToken wide;
    wide.parse(many.c_str());
    EXPECT_TRUE(wide.is_complete());
    // The last of the 2000 pairs is asked for, so pairs dropped after some fixed number would
    // show.
    EXPECT_STREQ(wide.get_value("k1999"), "1999");
}

// Arbitrary bytes, fed line by line as the reader does, never crash a tag nor make it read
// outside its text (the sanitizer build checks the reads).
TEST(TagTokenTest, ArbitraryTextNeverReadsOutsideTheLine)
{
    const char alphabet[] = "<>/=\"\\ \tak%&;!\x80\xC3\xFF";
    // The fixed seed gives the same bytes on each run with the same library, so a failure can be
    // repeated.
    std::mt19937 random(4);
    // sizeof counts the array's closing null. The last index drawn is therefore sizeof - 2, the
    // last real character, and a line holds no null before the one pushed at its end.
    std::uniform_int_distribution<int> pick(0, int(sizeof alphabet) - 2);
    std::uniform_int_distribution<int> length(0, 40);
    for (int round = 0; round < 3000; ++round) {
        TagToken tag;
        // At most four lines go to one token, and none after it is complete, so lines are also
        // parsed from whatever half-read state the previous one left.
        for (int line_no = 0; line_no < 4 && !tag.is_complete(); ++line_no) {
            std::vector<char> line(length(random));
            for (char& c : line)
                c = alphabet[pick(random)];
            line.push_back('\0');
            const char* end = tag.parse(line.data());
            ASSERT_GE(end, line.data());
            // size() - 1 is the offset of the closing null: parse may stop on it but not beyond
            // it.
            ASSERT_LE(end, line.data() + line.size() - 1);
        }
        // Writing goes through whatever name and pairs the bytes produced, also for a tag that
        // never became complete.
        std::ostringstream out;
        tag.write(out);
    }
}

TEST(TagTokenTest, IsOppositeMatchesStartAndStopByName)
{
    // Names are compared without regard to ASCII case. A stop tag without a name is the opposite
    // of a start tag of another name, and <node/>, being a stop tag as well, is the opposite of
    // <node>.
    const struct
    {
        const char* a;
        const char* b;
        bool opposite;
    } cases[] = {
        {"<atr>", "</atr>", true},   {"</atr>", "<atr>", true},
        {"<Atr>", "</aTR>", true},   {"<atr>", "</node>", false},
        {"<atr>", "<atr>", false},   {"</atr>", "</atr>", false},
        {"<atr>", "</>", true},      {"</ >", "<node>", true},
        {"<node/>", "<node>", true}, {"<\xC3\x84>", "</\xC3\xA4>", false}, // only ASCII folds
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        TagToken a;
        TagToken b;
        a.parse(c.a);
        b.parse(c.b);
        EXPECT_EQ(a.is_opposite(&b), c.opposite);
    }
}

TEST(TagTokenTest, LookingUpAnUnknownKeyInternsNothing)
{
    TagToken tag;
    tag.parse("<a k=v>");
    const char* key = "key-that-no-tag-has-7f3a";
    EXPECT_EQ(tag.get_value(key), nullptr);
    // The key table is asked directly after the lookup: had get_value added the text, xlate would
    // find it and return something other than a default sStringKey. The text must therefore be one
    // that nothing else in the program interns.
    EXPECT_EQ(sKey::keys().xlate(sString(key), 0), sStringKey());
    EXPECT_EQ(tag.get_value(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(tag.get_value(sKey()), nullptr);
}

TEST(TagTokenTest, CopyCarriesNameKindPairsStateAndCode)
{
    TagToken tag;
    // The tag is cut off while isa waits for its value, so the copy has to take over the half-read
    // state as well as the name and code.
    tag.parse("<node isa=");
    tag.set_code(7);
    TagToken copy(tag);
    EXPECT_EQ(copy.get_code(), 7);
    // The count of handles belongs to the object and is not copied: the copy starts with none.
    EXPECT_EQ(copy.get_refcount(), 0);
    copy.parse("\"base\"/>");
    EXPECT_TRUE(copy.is_complete());
    EXPECT_TRUE(copy.is_start_and_stop_tag());
    EXPECT_STREQ(copy.get_name(), "node");
    EXPECT_STREQ(copy.get_value("isa"), "base");
    // Finishing the copy must leave the original as it was, still open and with no value for isa.
    EXPECT_FALSE(tag.is_complete());
    EXPECT_EQ(tag.get_value("isa"), nullptr);

    TagToken assigned;
    assigned = copy;
    EXPECT_EQ(written(assigned), "<node isa=\"base\"/>");
}

TEST(TagTokenTest, ATagDeletedWhileHeldEmptiesItsHandles)
{
    auto* tag = new TagToken;
    LifeLine<TagToken> pending(tag);
    LifeLine<TagToken> stacked(pending);
    // Two handles hold the tag, so letting go of one does not delete it.
    pending.set_object(nullptr);
    EXPECT_EQ(stacked.get_object(), tag);
    // The tag is deleted directly although stacked still holds it. The deletion has to empty the
    // handle, or stacked would be left pointing at freed memory.
    delete tag;
    EXPECT_EQ(stacked.get_object(), nullptr);
}

TEST(TagTokenTest, ResetTokenReadsAsANewOne)
{
    LifeLine<TagToken> held(new TagToken);
    TagToken& tag = *held.get_object();
    // This leaves something in each place that reset must clear: a name, the stop kind, the pair
    // k=v, the key j still waiting, and, with the next line, a code.
    tag.parse("</old k=v j=");
    tag.set_code(3);
    tag.reset();
    // reset clears what the tag says but not who holds it: the handle stays connected and still
    // counts as 1.
    EXPECT_EQ(tag.get_refcount(), 1);
    EXPECT_STREQ(tag.get_name(), "");
    EXPECT_EQ(tag.get_code(), 0);
    EXPECT_EQ(tag.get_value("k"), nullptr);
    EXPECT_FALSE(tag.is_complete());
    // A key left waiting for its value on the old line is gone as well.
    tag.parse("<new a=\"1\"/>");
    EXPECT_EQ(written(tag), "<new a=\"1\"/>");
}

} // namespace

// Tags as the writer writes them take a short way through parse; with a tab where the blank
// stands they take the general walk. Both make the same token and stop at the same place.
TEST(TagTokenTest, WrittenTagsReadAsTheGeneralWalkReadsThem)
{
    const char* const tags[] = {
        "<atr name=\"k\">v</atr>",
        "</atr>tail",
        "<pane>",
        "<p isa=\"base\">",
        "<a k=\"\" j=\"two words\">",
        "<a k=\"1\"  k=\"2\">",
        "<a k=\"x>y<z&amp;\" m=\"%\">",
        "<a-b.c:d_1 x.y=\"\xC3\xA4\">",
        "<a k=\"unclosed",
        "<a k=v>",
        "<a k=\"v\"x>",
        "<a k=\"back\\\\slash\">",
        "<a/>",
        "</>",
        "<a k>",
    };
    for (const char* text : tags) {
        SCOPED_TRACE(text);
        // Blanks between the pairs become tabs; those inside values stay.
        std::string general = text;
        // In <a k="" j="two words"> the blanks before k and j become tabs, while the one between
        // the two words stays. Each quote flips the state, even an escaped one, so a tag added to
        // the list with \" in a value and blanks after it could have its values changed.
        bool quoted = false;
        for (char& c : general) {
            if (c == '"')
                quoted = !quoted;
            else if (c == ' ' && !quoted)
                c = '\t';
        }
        TagToken fast, slow;
        const char* fast_end = fast.parse(text);
        const char* slow_end = slow.parse(general.c_str());
        // The two ends point into different texts, so their offsets are compared. These match up
        // because each blank was replaced by exactly one tab.
        EXPECT_EQ(fast_end - text, slow_end - general.c_str());
        EXPECT_STREQ(fast.get_name(), slow.get_name());
        EXPECT_EQ(fast.is_complete(), slow.is_complete());
        EXPECT_EQ(fast.is_start_tag(), slow.is_start_tag());
        EXPECT_EQ(fast.is_stop_tag(), slow.is_stop_tag());
        std::ostringstream fast_out, slow_out;
        fast.write(fast_out);
        slow.write(slow_out);
        EXPECT_EQ(fast_out.str(), slow_out.str());
        for (const char* key : {"name", "k", "j", "m", "x.y", "isa"}) {
            const char* a = fast.get_value(key);
            const char* b = slow.get_value(key);
            // A key that is absent or has no value gives null, and both tokens must agree on that
            // before the texts can be compared.
            EXPECT_EQ(a == nullptr, b == nullptr) << key;
            if (a && b) {
                EXPECT_STREQ(a, b) << key;
            }
        }
    }
}
