#include <kesto/kesto.h>

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

// Trees written by the element writer and read back by the element receiver.

namespace {

// Reads the text into a fresh container (mode 1, no repository) and returns the read's result.
int read_into(sElement& container, const std::string& text)
{
    sElementFactory factory;
    TaggedElementReceiver receiver(&factory, nullptr, &container, 1, nullptr);
    std::istringstream in(text);
    TaggedFileReader reader(&receiver);
    return reader.read(in);
}

std::string printable(const char* text)
{
    if (!text)
        return "(nil)";
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n')
            out += "\\n";
        else if (*p == '\r')
            out += "\\r";
        else
            out += *p;
    }
    return out.size() > 80 ? out.substr(0, 80) + "... (" + std::to_string(out.size()) + ")" : out;
}

// Where the two trees differ: types, keys, value texts, the order of attributes and children;
// empty when they are equal.
std::string difference(const sElement& want, const sElement& got, const std::string& path)
{
    const std::string here = path + "/" + static_cast<const char*>(want.get_type());
    // An untyped element comes back as an element of the type "element".
    const char* want_type = want.get_type();
    if (std::string(*want_type ? want_type : "element") != static_cast<const char*>(got.get_type()))
        return here + ": type " + static_cast<const char*>(got.get_type());
    if (want.get_n_attrs() != got.get_n_attrs())
        return here + ": " + std::to_string(got.get_n_attrs()) + " attributes";
    for (int i = 0; i < want.get_n_attrs(); ++i) {
        const sAttribute* a = want.get_attr(i);
        const sAttribute* b = got.get_attr(i);
        if (a->get_key() != b->get_key())
            return here + ": key " + printable(b->get_key());
        const std::string wanted = a->get_value().get_string();
        if (wanted != b->get_value().get_string())
            return here + ": " + printable(a->get_key()) + " = " +
                   printable(b->get_value().get_string()) + ", want " + printable(wanted.c_str());
    }
    if (want.get_n_members() != got.get_n_members())
        return here + ": " + std::to_string(got.get_n_members()) + " children";
    for (int i = 0; i < want.get_n_members(); ++i) {
        std::string d = difference(*want.get_member(i), *got.get_member(i), here);
        if (!d.empty())
            return d;
    }
    return "";
}

// Writes the tree, reads it back and tells where the copy differs.
std::string round_trip(sElement& tree)
{
    std::ostringstream out;
    out << tree;
    sElement container(sType("round_trip_container"));
    const int result = read_into(container, out.str());
    if (result != 0)
        return "read gave " + std::to_string(result);
    if (container.get_n_members() != 1)
        return "read " + std::to_string(container.get_n_members()) + " roots";
    return difference(tree, *container.get_member(0), "");
}

// The texts a value must survive: those the format gives a meaning to and those at its edges.
const char* const hard_values[] = {
    "",
    "plain",
    "%",
    "% not a comment",
    "   %indented percent",
    "\t%",
    "50%",
    "a\nb",
    "a\r\nb",
    "a\rb",
    "\n",
    "\r\n",
    "\n\nfirst line empty",
    "last line empty\n",
    "blank lines\n\n\ninside",
    "line\n%percent on the next line",
    "line\n   %indented percent on the next line",
    "line\n    indented next line",
    " ",
    "   ",
    "\t \t",
    " \n ",
    "  leading and trailing  ",
    "\"double\" and 'single' quotes",
    "<b>bold</b>",
    "a < b && c > d",
    "&amp; &lt; &#10; &unknown; &",
    "R&D; plan",
    "<atr name=\"k\">x</atr>",
    "</element>",
    "back\\slash \\n",
    "\xC3\xA4\xC3\xB6\xC3\xBC \xE2\x82\xAC \xF0\x9F\x98\x80",
    "=starts with equals",
};

const sKey level_key("level");

// A link of a deep chain that counts what it is told while the chain dies.
class Link : public sElement
{
public:
    explicit Link(long* told) : sElement(sType("link")), told(told) {}
    void invalidate(sElement* dying, int recurse) override
    {
        ++*told;
        sElement::invalidate(dying, recurse);
    }

private:
    long* told; // not owned
};

// A chain of links `depth` deep, each holding its level; the caller owns the root.
sElement* make_chain(int depth, long* told)
{
    sElement* root = new Link(told);
    sElement* last = root;
    for (int level = 0; level < depth; ++level) {
        EXPECT_EQ(last->set_value(level_key, sValue(long(level))), 0);
        if (level + 1 < depth) {
            sElement* next = new Link(told);
            EXPECT_EQ(last->insert(next), 0);
            last = next;
        }
    }
    return root;
}

// Counts the elements a traversal hands over.
class ElementCounter : public sElementFunction
{
public:
    void process(sElement* element) override { ++n; }
    int n = 0;
};

class AttributeCounter : public sAttributeFunction
{
public:
    void process(sAttribute* attribute) override { ++n; }
    int n = 0;
};

} // namespace

TEST(sElementWriterRoundTripTest, HardValuesComeBackByteForByte)
{
    for (const char* value : hard_values) {
        SCOPED_TRACE(printable(value));
        sElement e(sType("holder"));
        ASSERT_EQ(e.set_value(sKey("k"), sValue(value)), 0);
        // Also as the value of a nested element, written with an indentation.
        auto* child = new sElement(sType("inner"));
        ASSERT_EQ(child->set_value(sKey("v"), sValue(value)), 0);
        ASSERT_EQ(e.insert(child), 0);
        EXPECT_EQ(round_trip(e), "");
    }
}

TEST(sElementWriterRoundTripTest, KeysWithQuotesBlanksAndSeparatorsComeBack)
{
    sElement e(sType("holder"));
    for (const char* key : {"a b", "say \"hi\"", "a=b", "x>y", "a/b", "%", "back\\slash",
                            "tab\tkey", "new\nline", "\xC3\xA4"})
        ASSERT_EQ(e.set_value(sKey(key), sValue(key)), 0);
    EXPECT_EQ(round_trip(e), "");
}

TEST(sElementWriterRoundTripTest, LongValuesComeBackWhole)
{
    std::string long_text;
    for (int i = 0; long_text.size() < 100 * 1024; ++i)
        long_text += "line " + std::to_string(i) + (i % 7 == 0 ? "\n%" : " <&> ") +
                     (i % 11 == 0 ? "\r\n\r\n" : "");
    sElement e(sType("holder"));
    ASSERT_EQ(e.set_value(sKey("long"), sValue(long_text.c_str())), 0);
    ASSERT_EQ(e.set_value(sKey("after"), sValue("still read")), 0);
    EXPECT_EQ(round_trip(e), "");
}

TEST(sElementWriterRoundTripTest, TheWrittenTreeKeepsTypesBasesAndStructure)
{
    sElement base(sType("rt_base"));
    sElement node(sType("rt_node"));
    node.set_post_fallback(&base);
    ASSERT_EQ(node.set_value(sKey("k"), sValue("v")), 0);
    auto* leaf = new sElement(sType("rt_leaf"));
    ASSERT_EQ(leaf->set_value(sKey("x"), sValue(1L)), 0);
    ASSERT_EQ(node.insert(leaf), 0);
    ASSERT_EQ(node.insert(new sElement()), 0);

    EXPECT_EQ(round_trip(node), "");
    // The isa pair gives the type its base; it is not read as a fallback.
    EXPECT_EQ(sType("rt_node").get_base(), sType("rt_base"));
}

TEST(sElementWriterRoundTripTest, GeneratedTreesComeBackEqual)
{
    std::mt19937 random(20261218);
    auto pick = [&](int n) { return static_cast<int>(random() % n); };
    const char pieces[][8] = {"a", "Z", " ", "  ", "\t", "\n", "\r", "%",        "<",    ">",
                              "&", ";", "#", "\"", "\\", "=",  "/",  "\xC3\xA4", "&lt;", "&#"};
    auto text = [&] {
        std::string t;
        for (int i = pick(12); i > 0; --i)
            t += pieces[pick(sizeof pieces / sizeof pieces[0])];
        return t;
    };
    const char* types[] = {nullptr, "gen_a", "gen_b", "gen_c"};

    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        sElement root(sType("gen_root"));
        std::vector<sElement*> open{&root};
        for (int n = 0; n < 60; ++n) {
            sElement* parent = open[pick(static_cast<int>(open.size()))];
            const char* type = types[pick(4)];
            auto* e = type ? new sElement(sType(type)) : new sElement();
            // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
            // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
            for (int a = pick(4); a > 0; --a)
                ASSERT_EQ(e->set_value(sKey(("k" + text()).c_str()), sValue(text().c_str())), 0);
#pragma GCC diagnostic pop
            ASSERT_EQ(parent->insert(e), 0);
            if (parent->get_level() < 4)
                open.push_back(e);
        }
        EXPECT_EQ(round_trip(root), "");
    }
}

// The deepest chain the reader takes whole (each element's attribute tag is a level of its own)
// goes through every recursive walk: writing, reading, copying, searching, the traversals and
// the destructor, which tells the chain once that its root dies.
TEST(sElementWriterRoundTripTest, AChainAsDeepAsTheReaderTakesGoesThroughEveryWalk)
{
    const int depth = TaggedDataReader::max_depth - 1;
    const long before = sElement::get_count();
    long told = 0;
    sElement* root = make_chain(depth, &told);
    EXPECT_EQ(sElement::get_count(), before + depth);

    EXPECT_EQ(round_trip(*root), "");
    {
        sElement plain(*root);
        EXPECT_EQ(difference(*root, plain, ""), "");
        sElementFactory factory;
        sElement made;
        EXPECT_EQ(made.copy(*root, &factory), 0);
        EXPECT_EQ(difference(*root, made, ""), "");
        made.destroy_all();
        EXPECT_EQ(made.get_n_members(), 0);
    }
    EXPECT_EQ(sElement::get_count(), before + depth);

    const sElement* deepest = root;
    while (deepest->get_n_members())
        deepest = deepest->get_member(0);
    const sValue last_level(long(depth - 1));
    EXPECT_EQ(root->find_member(level_key, last_level, 1), deepest);
    EXPECT_EQ(root->find_member(level_key, last_level, sType("link"), 1), deepest);
    EXPECT_EQ(root->find_member(level_key, last_level, 0), nullptr);

    ElementCounter forwards, outwards;
    root->recurse(forwards);
    root->recurse_reverse_outwards(outwards);
    EXPECT_EQ(forwards.n, depth - 1);
    EXPECT_EQ(outwards.n, depth - 1);
    AttributeCounter attributes;
    root->recurse(attributes);
    EXPECT_EQ(attributes.n, depth - 1);

    told = 0;
    delete root;
    EXPECT_EQ(told, long(depth) - 1);
    EXPECT_EQ(sElement::get_count(), before);
}

TEST(sElementWriterRoundTripTest, ATypeNameThatWouldBreakTheTagsIsRefusedWhenWritten)
{
    // Types may come from attribute data; a name the tags cannot hold must not change the file.
    const struct
    {
        const char* type;
        bool written;
    } cases[] = {
        {"q</settings><r", false}, {"a b", false},         {"a\"b", false},
        {"a=b", false},            {"a>", false},          {"tab\there", false},
        {"/a", false},             {"a/", false},          {"!a", false},
        {"LX_settings", true},     {"rt.named-1", true},   {"external_application", true},
        // What the reader takes as it stands in a tag's name, the writer writes back.
        {"x&y", true},             {"a'b", true},          {"a\\b", true},
        {"a/b", true},             {"&amp;", true},        {"caf\xc3\xa9", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        sElement settings(sType("settings"));
        ASSERT_EQ(settings.set_value(sKey("k"), sValue("v")), 0);
        auto* child = new sElement(sType(c.type));
        ASSERT_EQ(child->set_value(sKey("after"), sValue("kept")), 0);
        ASSERT_EQ(settings.insert(child), 0);
        ASSERT_EQ(settings.insert(new sElement(sType("last"))), 0);
        std::ostringstream out;
        out << settings;
        EXPECT_EQ(!out.fail(), c.written);
        if (c.written)
            EXPECT_EQ(round_trip(settings), "");
        else
            EXPECT_EQ(out.str(), "");
    }
}

// A file that an older release wrote, or that was edited by hand, names types raw. Each name the
// reader takes is written back and read again as itself; a tag the reader would misread is
// refused where it is read, never taken under a name that was not written.
TEST(sElementWriterRoundTripTest, WhatTheReaderTakesAsATypeIsWrittenBackAsItself)
{
    const struct
    {
        const char* line; // the element's start tag, as it stands in the file
        const char* type; // the type it is read as; null: the read is refused
    } cases[] = {
        {"<x&y>", "x&y"},
        {"<a'b>", "a'b"},
        {"<a\\b>", "a\\b"},
        {"<a/b>", "a/b"},
        {"<a&amp;b>", "a&amp;b"},
        {"<t\"u>", nullptr},   // the quote would swallow the rest of the line
        {"<t\"u\"v>", nullptr}, // read by the quoting rule it would be "tuv"
        {"<\"a b\">", nullptr},
        {"<a/ >", nullptr},     // written as it reads, it would be a start-and-stop tag
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string stop = c.type ? std::string("</") + c.type + ">" : std::string("</x>");
        const std::string file = std::string("<settings>\n  <atr name=\"k\">v</atr>\n  ") +
                                 c.line + "\n    <atr name=\"inner\">1</atr>\n  " + stop +
                                 "\n</settings>\n";
        sElement container;
        const int result = read_into(container, file);
        if (!c.type) {
            EXPECT_NE(result, TaggedDataReceiver::read_done);
            continue;
        }
        ASSERT_EQ(result, TaggedDataReceiver::read_done);
        ASSERT_EQ(container.get_n_members(), 1);
        sElement* settings = container.get_member(0);
        ASSERT_EQ(settings->get_n_members(), 1);
        EXPECT_STREQ(settings->get_member(0)->get_type(), c.type);
        std::ostringstream out;
        out << *settings;
        ASSERT_FALSE(out.fail());
        EXPECT_EQ(round_trip(*settings), "");
    }
}
