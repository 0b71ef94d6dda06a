#include <kesto/kesto.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::string written(sElement& e)
{
    std::ostringstream out;
    out << e;
    return out.str();
}

void set(sElement& e, const char* key, const sValue& value)
{
    ASSERT_EQ(e.set_value(sKey(key), value), 0);
}

// Owns a small tree: root (and its default, when given) with children added through insert.
struct Tree
{
    explicit Tree(const char* type) : root(sType(type)) {}
    sElement* add(sElement& parent, const char* type)
    {
        auto* child = new sElement(sType(type));
        EXPECT_EQ(parent.insert(child), 0);
        return child;
    }
    sElement root;
};

// Records the order of its write hooks and adds a line in a stage the base leaves empty.
class Hooked : public sElement
{
public:
    explicit Hooked(std::vector<std::string>* log) : sElement(sType("hooked")), log(log) {}

    void sync_out() override
    {
        log->push_back("sync_out");
        // The state a derived class keeps outside its attributes reaches the file through here.
        (void)set_value(sKey("state"), sValue("synced"));
    }
    void* signal_pre_write(sWritableContext* context) override
    {
        sElement::signal_pre_write(context);
        log->push_back(context->current == this ? "pre current" : "pre other");
        return &cookie_target;
    }
    void do_write(sWritableContext* context, iostage stage, void* cookie) override
    {
        if (stage == io_after_start_tag)
            context->stream() << "  % extra " << (cookie == &cookie_target ? "cookie" : "none")
                              << '\n';
        sElement::do_write(context, stage, cookie);
    }
    void signal_post_write(void* cookie) override
    {
        log->push_back(cookie == &cookie_target ? "post cookie" : "post none");
    }
    using sElement::do_write;

private:
    std::vector<std::string>* log;
    int cookie_target = 0;
};

} // namespace

TEST(sElementWriterTest, WritesTheTreeWithEmptyLinesIndentsAndIsa)
{
    sElement base(sType("base"));
    sElement node(sType("node"));
    node.set_post_fallback(&base);
    set(node, "k", "v");
    auto* leaf = new sElement(sType("leaf"));
    set(*leaf, "x", 1L);
    ASSERT_EQ(node.insert(leaf), 0);

    EXPECT_EQ(written(node), "\n<node isa=\"base\">\n  <atr name=\"k\">v</atr>\n\n  <leaf>\n"
                             "    <atr name=\"x\">1</atr>\n  </leaf>\n</node>\n");
}

TEST(sElementWriterTest, TagNameAndIsaFollowTheTypes)
{
    sElement same(sType("node"));
    sElement untyped_default;
    sElement other(sType("base"));
    const struct
    {
        const char* label;
        const char* type; // null: untyped
        sElement* fallback;
        const char* want;
    } cases[] = {
        {"untyped", nullptr, nullptr, "\n<element>\n</element>\n"},
        {"empty type name", "", nullptr, "\n<element>\n</element>\n"},
        {"no default", "node", nullptr, "\n<node>\n</node>\n"},
        {"default of the same type", "node", &same, "\n<node>\n</node>\n"},
        {"untyped default", "node", &untyped_default, "\n<node>\n</node>\n"},
        {"default of another type", "node", &other, "\n<node isa=\"base\">\n</node>\n"},
        {"untyped element, typed default", nullptr, &other,
         "\n<element isa=\"base\">\n</element>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        sElement e = c.type ? sElement(sType(c.type)) : sElement();
        e.set_post_fallback(c.fallback);
        EXPECT_EQ(written(e), c.want);
    }
}

TEST(sElementWriterTest, OnlyANumericZeroKeepsTheChildrenBack)
{
    // Where the element's default stands, and where the value is set.
    enum class Default { none, post, pre };
    enum class On { own, fallback };
    const struct
    {
        const char* label;
        sValue value; // nil: not set
        Default fallback;
        On on;
        bool children;
    } cases[] = {
        {"text 0", sValue("0"), Default::post, On::own, false},
        {"text 0 without a default", sValue("0"), Default::none, On::own, false},
        {"long 0 without a default", sValue(0L), Default::none, On::own, false},
        {"long 0", sValue(0L), Default::post, On::own, false},
        {"text 0 on the default", sValue("0"), Default::post, On::fallback, false},
        {"text 0 on the default asked first", sValue("0"), Default::pre, On::fallback, false},
        {"1 on the default asked first", sValue("1"), Default::pre, On::fallback, true},
        {"no", sValue("no"), Default::post, On::own, true},
        {"no without a default", sValue("no"), Default::none, On::own, true},
        {"empty text", sValue(""), Default::post, On::own, true},
        {"1", sValue("1"), Default::post, On::own, true},
        {"missing", sValue(), Default::post, On::own, true},
        {"missing without a default", sValue(), Default::none, On::own, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        sElement defaults(sType("node"));
        Tree tree("node");
        tree.add(tree.root, "leaf");
        if (c.fallback == Default::post)
            tree.root.set_post_fallback(&defaults);
        else if (c.fallback == Default::pre)
            tree.root.set_pre_fallback(&defaults);
        // Other attributes around it, as in a settings file.
        set(tree.root, "width", sValue("120"));
        if (!c.value.is_nill())
            set(c.on == On::fallback ? defaults : tree.root, "should_children_be_written", c.value);
        set(tree.root, "height", sValue("80"));

        const std::string out = written(tree.root);
        EXPECT_EQ(out.find("<leaf>") != std::string::npos, c.children) << out;
        // The element itself is always written whole.
        EXPECT_EQ(out.rfind("\n<node>\n", 0), 0u) << out;
        EXPECT_NE(out.find("  <atr name=\"height\">80</atr>\n"), std::string::npos) << out;
        EXPECT_NE(out.find("</node>\n"), std::string::npos) << out;
    }
}

TEST(sElementWriterTest, DeeperLevelsIndentByTheStepFromTheContextsStart)
{
    Tree tree("a");
    sElement* b = tree.add(tree.root, "b");
    sElement* c = tree.add(*b, "c");
    set(*c, "k", "v");
    tree.add(tree.root, "d");

    std::ostringstream out;
    sWritableContext context(out, 4);
    tree.root.write(context);
    EXPECT_EQ(out.str(),
              "\n    <a>\n\n      <b>\n\n        <c>\n          <atr name=\"k\">v</atr>\n"
              "        </c>\n      </b>\n\n      <d>\n      </d>\n    </a>\n");
    EXPECT_EQ(context.get_indent(), 4);
    EXPECT_EQ(context.current, nullptr);
}

TEST(sElementWriterTest, AliasesWriteTheValueTheyResolveToInTheTree)
{
    Tree tree("root");
    sElement* red = tree.add(tree.root, "folder");
    sElement* blue = tree.add(tree.root, "folder");
    set(*red, "colour", "red");
    set(*blue, "colour", "blue");
    sElement* first = tree.add(*red, "leaf");
    sElement* second = tree.add(*blue, "leaf");
    for (sElement* leaf : {first, second}) {
        auto* shade = new sAttribute(sKey("shade"), sValue());
        shade->set_alias(sKey("parent:colour"));
        leaf->add(*shade);
        ASSERT_EQ(shade->get_group(), leaf);
    }

    const std::string out = written(tree.root);
    EXPECT_NE(out.find("<leaf>\n      <atr name=\"shade\">red</atr>"), std::string::npos) << out;
    EXPECT_NE(out.find("<leaf>\n      <atr name=\"shade\">blue</atr>"), std::string::npos) << out;
}

TEST(sElementWriterTest, HooksRunAroundTheStagesWithOneCookie)
{
    std::vector<std::string> log;
    Hooked e(&log);
    EXPECT_EQ(written(e), "\n<hooked>\n  % extra cookie\n  <atr name=\"state\">synced</atr>\n"
                          "</hooked>\n");
    EXPECT_EQ(log, (std::vector<std::string>{"sync_out", "pre current", "post cookie"}));
}

TEST(sElementWriterTest, ManagerWritesEachRegisteredElementFollowedByALineEnd)
{
    sElementManager manager;
    sElement a(sType("a"));
    sElement b;
    set(b, "k", "<v>");
    std::ostringstream out;
    manager.write(out);
    EXPECT_EQ(out.str(), "\n<a>\n</a>\n\n\n<element>\n  <atr name=\"k\">&lt;v&gt;</atr>\n"
                         "</element>\n\n");
}

// What is written must read back whole: a tree nested deeper than the reader takes is refused
// before anything is written, and the stream says so. Up to that depth the text reads back
// complete.
TEST(sElementWriterTest, TreesDeeperThanTheReaderTakesAreRefusedWhole)
{
    const struct
    {
        int levels;
        bool written;
    } cases[] = {
        {TaggedDataReader::max_depth - 1, true},
        {TaggedDataReader::max_depth, false},
        {3 * TaggedDataReader::max_depth, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels);
        sElement root(sType("deep"));
        sElement* e = &root;
        for (int level = 1; level < c.levels; ++level) {
            auto* child = new sElement(sType("deep"));
            ASSERT_EQ(e->insert(child), 0);
            e = child;
        }
        // The deepest element's attribute line is a level of its own.
        set(*e, "k", sValue("deepest"));
        std::ostringstream out;
        out << "before ";
        out << root;
        EXPECT_EQ(!out.fail(), c.written);
        if (!c.written) {
            EXPECT_EQ(out.str(), "before ");
            continue;
        }
        sElement back(sType("container"));
        sElementFactory factory;
        TaggedElementReceiver receiver(&factory, nullptr, &back, 1, nullptr);
        std::istringstream in(out.str().substr(7));
        TaggedFileReader reader(&receiver, in);
        EXPECT_EQ(reader.get_last_error(), TaggedDataReceiver::read_done);
        const sElement* deepest = &back;
        int levels = 0;
        while (deepest->get_n_members()) {
            deepest = deepest->get_member(0);
            ++levels;
        }
        EXPECT_EQ(levels, c.levels);
        EXPECT_STREQ(deepest->get_value(sKey("k")).get_pointer(), "deepest");
    }
}

// Each attribute line is made in place: the exact text of the file, for keys and values with
// every character the format writes otherwise than as it stands, and read back to the same
// attribute.
TEST(sElementWriterTest, AttributeLinesAreExactAndReadBackToTheSameAttribute)
{
    const std::string long_text(400, 'x');
    const std::string long_value = long_text + "<&>\n" + long_text;
    const std::string long_line = long_text + "&lt;&amp;&gt;&#10;" + long_text;
    const struct
    {
        const char* label;
        std::string key;
        const char* value; // null: nil
        std::string line;  // between the indentation and the line end
        const char* back;  // the value read back
    } cases[] = {
        {"plain", "width", "120", "<atr name=\"width\">120</atr>", "120"},
        {"empty", "note", "", "<atr name=\"note\"></atr>", ""},
        {"nil", "note", nullptr, "<atr name=\"note\"></atr>", ""},
        {"entities", "title", "Customer & Supplier <7>",
         "<atr name=\"title\">Customer &amp; Supplier &lt;7&gt;</atr>", "Customer & Supplier <7>"},
        {"entity text stays text", "k", "&amp;&#37;", "<atr name=\"k\">&amp;amp;&amp;#37;</atr>",
         "&amp;&#37;"},
        {"line ends", "note", "first\r\nsecond\n\nthird",
         "<atr name=\"note\">first&#13;&#10;second&#10;&#10;third</atr>",
         "first\r\nsecond\n\nthird"},
        {"leading percent", "k", "%x%", "<atr name=\"k\">&#37;x%</atr>", "%x%"},
        {"percent after blanks", "k", " \t%x", "<atr name=\"k\"> \t&#37;x</atr>", " \t%x"},
        {"percent inside", "k", "50% off", "<atr name=\"k\">50% off</atr>", "50% off"},
        {"blanks alone", "k", "  ", "<atr name=\"k\">&#32; </atr>", "  "},
        {"a tab alone", "k", "\t", "<atr name=\"k\">&#9;</atr>", "\t"},
        {"leading blanks before text", "k", "  x", "<atr name=\"k\">  x</atr>", "  x"},
        {"path", "path", "C:\\Lindral\\a \"b\".lay",
         "<atr name=\"path\">C:\\Lindral\\a \"b\".lay</atr>", "C:\\Lindral\\a \"b\".lay"},
        {"UTF-8", "k", "\xC3\xA4\xE2\x82\xAC", "<atr name=\"k\">\xC3\xA4\xE2\x82\xAC</atr>",
         "\xC3\xA4\xE2\x82\xAC"},
        {"key with quote and backslash", "a \"b\" \\c", "v",
         "<atr name=\"a \\\"b\\\" \\\\c\">v</atr>", "v"},
        {"key with control characters", "k\a\b\t\n\f\rz", "v",
         "<atr name=\"k\\a\\b\\t\\n\\f\\rz\">v</atr>", "v"},
        {"long value", "k", long_value.c_str(), "<atr name=\"k\">" + long_line + "</atr>",
         long_value.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Tree tree("pane");
        sElement* column = tree.add(tree.root, "column");
        set(*column, c.key.c_str(), sValue(c.value));
        set(*column, "after", sValue("1"));
        const std::string text = written(tree.root);
        // An empty line stands before each element's start tag.
        EXPECT_EQ(text, "\n<pane>\n\n  <column>\n    " + c.line +
                            "\n    <atr name=\"after\">1</atr>\n  </column>\n</pane>\n");

        sElement back(sType("container"));
        sElementFactory factory;
        TaggedElementReceiver receiver(&factory, nullptr, &back, 1, nullptr);
        std::istringstream in(text);
        TaggedFileReader reader(&receiver, in);
        EXPECT_EQ(reader.get_last_error(), TaggedDataReceiver::read_done);
        ASSERT_EQ(back.get_n_members(), 1);
        const sElement* pane = back.get_member(0);
        ASSERT_EQ(pane->get_n_members(), 1);
        const sElement* read = pane->get_member(0);
        ASSERT_EQ(read->get_n_attrs(), 2);
        const sAttribute* attr = read->find(sKey(c.key.c_str()), 0);
        ASSERT_NE(attr, nullptr);
        EXPECT_STREQ(attr->get_value().get_string(), c.back);
        EXPECT_STREQ(read->get_value(sKey("after")).get_pointer(), "1");
    }
}

// A tree of many lines goes to the stream in pieces, in order, none lost or repeated; a stream
// that takes nothing says so after the write.
TEST(sElementWriterTest, LongTreesArriveWholeAndAFailingStreamSaysSo)
{
    Tree tree("list");
    std::string want = "\n<list>\n";
    for (int i = 0; i < 300; ++i) {
        sElement* entry = tree.add(tree.root, "entry");
        want += "\n  <entry>\n";
        for (int k = 0; k < 8; ++k) {
            const std::string key = "key" + std::to_string(k);
            const std::string value = "value " + std::to_string(i) + " <" + std::to_string(k) + ">";
            set(*entry, key.c_str(), sValue(value.c_str()));
            want += "    <atr name=\"" + key + "\">value " + std::to_string(i) + " &lt;" +
                    std::to_string(k) + "&gt;</atr>\n";
        }
        want += "  </entry>\n";
    }
    want += "</list>\n";
    ASSERT_GT(want.size(), 64u * 1024);
    EXPECT_EQ(written(tree.root), want);

    struct Refusing : std::streambuf
    {
        int_type overflow(int_type) override { return traits_type::eof(); }
        std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
    } refusing;
    std::ostream out(&refusing);
    out << tree.root;
    EXPECT_TRUE(out.bad());
}

namespace {

// A list of n entries of eight attributes each, some values with escapes, and its text.
std::string make_entries(Tree& tree, int n)
{
    std::string want = "\n<list>\n";
    for (int i = 0; i < n; ++i) {
        sElement* entry = tree.add(tree.root, "entry");
        want += "\n  <entry>\n";
        for (int k = 0; k < 8; ++k) {
            const std::string key = "key" + std::to_string(k);
            const std::string value = "entry " + std::to_string(i) + (k % 3 ? " & " : " ") +
                                      std::string(std::size_t(k * 7), 'x');
            set(*entry, key.c_str(), sValue(value.c_str()));
            want += "    <atr name=\"" + key + "\">entry " + std::to_string(i) +
                    (k % 3 ? " &amp; " : " ") + std::string(std::size_t(k * 7), 'x') + "</atr>\n";
        }
        want += "  </entry>\n";
    }
    return want + "</list>\n";
}

// Takes what it is given in a put area of a fixed size, and keeps what each full area held.
struct SmallAreas : std::streambuf
{
    explicit SmallAreas(std::size_t size) : area(size) { setp(area.data(), area.data() + size); }
    int_type overflow(int_type c) override
    {
        taken.append(pbase(), pptr());
        setp(area.data(), area.data() + area.size());
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    std::string all() const { return taken + std::string(pbase(), pptr()); }
    std::vector<char> area;
    std::string taken;
};

} // namespace

// The bytes a tree writes do not depend on the buffer behind the stream: one that has room from
// the start, one whose text is partly overwritten, a file, and buffers of small and middling
// areas that pass each full one on, all get the text of the tree and nothing else, as if its
// bytes were written to them with ostream::write.
TEST(sElementWriterTest, EveryKindOfStreamBufferGetsTheSameBytes)
{
    Tree tree("list");
    const std::string want = make_entries(tree, 1500);
    ASSERT_GT(want.size(), 200u * 1024);

    {
        // Room from the start: the buffer grew for what came before.
        const std::string before(100000, 'p');
        std::ostringstream out;
        out << before;
        out << tree.root;
        EXPECT_EQ(out.str(), before + want);
    }
    {
        // A stream over a text longer than the tree's overwrites only its first bytes.
        const std::string old_text(want.size() + 5000, 'o');
        std::ostringstream out(old_text);
        std::ostringstream plain(old_text);
        out << tree.root;
        plain.write(want.data(), std::streamsize(want.size()));
        EXPECT_EQ(out.str(), plain.str());
        EXPECT_EQ(out.str().substr(0, want.size()), want);
        EXPECT_EQ(out.str().substr(want.size()), std::string(5000, 'o'));
    }
    {
        const std::string path = ::testing::TempDir() + "kesto_writer_" +
                                 std::to_string(::getpid()) + ".txt";
        {
            std::ofstream file(path, std::ios::binary);
            file << "head\n";
            file << tree.root;
            file << "tail\n";
        }
        std::ifstream in(path, std::ios::binary);
        const std::string read{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(read, "head\n" + want + "tail\n");
        std::remove(path.c_str());
    }
    for (std::size_t size : {std::size_t(100), std::size_t(4096), std::size_t(5000),
                             std::size_t(40000), std::size_t(300000)}) {
        SmallAreas buffer(size);
        std::ostream out(&buffer);
        out << tree.root;
        out << "end";
        EXPECT_EQ(buffer.all(), want + "end") << "areas of " << size << " bytes";
    }
}

// An element that writes to the stream itself in the middle of a long tree: its text stands
// between the lines before and after it.
TEST(sElementWriterTest, TextWrittenToTheStreamDuringALongTreeStandsInItsPlace)
{
    Tree tree("list");
    std::string want = make_entries(tree, 1500);
    std::vector<std::string> log;
    auto* hooked = new Hooked(&log);
    ASSERT_EQ(tree.root.insert(hooked), 0);
    want.insert(want.size() - std::string("</list>\n").size(),
                "\n  <hooked>\n  % extra cookie\n    <atr name=\"state\">synced</atr>\n"
                "  </hooked>\n");
    std::ostringstream out;
    out << std::string(70000, 'p');
    out << tree.root;
    EXPECT_EQ(out.str(), std::string(70000, 'p') + want);
}

// Every place of a byte written otherwise than as it stands, in values of every length up to a
// few words, and keys short and long, plain and with escapes, at indentations beyond the common
// ones: each line is the exact text of the format. The same keys come again in another element
// and in another tree written through the same context.
TEST(sElementWriterTest, EveryPlaceOfAnEscapeEveryKeyLengthAndDeepIndentsAreExact)
{
    const struct
    {
        char byte;
        const char* written; // null: as it stands
    } bytes[] = {
        {'<', "&lt;"},   {'>', "&gt;"},   {'&', "&amp;"},    {'\n', "&#10;"},
        {'\r', "&#13;"}, {'\t', nullptr}, {'\x01', nullptr}, {'=', nullptr},
    };
    std::vector<std::pair<std::string, std::string>> values; // as set, as written
    for (std::size_t length = 1; length <= 26; ++length) {
        values.emplace_back(std::string(length, 'v'), std::string(length, 'v'));
        for (std::size_t at = 0; at < length; ++at)
            for (const auto& b : bytes) {
                std::string value(length, 'v');
                value[at] = b.byte;
                std::string line(length, 'v');
                line.replace(at, 1, b.written ? b.written : std::string(1, b.byte));
                // A value of blanks alone keeps its first as a character reference.
                if (value == "\t")
                    line = "&#9;";
                values.emplace_back(value, line);
            }
    }
    // Keys of every length to beyond what most keys are, some ending in a quote or a backslash.
    std::vector<std::pair<std::string, std::string>> keys; // the key, as quoted
    for (std::size_t length = 1; length <= 40; ++length) {
        keys.emplace_back(std::string(length, 'k'), std::string(length, 'k'));
        keys.emplace_back(std::string(length, 'q') + "\"", std::string(length, 'q') + "\\\"");
        keys.emplace_back(std::string(length, 'b') + "\\", std::string(length, 'b') + "\\\\");
    }

    // A chain of elements 24 deep, each with its share of the values, and a last element with
    // the same keys in the other order.
    Tree tree("deep");
    std::vector<sElement*> levels{&tree.root};
    for (int level = 1; level < 24; ++level)
        levels.push_back(tree.add(*levels.back(), "deep"));
    sElement* again = tree.add(*levels.back(), "again");
    std::vector<std::string> lines(levels.size());
    std::string again_lines;
    std::string again_shallow; // the same element written as a tree of its own
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto& [key, quoted] = keys[i % keys.size()];
        const std::string unique_key = key + std::to_string(i);
        const std::string unique_quoted = quoted + std::to_string(i);
        const std::size_t level = i % levels.size();
        set(*levels[level], unique_key.c_str(), sValue(values[i].first.c_str()));
        lines[level] += std::string(2 * level + 2, ' ') + "<atr name=\"" + unique_quoted + "\">" +
                        values[i].second + "</atr>\n";
    }
    for (std::size_t i = values.size(); i-- > 0;) {
        const auto& [key, quoted] = keys[i % keys.size()];
        set(*again, (key + std::to_string(i)).c_str(), sValue("x"));
        const std::string line = "<atr name=\"" + quoted + std::to_string(i) + "\">x</atr>\n";
        again_lines += std::string(2 * levels.size() + 2, ' ') + line;
        again_shallow += "  " + line;
    }
    std::string want;
    for (std::size_t level = 0; level < levels.size(); ++level)
        want += "\n" + std::string(2 * level, ' ') + "<deep>\n" + lines[level];
    want += "\n" + std::string(2 * levels.size(), ' ') + "<again>\n" + again_lines +
            std::string(2 * levels.size(), ' ') + "</again>\n";
    for (std::size_t level = levels.size(); level-- > 0;)
        want += std::string(2 * level, ' ') + "</deep>\n";

    std::ostringstream out;
    {
        sWritableContext context(out);
        tree.root.write(context);
        again->write(context);
    }
    want += "\n<again>\n" + again_shallow + "</again>\n";
    // Line by line, so that a fault names its line.
    std::istringstream got_lines(out.str());
    std::istringstream want_lines(want);
    std::string got_line;
    std::string want_line;
    for (int n = 1; std::getline(want_lines, want_line); ++n) {
        ASSERT_TRUE(std::getline(got_lines, got_line)) << "line " << n << " missing";
        ASSERT_EQ(got_line, want_line) << "line " << n;
    }
    EXPECT_EQ(out.str(), want);
}

// An attribute class of its own that gives its value otherwise than from what it holds (a
// value reckoned when asked) writes the value it gives.
TEST(sElementWriterTest, AnAttributeThatReckonsItsValueWritesWhatItGives)
{
    class Reckoned : public sAttribute
    {
    public:
        Reckoned(const sKey& key, const sValue& held, const char* given)
            : sAttribute(key, held), given(given)
        {
        }
        const sValue& get_value(const sAttributes*) const override { return given; }

    private:
        sValue given;
    };
    Tree tree("pane");
    tree.root.add(*new Reckoned(sKey("width"), sValue("held"), "120 & more"));
    set(tree.root, "plain", sValue("held"));
    EXPECT_EQ(written(tree.root), "\n<pane>\n  <atr name=\"width\">120 &amp; more</atr>\n"
                                  "  <atr name=\"plain\">held</atr>\n</pane>\n");
}

// A line longer than the lines held at once, after lines already held and before more: each
// arrives whole and in its place, and a second tree through the same context follows it.
TEST(sElementWriterTest, ALineLongerThanABatchArrivesWholeBetweenTheOthers)
{
    Tree tree("notes");
    sElement* before = tree.add(tree.root, "short");
    set(*before, "first", sValue("one"));
    sElement* long_one = tree.add(tree.root, "long");
    std::string value;
    std::string escaped;
    for (int i = 0; i < 20000; ++i) {
        value += "ab<c&";
        escaped += "ab&lt;c&amp;";
    }
    set(*long_one, "text", sValue(value.c_str()));
    set(*long_one, "after", sValue("two"));
    Tree second("next");
    set(second.root, "last", sValue("three"));

    std::ostringstream out;
    {
        sWritableContext context(out);
        tree.root.write(context);
        second.root.write(context);
    }
    const std::string want = "\n<notes>\n"
                             "\n  <short>\n    <atr name=\"first\">one</atr>\n  </short>\n"
                             "\n  <long>\n    <atr name=\"text\">" +
                             escaped +
                             "</atr>\n    <atr name=\"after\">two</atr>\n  </long>\n"
                             "</notes>\n"
                             "\n<next>\n  <atr name=\"last\">three</atr>\n</next>\n";
    EXPECT_EQ(out.str(), want);
}

// Settings of many panes, each with keys of its own beside the common ones: every line carries
// its own key, whichever keys came before it in the tree or in the tree written before.
TEST(sElementWriterTest, ThousandsOfDistinctKeysEachWriteTheirOwnLine)
{
    const struct
    {
        const char* label;
        int panes;
        int own_keys; // per pane
    } cases[] = {
        {"a few keys", 2, 3},
        {"1,200 keys", 12, 100},
        {"3,000 keys", 30, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::ostringstream out;
        std::string want;
        {
            sWritableContext context(out);
            // Two trees through one context, the second with other keys.
            for (const char* prefix : {"k", "other_"}) {
                Tree tree("settings");
                want += "\n<settings>\n";
                for (int p = 0; p < c.panes; ++p) {
                    sElement* pane = tree.add(tree.root, "pane");
                    want += "\n  <pane>\n";
                    auto line = [&](const std::string& key, const std::string& value) {
                        set(*pane, key.c_str(), sValue(value.c_str()));
                        want += "    <atr name=\"" + key + "\">" + value + "</atr>\n";
                    };
                    line("name", "pane " + std::to_string(p));
                    for (int k = 0; k < c.own_keys; ++k)
                        line(prefix + std::to_string(p * c.own_keys + k), std::to_string(k));
                    line("width", std::to_string(100 + p));
                    want += "  </pane>\n";
                }
                want += "</settings>\n";
                tree.root.write(context);
            }
        }
        EXPECT_EQ(out.str(), want);
    }
}

// Values of every length from one byte to beyond the longest most values have, with a byte
// written otherwise at every place, held in each way a value holds its text: made from a text,
// read from a file, made from a number, the empty text and nil. Each line is the exact text of
// the format, and the tree read back from it writes the same text again.
TEST(sElementWriterTest, ValuesOfEveryLengthAndEveryHoldingAreWrittenExactly)
{
    const struct
    {
        char byte;
        const char* written;
    } bytes[] = {{'<', "&lt;"}, {'&', "&amp;"}, {'\n', "&#10;"}, {'\x01', "\x01"}};
    // An element for each length, its keys those of the others: the lines of most keys are
    // made as most lines are.
    Tree tree("list");
    std::string want = "\n<list>\n";
    sElement* e = nullptr;
    int n = 0;
    auto element = [&] {
        if (e)
            want += "  </value>\n";
        e = tree.add(tree.root, "value");
        want += "\n  <value>\n";
        n = 0;
    };
    auto line = [&](const sValue& value, const std::string& text) {
        std::string key("k");
        key += std::to_string(n++);
        set(*e, key.c_str(), value);
        want += "    <atr name=\"" + key + "\">" + text + "</atr>\n";
    };
    for (std::size_t length = 1; length <= 72; ++length) {
        element();
        line(sValue(std::string(length, 'v').c_str()), std::string(length, 'v'));
        for (std::size_t at = 0; at < length; ++at)
            for (const auto& b : bytes) {
                std::string value(length, 'v');
                value[at] = b.byte;
                std::string text(length, 'v');
                text.replace(at, 1, b.written);
                line(sValue(value.c_str()), text);
            }
    }
    const struct
    {
        sValue value;
        const char* text;
    } others[] = {
        {sValue(0L), "0"},
        {sValue(-42L), "-42"},
        {sValue(1234567L), "1234567"},
        {sValue(-9223372036854775807L - 1), "-9223372036854775808"},
        {sValue(9223372036854775807L), "9223372036854775807"},
        {sValue(0.5), "0.5"},
        {sValue(""), ""},
        {sValue(), ""},
    };
    element();
    for (const auto& o : others)
        line(o.value, o.text);
    want += "  </value>\n</list>\n";

    const auto expect_lines = [](const std::string& got, const std::string& want) {
        // Line by line, so that a fault names its line.
        std::istringstream got_lines(got);
        std::istringstream want_lines(want);
        std::string got_line;
        std::string want_line;
        for (int number = 1; std::getline(want_lines, want_line); ++number) {
            ASSERT_TRUE(std::getline(got_lines, got_line)) << "line " << number << " missing";
            ASSERT_EQ(got_line, want_line) << "line " << number;
        }
        EXPECT_EQ(got, want);
    };
    {
        SCOPED_TRACE("made");
        expect_lines(written(tree.root), want);
    }
    {
        SCOPED_TRACE("read back");
        sElement back(sType("container"));
        sElementFactory factory;
        TaggedElementReceiver receiver(&factory, nullptr, &back, 1, nullptr);
        std::istringstream in(want);
        TaggedFileReader reader(&receiver, in);
        ASSERT_EQ(reader.get_last_error(), TaggedDataReceiver::read_done);
        ASSERT_EQ(back.get_n_members(), 1);
        expect_lines(written(*back.get_member(0)), want);
    }
}
