// A line of one attribute tag as the writer writes it reaches the element receiver whole; every
// text must read into the same tree as when each tag and text is told on its own.

#include <kesto/TaggedElementReceiver.h>
#include <kesto/TaggedFileReader.h>
#include <kesto/sAttribute.h>
#include <kesto/sElement.h>
#include <kesto/sElementFactory.h>

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

// The element receiver as it is, counting the attribute lines it takes whole.
class CountingReceiver : public TaggedElementReceiver
{
public:
    using TaggedElementReceiver::TaggedElementReceiver;
    bool signal_attribute_line(std::string_view key, std::string_view value) override
    {
        const bool taken = TaggedElementReceiver::signal_attribute_line(key, value);
        n_taken += taken ? 1 : 0;
        return taken;
    }
    int n_taken = 0;
};

// The element receiver told every tag and text on its own.
class TagByTagReceiver : public TaggedElementReceiver
{
public:
    using TaggedElementReceiver::TaggedElementReceiver;
    bool signal_attribute_line(std::string_view, std::string_view) override { return false; }
};

// Every own attribute of the tree and below, with view and type, and every element's type.
void describe(const sElement& e, std::ostream& out, int depth)
{
    out << std::string(std::size_t(depth), ' ') << static_cast<const char*>(e.get_type()) << '\n';
    for (int i = 0; i < e.get_n_attrs(); ++i) {
        const sAttribute* a = e.get_attr(i);
        const char* key = a->get_key();
        const char* type = a->get_type();
        const sValue& value = a->get_value();
        out << std::string(std::size_t(depth) + 1, ' ') << (key ? key : "(null)") << " = "
            << (value.is_nill() ? "nil" : "[" + std::string(value.get_string()) + "]") << " view "
            << a->get_view() << " type " << (type ? type : "") << '\n';
    }
    for (int i = 0; i < e.get_n_members(); ++i)
        describe(*e.get_member(i), out, depth + 1);
}

struct Read
{
    int result = 0;
    std::string tree;
    int n_taken = 0;
};

// Reads the text, through a stream or from a file, into a container whose repository holds a
// default "e" element with the attribute "k" of view 8, the receiver taking lines whole or not.
template <class Receiver> Read read(const std::string& text, const std::string& path = "")
{
    sElement repository(sType("CookieJar"));
    auto* defaults = new sElement(sType("e"));
    auto* known = new sAttribute(sKey("k"), sValue("default"), 8);
    known->set_type(sType("Number"));
    defaults->add(*known);
    (void)repository.insert(defaults);
    sElement container(sType("container"));
    sElementFactory factory;
    Read r;
    {
        Receiver receiver(&factory, &repository, &container, 1, nullptr);
        TaggedFileReader reader(&receiver);
        if (path.empty()) {
            std::istringstream in(text);
            r.result = reader.read(in);
        } else {
            r.result = reader.read(path.c_str());
        }
        if constexpr (std::is_same_v<Receiver, CountingReceiver>)
            r.n_taken = receiver.n_taken;
    }
    std::ostringstream out;
    describe(container, out, 0);
    r.tree = out.str();
    return r;
}

struct Case
{
    const char* text;
    const char* value_of_k; // k's value in the first "f" element, null: none
    int taken;              // lines taken whole
};

// The value of k in the first "f" element of the container, read the usual way.
std::string f_value(const std::string& text, bool* found)
{
    sElement container(sType("container"));
    sElementFactory factory;
    {
        TaggedElementReceiver receiver(&factory, nullptr, &container, 1, nullptr);
        std::istringstream in(text);
        TaggedFileReader reader(&receiver);
        (void)reader.read(in);
    }
    const sElement* f = container.get_member(0, sType("f"), 0);
    const sAttribute* k = f ? f->find(sKey("k"), 0) : nullptr;
    *found = k != nullptr && !k->get_value().is_nill();
    return k ? k->get_value().get_string() : "";
}

} // namespace

TEST(TaggedAttributeLine, EveryFormReadsAsWhenToldTagByTag)
{
    const Case cases[] = {
        {"<f>\n  <atr name=\"k\">v</atr>\n</f>", "v", 1},
        {"<f>\n<atr name=\"k\">Customer &amp; Supplier &lt;1&gt;</atr>\n</f>",
         "Customer & Supplier <1>", 1},
        {"<f>\n<atr name=\"k\">&#65;&unknown; R&D</atr>\n</f>", "A&unknown; R&D", 1},
        // Blanks alone are no text; blanks before text are kept, as after it.
        {"<f>\n<atr name=\"k\">   </atr>\n</f>", "", 1},
        {"<f>\n<atr name=\"k\"></atr>\n</f>", "", 1},
        {"<f>\n<atr name=\"k\">  x y </atr>  \t\n</f>", "  x y ", 1},
        {"<f>\n<atr name=\"k\">a > b</atr>\n</f>", "a > b", 1},
        // Indentation and trailing blanks of any kind and length.
        {"<f>\n          <atr name=\"k\">v</atr>\n</f>", "v", 1},
        {"<f>\n\t \t        \f<atr name=\"k\">v</atr>\t\v\f \n</f>", "v", 1},
        {"<f>\n                <atr name=\"key.with-all_bytes:9\">v</atr>\n</f>", nullptr, 1},
        {"<f>\n<atr name=\"k\">&#x41;&amp;&lt;&gt;&quot;&apos;</atr>\n</f>", "A&<>\"'", 1},
        {"<f>\n<atr name=\"k\">R&D &amp</atr>\n</f>", "R&D &amp", 1},
        {"<f>\n<atr name=\"k\">v</atr></atr>\n</f>", "v", 0},
        {"<f>\n<atr name=\"k\">/atr>\n</f>", nullptr, 0},
        {"<f>\n<atr name=\"k\">%50</atr>\n</f>", "%50", 0},
        {"<f>\n<atr name=\"k\">  %50</atr>\n</f>", "  %50", 0},
        // Other spellings of the tags, other pairs, more on the line.
        {"<f>\n<atr  name=\"k\">v</atr>\n</f>", "v", 0},
        {"<f>\n<atr name = \"k\">v</atr>\n</f>", nullptr, 0},
        {"<f>\n<atr name=\"k\" >v</atr>\n</f>", "v", 0},
        {"<f>\n<atr name=k>v</atr>\n</f>", "v", 0},
        {"<f>\n<atr name=\"k\">v</atr >\n</f>", "v", 0},
        {"<f>\n<ATR name=\"k\">v</ATR>\n</f>", "v", 0},
        {"<f>\n<atr name=\"k\">v</ATR>\n</f>", "v", 0},
        {"<f>\n<atr NAME=\"k\">v</atr>\n</f>", nullptr, 0},
        {"<f>\n<atr view=\"2\" name=\"k\">v</atr>\n</f>", "v", 0},
        {"<f>\n<atr name=\"k\" view=\"2\">v</atr>\n</f>", "v", 0},
        {"<f>\n<atr name=\"k\" type=\"Number\">12</atr>\n</f>", "12", 0},
        {"<f>\n<atr name=\"k\">v</atr><atr name=\"j\">w</atr>\n</f>", "v", 0},
        {"<f>\n<atr name=\"k\">v</atr> % a note\n</f>", "v", 0},
        {"<f>\n<atr name=\"k\">v</atr> w\n</f>", "v", 0},
        {"<f><atr name=\"k\">v</atr></f>", "v", 0},
        {"<f>\n<atr name=\"k\\\"\">v</atr>\n</f>", nullptr, 0},
        {"<f>\n<atr name=\"k y\">v</atr>\n</f>", nullptr, 0},
        {"<f>\n<atr name=\"\">v</atr>\n</f>", nullptr, 0},
        {"<f>\n<atr name=\"k\">v</atr\n>\n</f>", "v", 0},
        // Tags and text over several lines.
        {"<f>\n<atr name=\"k\">first\nsecond</atr>\n</f>", "first\r\nsecond", 0},
        {"<f>\n<atr\nname=\"k\">v</atr>\n</f>", "v", 0},
        {"<f>\n<atr name=\"k\"\n>v</atr>\n</f>", "v", 0},
        // Inside an attribute's text a whole line is that text.
        {"<f>\n<atr name=\"k\">x\n<atr name=\"j\">v</atr>\n</atr>\n</f>", "x\r\nv", 0},
        // A key met again replaces the attribute and takes its view and type; a key of a
        // default takes the default's.
        {"<f>\n<atr name=\"k\" view=\"4\">1</atr>\n<atr name=\"k\">2</atr>\n</f>", "2", 1},
        {"<e>\n<atr name=\"k\">v</atr>\n</e>\n<f>\n<atr name=\"k\">w</atr>\n</f>", "w", 2},
        // Outside any element: read and dropped; after a stop that closes nothing: not read.
        {"<atr name=\"k\">v</atr>\n<f>\n<atr name=\"k\">w</atr>\n</f>", "w", 2},
        {"</g>\n<f>\n<atr name=\"k\">w</atr>\n</f>", nullptr, 0},
        // Not closed: the read is incomplete.
        {"<f>\n<atr name=\"k\">w</atr>", "w", 1},
        {"<f>\n<atr name=\"k\">w", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Read whole = read<CountingReceiver>(c.text);
        const Read tag_by_tag = read<TagByTagReceiver>(c.text);
        EXPECT_EQ(whole.result, tag_by_tag.result);
        EXPECT_EQ(whole.tree, tag_by_tag.tree);
        EXPECT_EQ(whole.n_taken, c.taken);
        bool found = false;
        const std::string value = f_value(c.text, &found);
        EXPECT_EQ(found, c.value_of_k != nullptr);
        if (c.value_of_k) {
            EXPECT_EQ(value, c.value_of_k);
        }
    }
}

TEST(TaggedAttributeLine, AKeyOfAnyLengthIsTakenWholeOnlyOfTheBytesOfKeys)
{
    // Every byte in turn at the start, the middle and the end of keys of 1 to 40 bytes: a line
    // whose key holds a byte other than a letter, a digit or one of "_-.:" takes the general
    // walk, and every line reads as it does tag by tag.
    const std::string bare = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ0123";
    const auto is_key = [](char b) {
        return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
               b == '_' || b == '-' || b == '.' || b == ':';
    };
    for (int byte = 1; byte < 256; ++byte) {
        const char b = char(byte);
        if (b == '\n')
            continue;
        for (const std::size_t n : {1u, 15u, 16u, 17u, 40u})
            for (const std::size_t at : {std::size_t(0), n / 2, n - 1}) {
                std::string key = bare.substr(0, n);
                key[at] = b;
                SCOPED_TRACE(testing::Message() << "byte " << byte << " at " << at << " of " << n);
                const std::string text = "<f>\n<atr name=\"" + key + "\">v</atr>\n</f>\n";
                const Read whole = read<CountingReceiver>(text);
                const Read tag_by_tag = read<TagByTagReceiver>(text);
                EXPECT_EQ(whole.result, tag_by_tag.result);
                EXPECT_EQ(whole.tree, tag_by_tag.tree);
                EXPECT_EQ(whole.n_taken, is_key(b) ? 1 : 0);
            }
    }
}

TEST(TaggedAttributeLine, TakesViewAndTypeOfTheKeyKnownBefore)
{
    // The default "e" holds k with view 8 and type Number; f's own k of view 4 is replaced.
    const Read from_default = read<CountingReceiver>("<e>\n  <atr name=\"k\">v</atr>\n</e>\n");
    EXPECT_NE(from_default.tree.find(" k = [v] view 8 type Number"), std::string::npos)
        << from_default.tree;
    const Read from_own = read<CountingReceiver>(
        "<f>\n  <atr name=\"k\" view=\"4\">1</atr>\n  <atr name=\"k\">2</atr>\n</f>\n");
    EXPECT_NE(from_own.tree.find(" k = [2] view 4 type \n"), std::string::npos) << from_own.tree;
    EXPECT_EQ(from_own.tree.find("[1]"), std::string::npos) << from_own.tree;
}

TEST(TaggedAttributeLine, FileOfManyBlocksReadsAsItsStream)
{
    // Lines of every length cross the reader's blocks of 256 KB at every place; CR LF ends.
    std::string text = "<f>\r\n";
    for (int i = 0; text.size() < 700 * 1024; ++i)
        text += "  <atr name=\"key" + std::to_string(i) + "\">" +
                std::string(std::size_t(i % 61), char('a' + i % 26)) + " &lt;" + std::to_string(i) +
                "&gt;</atr>\r\n";
    text += "</f>\r\n";
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tagged_attribute_line_" + std::to_string(::getpid()) + ".txt"))
                                 .string();
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    const Read from_file = read<CountingReceiver>("", path);
    std::remove(path.c_str());
    const Read tag_by_tag = read<TagByTagReceiver>(text);
    EXPECT_EQ(from_file.result, TaggedDataReceiver::read_done);
    EXPECT_EQ(from_file.tree, tag_by_tag.tree);
    EXPECT_GT(from_file.n_taken, 5000);
    EXPECT_NE(from_file.tree.find(" key5 = [fffff <5>] view 0"), std::string::npos);
}

namespace {

// An element that tells how many attributes its list has room for.
class RoomElement : public sElement
{
public:
    using sElement::sElement;
    int attribute_room() const { return attrs.get_capacity(); }
};

class RoomFactory : public sElementFactory
{
public:
    sElement* do_create_element(const sType& type) override { return new RoomElement(type); }
};

// Reads into the container a list of "e" elements of as many attribute lines as the counts,
// "keyN" with the value "vN"; with a tagged second line, each element's second attribute comes in
// tags of its own (an "atr" with a view).
template <std::size_t N>
void read_list_of_elements(sElementFactory& factory, sElement& container, const int (&counts)[N],
                           bool tagged_second)
{
    std::string text = "<list>\n";
    for (int n : counts) {
        text += "  <e>\n";
        for (int i = 0; i < n; ++i)
            text += tagged_second && i == 1
                        ? "    <atr name=\"key1\" view=\"2\">v1</atr>\n"
                        : "    <atr name=\"key" + std::to_string(i) + "\">v" + std::to_string(i) +
                              "</atr>\n";
        text += "  </e>\n";
    }
    text += "</list>\n";
    TaggedElementReceiver receiver(&factory, nullptr, &container, 1, nullptr);
    std::istringstream in(text);
    TaggedFileReader reader(&receiver);
    ASSERT_EQ(reader.read(in), TaggedDataReceiver::read_done);
}

} // namespace

TEST(TaggedAttributeLine, ElementReadWholeKeepsNoRoomBeyondItsAttributes)
{
    // Elements of as many attribute lines as the counts, one of them in tags of its own.
    const int counts[] = {0, 1, 2, 6, 15, 16, 17, 40, 2, 70, 70, 3, 0};
    sElement container(sType("container"));
    RoomFactory factory;
    read_list_of_elements(factory, container, counts, true);
    const sElement* list = container.get_member(0);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->get_n_members(), int(std::size(counts)));
    for (int j = 0; j < int(std::size(counts)); ++j) {
        SCOPED_TRACE(counts[j]);
        auto* e = static_cast<RoomElement*>(list->get_member(j));
        ASSERT_EQ(e->get_n_attrs(), counts[j]);
        EXPECT_EQ(e->attribute_room(), counts[j]);
        for (int i = 0; i < counts[j]; ++i)
            EXPECT_STREQ(e->get_attr(i)->get_value().get_string(),
                         ("v" + std::to_string(i)).c_str());
        // The list takes more after the read as before, and finds what it held.
        EXPECT_EQ(e->set_value(sKey("added"), sValue("a")), 0);
        EXPECT_EQ(e->get_n_attrs(), counts[j] + 1);
        EXPECT_GT(e->attribute_room(), counts[j]);
        EXPECT_STREQ(e->get_value(sKey("added")).get_string(), "a");
        if (counts[j] > 0) {
            EXPECT_STREQ(e->get_value(sKey("key0")).get_string(), "v0");
        }
    }
}

namespace {

// An element that, synchronising, derives two attributes from those it was read with, as the
// model's diagram objects do, and tells how much room its list has.
class DerivingElement : public RoomElement
{
public:
    using RoomElement::RoomElement;
    void sync_in() override
    {
        static_cast<void>(set_value(sKey("derived_count"), sValue(long(get_n_attrs()))));
        static_cast<void>(set_value(sKey("derived_mark"), sValue("d")));
    }
};

class DerivingFactory : public sElementFactory
{
public:
    sElement* do_create_element(const sType& type) override
    {
        return type == sType("e") ? new DerivingElement(type) : new RoomElement(type);
    }
};

} // namespace

TEST(TaggedAttributeLine, ElementSynchronisedOnCloseKeepsNoRoomBeyondItsAttributes)
{
    // Elements of one type, each synchronising as it is closed, read one after another: each
    // holds what it was read with and what it derived, in a list of just that room.
    const int counts[] = {3, 3, 3, 0, 8, 8, 20, 2};
    sElement container(sType("container"));
    DerivingFactory factory;
    read_list_of_elements(factory, container, counts, false);
    const sElement* list = container.get_member(0);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->get_n_members(), int(std::size(counts)));
    for (int j = 0; j < int(std::size(counts)); ++j) {
        SCOPED_TRACE(j);
        auto* e = static_cast<RoomElement*>(list->get_member(j));
        ASSERT_EQ(e->get_n_attrs(), counts[j] + 2);
        EXPECT_EQ(e->attribute_room(), counts[j] + 2);
        for (int i = 0; i < counts[j]; ++i)
            EXPECT_STREQ(e->get_value(sKey(("key" + std::to_string(i)).c_str())).get_string(),
                         ("v" + std::to_string(i)).c_str());
        EXPECT_EQ(static_cast<long>(e->get_value(sKey("derived_count"))), counts[j]);
        EXPECT_STREQ(e->get_value(sKey("derived_mark")).get_string(), "d");
    }
}

namespace {

// The element receiver taking lines whole, putting "m" = "set" into the element after every
// line of the key "j" (as a derived receiver may), and "k" = "opened" into every element it
// opens.
class SettingReceiver : public TaggedElementReceiver
{
public:
    using TaggedElementReceiver::TaggedElementReceiver;
    bool signal_attribute_line(std::string_view key, std::string_view value) override
    {
        const bool taken = TaggedElementReceiver::signal_attribute_line(key, value);
        if (taken && key == "j")
            (void)current()->set_value(sKey("m"), sValue("set"));
        return taken;
    }
    void signal_start_creation(sElement* element) override
    {
        (void)element->set_value(sKey("k"), sValue("opened"));
    }
};

// The own keys of the first element of the container, in order, with their values.
std::string own_attributes(const std::string& text, bool setting)
{
    sElement container(sType("container"));
    sElementFactory factory;
    {
        std::istringstream in(text);
        if (setting) {
            SettingReceiver receiver(&factory, nullptr, &container, 1, nullptr);
            TaggedFileReader reader(&receiver);
            (void)reader.read(in);
        } else {
            TaggedElementReceiver receiver(&factory, nullptr, &container, 1, nullptr);
            TaggedFileReader reader(&receiver);
            (void)reader.read(in);
        }
    }
    std::string made;
    const sElement* f = container.get_member(0);
    for (int i = 0; f && i < f->get_n_attrs(); ++i)
        made += std::string(f->get_attr(i)->get_key()) + "=" +
                f->get_attr(i)->get_value().get_string() + ";";
    return made;
}

} // namespace

TEST(TaggedAttributeLine, KeyMetAgainReplacesItsAttribute)
{
    // Each key once in the list, with the value of its last line, placed where that line put it.
    struct Replacing
    {
        const char* lines;
        bool setting;
        const char* attributes;
    };
    const Replacing cases[] = {
        {"<atr name=\"k\">1</atr>\n<atr name=\"j\">x</atr>\n<atr name=\"k\">2</atr>\n", false,
         "j=x;k=2;"},
        {"<atr name=\"k\">1</atr>\n<atr name=\"k\">2</atr>\n<atr name=\"k\">3</atr>\n", false,
         "k=3;"},
        // After children, the element's own lines again.
        {"<atr name=\"k\">1</atr>\n<g>\n<atr name=\"k\">c</atr>\n</g>\n<atr name=\"k\">2</atr>\n",
         false, "k=2;"},
        // What the receiver put in before or between the lines is replaced as well.
        {"<atr name=\"k\">1</atr>\n", true, "k=1;"},
        {"<atr name=\"a\">1</atr>\n<atr name=\"j\">x</atr>\n<atr name=\"m\">2</atr>\n", true,
         "k=opened;a=1;j=x;m=2;"},
    };
    for (const Replacing& c : cases) {
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(own_attributes(std::string("<f>\n") + c.lines + "</f>\n", c.setting),
                  c.attributes);
    }
    // Lists of more keys than a search without an index covers, each key met twice.
    std::string lines;
    std::string expected;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 70; ++i) {
            lines +=
                "<atr name=\"key" + std::to_string(i) + "\">" + std::to_string(round) + "</atr>\n";
            if (round == 1)
                expected += "key" + std::to_string(i) + "=1;";
        }
    EXPECT_EQ(own_attributes("<f>\n" + lines + "</f>\n", false), expected);
}

namespace {

// The text the line i of lines_of_every_length holds.
std::string text_of_line(int i)
{
    return std::string(std::size_t(i % 300), char('a' + i % 26)) + (i % 9 ? "" : " &");
}

// Elements "f" of 20 attribute lines each, n lines in all, of texts of every length up to past
// the longest read side by side.
std::string lines_of_every_length(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i) {
        if (i % 20 == 0)
            text += "<f>\n";
        text += "  <atr name=\"key" + std::to_string(i % 20) + "\">" +
                std::string(std::size_t(i % 300), char('a' + i % 26)) + (i % 9 ? "" : " &amp;") +
                "</atr>\n";
        if (i % 20 == 19 || i == n - 1)
            text += "</f>\n";
    }
    return text;
}

std::unique_ptr<sElement> read_lines(const std::string& text)
{
    auto container = std::make_unique<sElement>(sType("container"));
    sElementFactory factory;
    TaggedElementReceiver receiver(&factory, nullptr, container.get(), 1, nullptr);
    std::istringstream in(text);
    TaggedFileReader reader(&receiver);
    EXPECT_EQ(reader.read(in), TaggedDataReceiver::read_done);
    return container;
}

// The attribute's value moved out, as a class deriving from the attribute may take it.
sValue take_value(sAttribute& attribute)
{
    return std::move(const_cast<sValue&>(attribute.get_value()));
}

// An attribute of a derived class that tells, as it goes, the text it still holds then.
class TellingAttribute : public sAttribute
{
public:
    TellingAttribute(const sKey& key, sValue&& value, std::vector<std::string>& told)
        : sAttribute(key, std::move(value)), told(told)
    {
    }
    ~TellingAttribute() override
    {
        told.push_back(get_value().is_nill() ? "(nil)" : get_value().get_string());
    }

private:
    std::vector<std::string>& told;
};

std::size_t heap_in_use()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

} // namespace

TEST(TaggedAttributeLine, ValuesReadKeepTheirTextsUntilEachIsFreedAndThenGiveThemBack)
{
    constexpr int n = 3000;
    const std::string text = lines_of_every_length(n);
    (void)read_lines(text); // the keys interned, the pools grown
    const std::size_t before = heap_in_use();
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        auto tree = read_lines(text);
        ASSERT_EQ(tree->get_n_members(), n / 20);
        // Values changed, removed, and taken out of the tree to outlive it.
        std::vector<std::pair<int, sValue>> kept;
        for (int i = 0; i < n; ++i) {
            sElement* f = tree->get_member(i / 20);
            const sKey key(("key" + std::to_string(i % 20)).c_str());
            if (i % 3 == 0)
                ASSERT_EQ(f->set_value(key, sValue(("changed" + std::to_string(i)).c_str())), 0);
            else if (i % 5 == 0)
                ASSERT_EQ(f->remove_value(key), 0);
            else if (i % 7 == 0)
                kept.emplace_back(i, take_value(*f->find(key, 0)));
        }
        for (int i = 1; i < n; i += 11)
            if (i % 3 && i % 5 && i % 7) {
                const sElement* f = tree->get_member(i / 20);
                EXPECT_EQ(
                    std::string(
                        f->get_value(sKey(("key" + std::to_string(i % 20)).c_str())).get_string()),
                    text_of_line(i));
            }
        tree.reset();
        for (const auto& [i, value] : kept)
            EXPECT_EQ(std::string(value.get_string()), text_of_line(i)) << i;
    }
    // Thirty trees of some 450 KB of texts each came and went: what stays is about one read's.
    EXPECT_LT(heap_in_use(), before + 512 * 1024);
}

TEST(TaggedAttributeLine, TextsReadAreFreedOnSeveralThreadsAtOnce)
{
    // Every other value of a tree read moves out to another thread, whose values' texts lie
    // side by side with those the tree keeps: the values there and the tree here are freed at
    // the same time.
    constexpr int n = 4000;
    const std::string text = lines_of_every_length(n);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        auto tree = read_lines(text);
        std::vector<sValue> moved;
        for (int i = 0; i < n; i += 2)
            moved.push_back(take_value(*tree->get_member(i / 20)->get_attr(i % 20)));
        EXPECT_EQ(std::string(moved.back().get_string()), text_of_line(n - 2));
        EXPECT_EQ(std::string(tree->get_member(0)->get_attr(1)->get_value().get_string()),
                  text_of_line(1));
        std::thread other([values = std::move(moved)]() mutable { values.clear(); });
        tree.reset();
        other.join();
    }
}

TEST(TaggedAttributeLine, ListOfTextsOfTwoReadsFreesEachChunkWithItsLastText)
{
    // One list takes the values of two reads by turns, so that its texts change chunk from
    // each to the next, while every other value of both reads is kept apart: the list going
    // away must leave those texts whole, the reads after it taking the chunks it freed, and
    // must free every chunk once its last text has gone.
    constexpr int n = 2000;
    const std::string text = lines_of_every_length(n);
    (void)read_lines(text); // the keys interned, the pools grown
    std::size_t after_first_round = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        auto first = read_lines(text);
        auto second = read_lines(text);
        std::vector<std::pair<int, sValue>> kept;
        {
            sAttributes mixed;
            for (int i = 0; i < n; ++i) {
                sAttribute& a = *(i % 2 ? second : first)->get_member(i / 20)->get_attr(i % 20);
                if (i % 4 < 2)
                    ASSERT_EQ(mixed.set_value(sKey(("m" + std::to_string(i)).c_str()),
                                              take_value(a)),
                              0);
                else
                    kept.emplace_back(i, take_value(a));
            }
            first.reset();
            second.reset();
            EXPECT_EQ(std::string(mixed.get_value(sKey("m1001")).get_string()),
                      text_of_line(1001));
        }
        for (int again = 0; again < 2; ++again)
            EXPECT_EQ(read_lines(text)->get_n_members(), n / 20);
        for (const auto& [i, value] : kept)
            ASSERT_EQ(std::string(value.get_string()), text_of_line(i)) << i;
        kept.clear();
        if (round == 0)
            after_first_round = heap_in_use();
    }
    // Each round read four trees of some 300 KB of texts: the chunks came back every time.
    EXPECT_LT(heap_in_use(), after_first_round + 512 * 1024);
}

TEST(TaggedAttributeLine, KeysDifferingInAnyOneByteReadAsTheirOwn)
{
    // Keys of every length up to past sixteen bytes, each beside keys that differ from it in
    // one byte only, at each place in turn, read one after the other: each value reaches its
    // own key.
    std::string text = "<f>\n";
    std::vector<std::pair<std::string, std::string>> wanted;
    for (std::size_t n = 1; n <= 20; ++n) {
        const std::string base = std::string("keyofmanybytes_ABCDEFGH").substr(0, n);
        for (std::size_t at = 0; at <= n; ++at) {
            std::string key = base;
            if (at < n)
                key[at] = key[at] == 'Z' ? 'Y' : 'Z';
            const std::string value = "value " + std::to_string(wanted.size());
            text += "  <atr name=\"" + key + "\">" + value + "</atr>\n";
            wanted.emplace_back(key, value);
        }
    }
    text += "</f>\n";
    auto tree = read_lines(text);
    const sElement* f = tree->get_member(0);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->get_n_attrs(), int(wanted.size()));
    for (const auto& [key, value] : wanted)
        EXPECT_EQ(std::string(f->get_value(sKey(key.c_str())).get_string()), value) << key;
}

// A list going away frees the texts of its plain attributes together; an attribute of a derived
// class, among them, still holds its own value when its destructor runs, whatever the text.
TEST(TaggedAttributeLine, DerivedAttributeStillHoldsItsValueWhenItsListGoes)
{
    const std::string long_text(300, 'x');
    const struct
    {
        const char* name;
        int kind; // 0 a text read, 1 a text of its own, 2 a number
        const char* text;
    } cases[] = {
        {"read", 0, "second text read"}, {"own", 1, "a text of its own"},
        {"long", 1, long_text.c_str()},  {"one byte", 1, "Y"},
        {"empty", 1, ""},                {"number", 2, "42"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Plain attributes of texts read from one file lie on both sides of the derived one,
        // whose text, when read, lies between theirs.
        auto tree = read_lines("<e>\n  <atr name=\"a\">first text read</atr>\n"
                               "  <atr name=\"b\">second text read</atr>\n"
                               "  <atr name=\"c\">third text read</atr>\n</e>\n");
        sElement* e = tree->get_member(0);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->get_n_attrs(), 3);
        sValue value;
        if (c.kind == 0)
            value = take_value(*e->get_attr(1));
        else if (c.kind == 2)
            value = sValue(42L);
        else
            value = sValue(c.text);
        std::vector<std::string> told;
        {
            sAttributes list;
            ASSERT_EQ(list.set_value(sKey("before"), take_value(*e->get_attr(0))), 0);
            list.add(*new TellingAttribute(sKey("derived"), std::move(value), told));
            ASSERT_EQ(list.set_value(sKey("after"), take_value(*e->get_attr(2))), 0);
            tree.reset();
            EXPECT_STREQ(list.get_value(sKey("before")).get_string(), "first text read");
            EXPECT_STREQ(list.get_value(sKey("after")).get_string(), "third text read");
        }
        EXPECT_EQ(told, std::vector<std::string>{c.text});
    }
}

TEST(TaggedAttributeLine, MarkupAnywhereInAValueTakesTheGeneralWay)
{
    // Values of every length up to past two times sixteen bytes, with a tag at each place in
    // turn or with none: a line whose value holds a tag is not taken whole, every other one is,
    // and the tree is the one read tag by tag.
    std::string text = "<f>\n";
    int plain = 0;
    for (int n = 0; n <= 40; ++n)
        for (int at = -1; at < n; ++at) {
            std::string value(std::size_t(n), char('a' + n % 26));
            if (at >= 0)
                value.insert(std::size_t(at), "<b/>");
            else
                ++plain;
            text += "  <atr name=\"k" + std::to_string(n) + "_" + std::to_string(at + 1) + "\">" +
                    value + "</atr>\n";
        }
    text += "</f>\n";
    const Read whole = read<CountingReceiver>(text);
    const Read tag_by_tag = read<TagByTagReceiver>(text);
    EXPECT_EQ(whole.result, TaggedDataReceiver::read_done);
    EXPECT_EQ(whole.n_taken, plain);
    EXPECT_EQ(whole.tree, tag_by_tag.tree);
}

namespace {

// Every own attribute of the tree and below, with the path of types to its element, in the order
// of their ticks (the order in which the read made them), each tick told apart from the last.
void collect_ticked(const sElement& e, const std::string& path,
                    std::vector<std::pair<unsigned long, std::string>>& out)
{
    const std::string here = path + "/" + static_cast<const char*>(e.get_type());
    for (int i = 0; i < e.get_n_attrs(); ++i) {
        const sAttribute* a = e.get_attr(i);
        const char* key = a->get_key();
        out.emplace_back(static_cast<unsigned long>(a->get_last_changed()),
                         here + " " + (key ? key : "(null)") + "=" +
                             (a->get_value().is_nill() ? "nil" : a->get_value().get_string()));
    }
    for (int i = 0; i < e.get_n_members(); ++i)
        collect_ticked(*e.get_member(i), here, out);
}

struct TickedRead
{
    int result = 0;
    std::string tree;       // as describe gives it
    std::string made;       // the attributes in the order of their ticks
    bool ticks_distinct = true;
};

// Reads the text as read does (a repository whose default "e" holds k of view 8) through the
// receiver, from a stream.
template <class Receiver> TickedRead read_ticked(const std::string& text)
{
    sElement repository(sType("CookieJar"));
    auto* defaults = new sElement(sType("e"));
    defaults->add(*new sAttribute(sKey("k"), sValue("default"), 8));
    (void)repository.insert(defaults);
    sElement container(sType("container"));
    sElementFactory factory;
    TickedRead r;
    {
        Receiver receiver(&factory, &repository, &container, 1, nullptr);
        TaggedFileReader reader(&receiver);
        std::istringstream in(text);
        r.result = reader.read(in);
    }
    std::ostringstream out;
    describe(container, out, 0);
    r.tree = out.str();
    std::vector<std::pair<unsigned long, std::string>> ticked;
    collect_ticked(container, "", ticked);
    std::sort(ticked.begin(), ticked.end());
    for (std::size_t i = 0; i < ticked.size(); ++i) {
        r.made += ticked[i].second + "\n";
        if (i > 0 && ticked[i].first == ticked[i - 1].first)
            r.ticks_distinct = false;
    }
    return r;
}

// n attribute lines of the keys prefix0, prefix1 ... with the value of the round.
std::string key_lines(const std::string& prefix, int n, const std::string& round = "v")
{
    std::string lines;
    for (int i = 0; i < n; ++i)
        lines += "  <atr name=\"" + prefix + std::to_string(i) + "\">" + round +
                 std::to_string(i) + "</atr>\n";
    return lines;
}

} // namespace

TEST(TaggedAttributeLine, ReceiverAsItIsReadsLinesAsToldTagByTagInTheSameOrder)
{
    // Runs of attribute lines of every length about the longest list searched without an index,
    // broken by every other kind of line, with keys met again: the receiver of its own class
    // makes the tree the tag-by-tag receiver makes, each attribute with a tick of its own, in
    // the order of the lines.
    std::vector<std::string> texts = {
        "<f>\n<atr name=\"k\">1</atr>\n<atr name=\"j\">2</atr>\n<atr name=\"k\">3</atr>\n</f>\n",
        "<f>\n" + key_lines("a", 3) + "<g>\n" + key_lines("a", 2, "c") + "</g>\n" +
            key_lines("a", 4, "w") + "</f>\n",
        "<f>\n" + key_lines("a", 5) + "<atr name=\"a1\" view=\"2\">x</atr>\n" + key_lines("b", 3) +
            "<atr name=\"a2\">first\nsecond</atr>\n" + key_lines("a", 3, "z") + "</f>\n",
        "<f>\n" + key_lines("a", 2) + "<atr name=\"m\">Customer &amp; Supplier &lt;1&gt;</atr>\n" +
            key_lines("b", 2) + "<h/>\n" + key_lines("c", 2) + "</f>\n",
        // The default's key takes its view; an element of no default runs plainly.
        "<e>\n" + key_lines("a", 3) + "<atr name=\"k\">w</atr>\n" + key_lines("b", 3) +
            "</e>\n<f>\n" + key_lines("a", 3) + "</f>\n",
        // Outside any element, after a stop that closes nothing, and at the text's end.
        key_lines("a", 3) + "<f>\n" + key_lines("b", 3) + "</f>\n",
        "<f>\n" + key_lines("a", 3) + "</g>\n" + key_lines("b", 3) + "</f>\n",
        "<f>\n" + key_lines("a", 3),
        "<f>\n<g>\n" + key_lines("a", 3) + "</f>\n" + key_lines("b", 2) + "</f>\n",
        // Text and comments between the lines.
        "<f>\n" + key_lines("a", 2) + "% a note\n" + key_lines("b", 2) + "some text\n" +
            key_lines("c", 2) + "</f>\n",
        // Blank lines and a meta tag between the lines, and a run begun in an element that holds
        // attributes already.
        "<f>\n" + key_lines("a", 2) + "\n   \n<!-- a note -->\n" + key_lines("b", 2) + "</f>\n",
        "<f>\n" + key_lines("a", 20) + "<atr name=\"a3\" view=\"2\">x</atr>\n" +
            key_lines("b", 14) + "</f>\n",
    };
    for (const int n : {31, 32, 33, 34, 40, 70}) {
        texts.push_back("<f>\n" + key_lines("key", n) + "</f>\n");
        texts.push_back("<f>\n" + key_lines("key", n) + key_lines("key", n, "again") + "</f>\n");
        texts.push_back("<f>\n" + key_lines("key", n / 2) + "<g>\n" + key_lines("key", 3) +
                        "</g>\n" + key_lines("key", n, "after") + "<atr name=\"new\">1</atr>\n" +
                        "</f>\n");
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const TickedRead as_is = read_ticked<TaggedElementReceiver>(text);
        const TickedRead tag_by_tag = read_ticked<TagByTagReceiver>(text);
        EXPECT_EQ(as_is.result, tag_by_tag.result);
        EXPECT_EQ(as_is.tree, tag_by_tag.tree);
        EXPECT_EQ(as_is.made, tag_by_tag.made);
        EXPECT_TRUE(as_is.ticks_distinct);
    }
}

TEST(TaggedAttributeLine, ReceiverAsItIsHasEveryLineInTheTreeOnceTheReadEnds)
{
    // Lines read last, up to the end of a read stopped or cut short, are in the tree when the
    // read returns, and a list read whole finds each of its keys.
    const struct
    {
        const char* text;
        int result;
    } cases[] = {
        {"<f>\n<atr name=\"a\">1</atr>\n<atr name=\"b\">2</atr>\n</f>\n",
         TaggedDataReceiver::read_done},
        {"<f>\n<atr name=\"a\">1</atr>\n<atr name=\"b\">2</atr>\n",
         TaggedDataReceiver::read_incomplete},
        {"<f>\n<atr name=\"a\">1</atr>\n<atr name=\"b\">2</atr>\n</g>\n<atr name=\"c\">3</atr>\n",
         TaggedDataReceiver::read_stopped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        sElement container(sType("container"));
        sElementFactory factory;
        TaggedElementReceiver receiver(&factory, nullptr, &container, 1, nullptr);
        TaggedFileReader reader(&receiver);
        std::istringstream in(c.text);
        EXPECT_EQ(reader.read(in), c.result);
        const sElement* f = container.get_member(0);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->get_n_attrs(), 2);
        EXPECT_STREQ(f->get_value(sKey("a")).get_string(), "1");
        EXPECT_STREQ(f->get_value(sKey("b")).get_string(), "2");
        EXPECT_FALSE(f->has_value(sKey("c"), 1));
        if (c.result != TaggedDataReceiver::read_done)
            continue;
        // Lines fed after a read, outside any, go into the tree at once.
        EXPECT_EQ(reader.feed("<h>"), 0);
        EXPECT_EQ(reader.feed("<atr name=\"d\">4</atr>"), 0);
        ASSERT_EQ(container.get_n_members(), 2);
        EXPECT_STREQ(container.get_member(1)->get_value(sKey("d")).get_string(), "4");
    }
}
