/*
 * Checks how a TaggedElementReceiver builds a tree of sElements from tagged text and what the read
 * answers. The text runs through a TaggedFileReader, which calls the receiver; the receiver has
 * the factory make elements, inserts them below the container and sets attributes from "atr" tags.
 * The tests vary the mode, the strictness of reader and receiver, the repository of defaults and
 * the entity table. Others write a tree out, read it back and compare the two, or push the read
 * against its limits of depth and element count. Inserted elements belong to their tree, so tests
 * that count elements end the container before the last count.
 */
#include <kesto/TaggedElementReceiver.h>
#include <kesto/TaggedFileReader.h>
#include <kesto/sAttribute.h>
#include <kesto/sElement.h>
#include <kesto/sElementFactory.h>
#include <kesto/sElementWriter.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads the text into the receiver, the reader at the given strictness.
int read_text(TaggedElementReceiver& receiver, const std::string& text, int reader_strictness = 0)
{
    std::istringstream in(text);
    TaggedFileReader reader(&receiver);
    // This is the reader's strictness, which decides whether a stop tag may reach below the top of
    // the stack. The receiver has one of its own, which a test sets before it calls this.
    reader.set_strictness(reader_strictness);
    return reader.read(in);
}

// A null element gives a null pointer, so a failed lookup shows as a mismatch in EXPECT_STREQ and
// does not crash the test.
const char* value_of(const sElement* e, const char* key)
{
    return e ? e->get_value(sKey(key)).get_pointer() : nullptr;
}

std::string type_of(const sElement* e)
{
    return e ? static_cast<const char*>(e->get_type()) : "(none)";
}

// The first difference between two trees: types, own attributes (key, value as text) in
// order, and children in order.
::testing::AssertionResult same_tree(const sElement* a, const sElement* b, std::string path = "")
{
    // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
    // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    path += "/" + type_of(a);
#pragma GCC diagnostic pop
    // Both elements must be non-null from here on; the tests assert the number of children before
    // they pass one in.
    if (a->get_type() != b->get_type())
        return ::testing::AssertionFailure() << path << ": type " << type_of(b);
    // Equal counts have to be settled first, since the loop below uses one index for both
    // elements.
    if (a->get_n_attrs() != b->get_n_attrs())
        return ::testing::AssertionFailure()
               << path << ": " << a->get_n_attrs() << " attributes against " << b->get_n_attrs();
    for (int i = 0; i < a->get_n_attrs(); ++i) {
        const sAttribute* x = a->get_attr(i);
        const sAttribute* y = b->get_attr(i);
        const char* kx = x->get_key();
        const char* ky = y->get_key();
        if (std::string(kx ? kx : "(null)") != std::string(ky ? ky : "(null)"))
            return ::testing::AssertionFailure() << path << ": key " << (kx ? kx : "(null)")
                                                 << " against " << (ky ? ky : "(null)");
        // Values are compared as text, so the number 12 equals the "12" that comes back from a
        // file.
        const std::string vx = x->get_value().get_string();
        const std::string vy = y->get_value().get_string();
        if (vx != vy) {
            // A value may be 100000 bytes long, so the message gives the place and not the text.
            // "abc" against "abd" differs at byte 2; if one is the beginning of the other, the
            // place is the length of the shorter.
            std::size_t at = 0;
            while (at < vx.size() && at < vy.size() && vx[at] == vy[at])
                ++at;
            return ::testing::AssertionFailure()
                   << path << ": value of " << (kx ? kx : "(null)") << " differs at byte " << at
                   << " (sizes " << vx.size() << " and " << vy.size() << ")";
        }
    }
    if (a->get_n_members() != b->get_n_members())
        return ::testing::AssertionFailure()
               << path << ": " << a->get_n_members() << " children against " << b->get_n_members();
    // The path is passed by value, so a child extends its own copy and a message names just the
    // chain down to the difference, such as "/root/child".
    for (int i = 0; i < a->get_n_members(); ++i) {
        ::testing::AssertionResult r = same_tree(a->get_member(i), b->get_member(i), path);
        if (!r)
            return r;
    }
    return ::testing::AssertionSuccess();
}

// Writes the tree and reads it back into an empty container (mode 1, no repository); the
// container's one child is the copy.
std::unique_ptr<sElement> write_and_read(sElement& tree, int* result,
                                         std::string* written = nullptr)
{
    std::ostringstream out;
    out << tree;
    // The text itself is handed out for tests that also check the written form.
    if (written)
        *written = out.str();
    auto container = std::make_unique<sElement>();
    // The factory and the receiver end with this function while the container lives on in the
    // caller, so the tree must not depend on either of them.
    sElementFactory factory;
    TaggedElementReceiver receiver(&factory, nullptr, container.get(), 1, nullptr);
    *result = read_text(receiver, out.str());
    return container;
}

// Counts what reading does to its elements.
class Counted : public sElement
{
public:
    using sElement::sElement;
    // The counter belongs to the class, because the factory makes the elements out of the test's
    // sight and some are deleted during the read. A test sets it to 0 before reading.
    void sync_in() override { ++post_reads; }
    static inline int post_reads = 0;
};

// Refuses children of the type "banned" and attributes of the key "locked".
class Picky : public Counted
{
public:
    using Counted::Counted;
    // A non-zero answer vetoes the change. Other children go on to sElement, which has its own
    // say.
    int signal_element_change(const sElement* child, sChangeCode::mode mode) override
    {
        if (mode == sChangeCode::mode::add && child && child->get_type() == sType("banned"))
            return 1;
        return sElement::signal_element_change(child, mode);
    }
    int signal_attribute_change(const sAttribute* attr, sChangeCode::mode mode,
                                const sValue* new_value) override
    {
        // An attribute may have no key, so the pointer is tested before strcmp uses it.
        const char* key = attr->get_key();
        if (mode == sChangeCode::mode::add && key && std::strcmp(key, "locked") == 0)
            return 1;
        return 0;
    }
};

class PickyFactory : public sElementFactory
{
public:
    // The veto comes from the parent. To refuse a "banned" child inside an "a" that was read from
    // the text, that "a" has to be a Picky as well.
    sElement* do_create_element(const sType& type) override { return new Picky(type); }
};

// Remembers which elements it was told of.
class Watching : public TaggedElementReceiver
{
public:
    using TaggedElementReceiver::TaggedElementReceiver;
    // Type names are kept instead of pointers, because an element may be deleted after it was told
    // of.
    void signal_start_creation(sElement* e) override { started.push_back(type_of(e)); }
    void signal_stop_creation(sElement* e) override { stopped.push_back(type_of(e)); }
    std::vector<std::string> started;
    std::vector<std::string> stopped;
};

} // namespace

TEST(TaggedElementReceiverTest, ReadsElementsAndAttributesIntoTheContainer)
{
    sElement container;
    sElementFactory factory;
    // In order: factory, repository, container, mode and entity table. Without a repository the
    // receiver makes its own.
    TaggedElementReceiver receiver(&factory, nullptr, &container, 1, nullptr);
    // The comment line, the empty lines and the indentation must leave no trace in the tree. The
    // "name" pair gives the key of an attribute, the "view" pair its view and the text between the
    // tags its value.
    const int result = read_text(receiver, "% a settings file\n"
                                           "\n"
                                           "<panel>\n"
                                           "  <atr name=\"title\">Orders</atr>\n"
                                           "  <atr name=\"width\" view=\"2\">120</atr>\n"
                                           "\n"
                                           "  <column>\n"
                                           "    <atr name=\"key\">no</atr>\n"
                                           "  </column>\n"
                                           "  <element/>\n"
                                           "</panel>\n");
    EXPECT_EQ(result, 0);
    ASSERT_EQ(container.get_n_members(), 1);
    sElement* panel = container.get_member(0);
    EXPECT_EQ(panel->get_type(), sType("panel"));
    EXPECT_STREQ(value_of(panel, "title"), "Orders");
    ASSERT_NE(panel->find(sKey("width"), 0), nullptr);
    EXPECT_EQ(panel->find(sKey("width"), 0)->get_view(), 2);
    ASSERT_EQ(panel->get_n_members(), 2);
    EXPECT_EQ(panel->get_member(0)->get_type(), sType("column"));
    EXPECT_STREQ(value_of(panel->get_member(0), "key"), "no");
    EXPECT_EQ(panel->get_member(1)->get_type(), sType("element"));
}

TEST(TaggedElementReceiverTest, WithoutAFactoryReadingIsRefused)
{
    sElement container;
    TaggedElementReceiver receiver;
    // The container is set, so that the refusal can't come from a missing container.
    receiver.set_container(&container);
    // The receiver refuses to start with 1, and the reader turns that into -1.
    EXPECT_EQ(read_text(receiver, "<a></a>\n"), -1);
    EXPECT_EQ(container.get_n_members(), 0);
    // The receiver itself answers 1 when asked to start.
    EXPECT_EQ(receiver.signal_parse_start(), 1);
}

TEST(TaggedElementReceiverTest, AMissingFileGivesMinusTwo)
{
    sElement container;
    sElementFactory factory;
    TaggedElementReceiver receiver(&factory, nullptr, &container, 1, nullptr);
    // A reader that is given a path reads within its constructor, so the outcome has to be asked
    // for afterwards.
    TaggedFileReader reader(&receiver,
                            (::testing::TempDir() + "TaggedElementReceiverTest_none").c_str());
    EXPECT_EQ(reader.get_last_error(), -2);
}

TEST(TaggedElementReceiverTest, AStrayStopTagStopsTheReadAndKeepsWhatWasRead)
{
    const char* text = "<a>\n"
                       "  <atr name=\"k\">v</atr>\n"
                       "</b>\n"
                       "  <atr name=\"later\">x</atr>\n"
                       "</a>\n"
                       "<c></c>\n";
    // The stop tag </b> matches nothing open. A receiver at strictness 0 ends the read there with
    // 1: "a" stays with its first attribute, and neither "later" nor "c" is read. At 1 the tag is
    // passed over and the rest is read, which gives two children and 0.
    const struct
    {
        int receiver_strictness;
        int result;
        int children;
        bool later;
    } cases[] = {{0, 1, 1, false}, {1, 0, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.receiver_strictness);
        sElement container;
        sElementFactory factory;
        TaggedElementReceiver receiver(&factory, nullptr, &container, 1, nullptr);
        receiver.set_strictness(c.receiver_strictness);
        EXPECT_EQ(read_text(receiver, text), c.result);
        ASSERT_EQ(container.get_n_members(), c.children);
        EXPECT_STREQ(value_of(container.get_member(0), "k"), "v");
        EXPECT_EQ(value_of(container.get_member(0), "later") != nullptr, c.later);
    }
}

TEST(TaggedElementReceiverTest, WithReaderStrictnessAnOuterStopTagDropsTheInnerElements)
{
    sElement container;
    sElementFactory factory;
    Watching receiver(&factory, nullptr, &container, 1, nullptr);
    // With the reader at strictness 1, </a> reaches below two open tags: "atr" is dropped first,
    // then "b", and then "a" is popped. The read goes on to "d" and ends with 0.
    const int result = read_text(receiver,
                                 "<a><b><atr name=\"k\">cut short</a>\n"
                                 "<d></d>\n",
                                 1);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(container.get_n_members(), 2);
    sElement* a = container.get_member(0);
    ASSERT_EQ(a->get_n_members(), 1);
    // The abandoned attribute keeps the text read, as the abandoned element keeps its place.
    EXPECT_STREQ(value_of(a->get_member(0), "k"), "cut short");
    EXPECT_EQ(container.get_member(1)->get_type(), sType("d"));
    // A dropped element is not told of as stopped; the others are.
    const std::vector<std::string> stopped = {"a", "d"};
    EXPECT_EQ(receiver.stopped, stopped);
}

TEST(TaggedElementReceiverTest, ModeZeroFillsAnExistingChildAndCopiesTheDefaultsStructure)
{
    sElement container;
    sElement* panel = new sElement(sType("panel"));
    ASSERT_EQ(container.insert(panel), 0);
    (void)panel->set_value(sKey("title"), sValue("old"));
    // A default for "item" elements, with a structure of two children.
    sElement* item = new sElement(sType("item"));
    ASSERT_EQ(container.insert(item), 0);
    ASSERT_EQ(item->insert(new sElement(sType("x"))), 0);
    ASSERT_EQ(item->insert(new sElement(sType("y"))), 0);
    (void)item->set_value(sKey("colour"), sValue("red"));

    sElementFactory factory;
    // The container is its own repository here, so the "item" above serves as the default for an
    // "item" tag met deeper in the text.
    Watching receiver(&factory, &container, &container, 0, nullptr);
    EXPECT_EQ(read_text(receiver, "<panel><atr name=\"title\">new</atr>\n"
                                  "  <group><item></item></group>\n"
                                  "</panel>\n"),
              0);
    // The "panel" was filled in place and not added a second time; the next line checks that it is
    // the same object.
    EXPECT_EQ(container.get_n_members(), 2);
    EXPECT_EQ(container.get_member(0), panel);
    EXPECT_STREQ(value_of(panel, "title"), "new");
    ASSERT_EQ(panel->get_n_members(), 1);
    sElement* group = panel->get_member(0);
    ASSERT_EQ(group->get_n_members(), 1);
    sElement* made = group->get_member(0);
    // The new element falls back on the default itself, not on a copy of it.
    EXPECT_EQ(made->get_post_fallback(), item);
    EXPECT_STREQ(value_of(made, "colour"), "red");
    ASSERT_EQ(made->get_n_members(), 2);
    // The copied children fall back on their counterparts at the same place in the default.
    EXPECT_EQ(made->get_member(0)->get_post_fallback(), item->get_member(0));
    EXPECT_EQ(made->get_member(1)->get_post_fallback(), item->get_member(1));
    // A reused element is not made, so it is not told of as started.
    const std::vector<std::string> started = {"group", "item"};
    EXPECT_EQ(receiver.started, started);
}

TEST(TaggedElementReceiverTest, ModeOneAlwaysCreatesFallingBackOnTheRepository)
{
    sElement repository(sType("Repository"));
    // The default has a value, a view and a child, so the test can tell which of the three reach a
    // new element in mode 1.
    sElement* def = new sElement(sType("panel"));
    ASSERT_EQ(repository.insert(def), 0);
    (void)def->set_value(sKey("colour"), sValue("red"));
    def->find(sKey("colour"), 0)->set_view(4);
    ASSERT_EQ(def->insert(new sElement(sType("part"))), 0);

    sElement container;
    // A "panel" is there already. Mode 1 does not reuse it, so the one read becomes the second
    // child, at index 1.
    ASSERT_EQ(container.insert(new sElement(sType("panel"))), 0);
    sElementFactory factory;
    TaggedElementReceiver receiver(&factory, &repository, &container, 1, nullptr);
    EXPECT_EQ(read_text(receiver, "<panel><atr name=\"colour\">blue</atr></panel>\n"), 0);
    // The container itself is linked to the repository too, not just the elements read into it.
    EXPECT_EQ(container.get_post_fallback(), &repository);
    ASSERT_EQ(container.get_n_members(), 2);
    sElement* made = container.get_member(1);
    EXPECT_EQ(made->get_post_fallback(), def);
    // Mode 1 does not copy structure: the "part" of the default is missing here.
    EXPECT_EQ(made->get_n_members(), 0);
    EXPECT_STREQ(value_of(made, "colour"), "blue");
    // An attribute without a view takes the view of the one it overrides.
    EXPECT_EQ(made->find(sKey("colour"), 0)->get_view(), 4);
}

TEST(TaggedElementReceiverTest, AnIsaPairRegistersTheBaseType)
{
    sElement container;
    sElementFactory factory;
    TaggedElementReceiver receiver(&factory, nullptr, &container, 1, nullptr);
    EXPECT_EQ(read_text(receiver, "<reader_node isa=\"reader_base\"></reader_node>\n"), 0);
    // A type built anew from the name knows its base, so the pair registers it for the name and
    // not just for the one element.
    EXPECT_EQ(sType("reader_node").get_base(), sType("reader_base"));
    ASSERT_EQ(container.get_n_members(), 1);
    EXPECT_TRUE(container.get_member(0)->is_of_type(sType("reader_base")));
    // A base type alone gives no fallback, as there is no default element to point to.
    EXPECT_EQ(container.get_member(0)->get_post_fallback(), nullptr);
}

TEST(TaggedElementReceiverTest, AnAttributeOutsideAnyElementIsDiscarded)
{
    sElement container;
    sElementFactory factory;
    TaggedElementReceiver receiver(&factory, nullptr, &container, 1, nullptr);
    // The stray attribute is no failure: the read answers 0, and the "a" after it is read as
    // usual.
    EXPECT_EQ(read_text(receiver, "<atr name=\"k\">v</atr>\n<a><atr name=\"j\">w</atr></a>\n"), 0);
    EXPECT_EQ(container.find(sKey("k"), 0), nullptr);
    ASSERT_EQ(container.get_n_members(), 1);
    EXPECT_STREQ(value_of(container.get_member(0), "j"), "w");
}

TEST(TaggedElementReceiverTest, AttributeTextIsReadAsItStands)
{
    // Lines within a value are joined with CR LF and keep their indentation, so "one\n  two"
    // becomes "one\r\n  two". A line that is empty or holds nothing but blanks adds neither text
    // nor a break, which is why "one\n\ntwo" gives "one\r\ntwo". A blank written as &#32; keeps
    // its line from counting as blank, so the two blanks behind it survive as well.
    const struct
    {
        const char* name;
        // The stop tag is part of the case, because the value may run over several lines.
        std::string atr_text; // what follows <atr name="k"> in the file
        std::string want;
    } cases[] = {
        {"entities", "&lt;b&gt; &amp;lt;</atr>", "<b> &lt;"},
        {"an unknown entity stays", "R&D; plan</atr>", "R&D; plan"},
        {"character references", "a&#10;b&#13;&#10;c</atr>", "a\nb\r\nc"},
        {"percent on the first line", "%x</atr>", "%x"},
        {"percent after blanks", "   %x</atr>", "   %x"},
        {"percent on a continuation line", "a\n   %b</atr>", "a\r\n   %b"},
        {"old lines joined with CR LF", "one\n  two\nthree</atr>", "one\r\n  two\r\nthree"},
        {"an old empty line is lost", "one\n\ntwo</atr>", "one\r\ntwo"},
        {"an old line of blanks is lost", "one\n \t\f          \ntwo</atr>", "one\r\ntwo"},
        {"blanks of the written form", "&#32;  </atr>", "   "},
        {"trailing blanks", "x  </atr>", "x  "},
        {"empty", "</atr>", ""},
        {"a line of 60000 bytes", std::string(60000, 'y') + "</atr>", std::string(60000, 'y')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sElement container;
        sElementFactory factory;
        TaggedElementReceiver receiver(&factory, nullptr, &container, 1, nullptr);
        // The second attribute and the element "b" show that the end of the value was found and
        // that the read went on at the right level.
        EXPECT_EQ(read_text(receiver, "<a>\n  <atr name=\"k\">" + c.atr_text +
                                          "\n  <atr name=\"after\">1</atr>\n</a>\n<b></b>\n"),
                  0);
        ASSERT_EQ(container.get_n_members(), 2);
        sElement* a = container.get_member(0);
        // The next line builds a std::string from the pointer, so null has to end the case here.
        ASSERT_NE(value_of(a, "k"), nullptr);
        EXPECT_EQ(std::string(value_of(a, "k")), c.want);
        EXPECT_STREQ(value_of(a, "after"), "1");
    }
}

TEST(TaggedElementReceiverTest, ACallersTableTranslatesEntitiesWithTheCharacterReferences)
{
    TranslationTable table;
    (void)table.add("co", "Company");
    sElement container;
    sElementFactory factory;
    TaggedElementReceiver receiver(&factory, nullptr, &container, 1, &table);
    // "&co;" comes from the caller's table and "&#10;" works beside it, but "&lt;" stays as it
    // stands: the given table takes the place of the usual entities and is not added to them.
    EXPECT_EQ(read_text(receiver, "<a><atr name=\"k\">&co;&#10;&lt;</atr></a>\n"), 0);
    EXPECT_STREQ(value_of(container.get_member(0), "k"), "Company\n&lt;");
}

TEST(TaggedElementReceiverTest, TagsInsideAttributeTextOpenNothing)
{
    sElement container;
    sElementFactory factory;
    TaggedElementReceiver receiver(&factory, nullptr, &container, 1, nullptr);
    // An attribute tag and an element tag both stand inside the value. Neither opens anything, and
    // the pieces of text around them are joined without a break because they share a line.
    EXPECT_EQ(read_text(receiver, "<a><atr name=\"k\">x<atr name=\"j\"/>y<b/>z</atr></a>\n"), 0);
    ASSERT_EQ(container.get_n_members(), 1);
    sElement* a = container.get_member(0);
    EXPECT_EQ(a->get_n_members(), 0);
    EXPECT_EQ(a->find(sKey("j"), 0), nullptr);
    EXPECT_STREQ(value_of(a, "k"), "xyz");
}

TEST(TaggedElementReceiverTest, TagsThatAreNeitherElementNorAttributeLeaveTheStackAsItWas)
{
    sElement container;
    sElementFactory factory;
    TaggedElementReceiver receiver(&factory, nullptr, &container, 1, nullptr);
    // Neither the text of "alias" nor its stop tag may touch "a". If the levels got out of step,
    // "k" would miss its element, or "b" would not land beside "a".
    EXPECT_EQ(read_text(receiver, "<a><alias name=\"x\">t</alias><atr name=\"k\">v</atr></a>\n"
                                  "<b></b>\n"),
              0);
    ASSERT_EQ(container.get_n_members(), 2);
    EXPECT_STREQ(value_of(container.get_member(0), "k"), "v");
    EXPECT_EQ(container.get_member(0)->get_n_members(), 0);
}

// What the tree vetoes is deleted, with everything its tags held, and the read says so.
TEST(TaggedElementReceiverTest, AVetoedElementOrAttributeIsDeletedAndReported)
{
    Picky container;
    sElement repository;
    PickyFactory factory;
    // A repository is handed in so that the receiver makes none of its own, which could enter the
    // element count while the receiver lives.
    Watching receiver(&factory, &repository, &container, 1, nullptr);
    // Taken after the container and the repository were made, so the difference later comes from
    // the read alone.
    const long before = sElement::get_count();
    Counted::post_reads = 0;
    const int result =
        read_text(receiver, "<a>\n"
                            "  <banned><atr name=\"x\">1</atr><inner></inner></banned>\n"
                            "  <atr name=\"locked\">v</atr>\n"
                            "  <atr name=\"ok\">1</atr>\n"
                            "</a>\n");
    EXPECT_EQ(result, TaggedDataReceiver::read_rejected);
    // The two are "banned" and "locked". What stands inside "banned" goes with it and is not
    // counted separately.
    EXPECT_EQ(receiver.get_n_rejected(), 2);
    ASSERT_EQ(container.get_n_members(), 1);
    sElement* a = container.get_member(0);
    EXPECT_EQ(a->get_n_members(), 0);
    EXPECT_EQ(a->find(sKey("locked"), 0), nullptr);
    EXPECT_STREQ(value_of(a, "ok"), "1");
    // Only "a" is left of what was made: "banned" and its inner element are gone.
    EXPECT_EQ(sElement::get_count(), before + 1);
    const std::vector<std::string> told = {"a"};
    EXPECT_EQ(receiver.started, told);
    EXPECT_EQ(receiver.stopped, told);
    // One call, for "a": the elements deleted during the read do not get sync_in.
    EXPECT_EQ(Counted::post_reads, 1);
}

TEST(TaggedElementReceiverTest, TextEndingInsideAnElementOrAttributeIsReportedIncomplete)
{
    const struct
    {
        const char* name;
        const char* text;
        int children;
    } cases[] = {
        {"inside an attribute", "<a><atr name=\"k\">abc\n", 1},
        {"inside elements", "<a><b>\n", 1},
        {"inside a tag", "<a></a>\n<b name=\"", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sElement container;
        sElementFactory factory;
        TaggedElementReceiver receiver(&factory, nullptr, &container, 1, nullptr);
        // The reader finds no more lines while a tag, an attribute or an element is still open,
        // and that is a different answer from a finished read.
        EXPECT_EQ(read_text(receiver, c.text), TaggedDataReceiver::read_incomplete);
        EXPECT_EQ(container.get_n_members(), c.children);
        // Text of an attribute whose stop tag did not come before the end is not set as a value,
        // unlike that of an attribute dropped by an outer stop tag, which keeps what was read.
        EXPECT_EQ(container.get_member(0)->find(sKey("k"), 0), nullptr);
    }
}

// The repository a receiver makes for itself dies with it; nothing read may point into it.
TEST(TaggedElementReceiverTest, NothingKeepsPointingIntoTheRepositoryTheReceiverMade)
{
    sElement container;
    {
        // The inner block ends the receiver, and with it the repository it made, before the
        // lookups below could follow a pointer left behind.
        sElementFactory factory;
        TaggedElementReceiver receiver(&factory, nullptr, &container, 1, nullptr);
        EXPECT_EQ(read_text(receiver, "<a><b></b></a>\n"), 0);
    }
    EXPECT_EQ(container.get_post_fallback(), nullptr);
    // A key that is not there makes the lookup go on to the fallbacks, so a stale one would be
    // followed here.
    EXPECT_TRUE(container.get_value(sKey("anything")).is_nill());
    EXPECT_TRUE(container.get_member(0)->get_value(sKey("anything")).is_nill());
}

// Any tree written and read back is the tree it was, whatever its values hold.
TEST(TaggedElementReceiverTest, AWrittenTreeReadsBackEqual)
{
    std::string long_text;
    // Each piece holds markup characters, a quote, a percent sign, CR LF, an empty line and
    // trailing blanks, so the long value repeats the hard cases at ever different offsets.
    for (int i = 0; long_text.size() < 100000; ++i)
        long_text += "line " + std::to_string(i) + " <&>\"%\r\n\n  ";
    // These are values that plain text in a file would lose or change: a leading "%" could pass
    // for a comment, lines of blanks vanish, a lone line feed would come back as CR LF, and "&lt;"
    // would be translated. The writer has to put them in a form that survives all of this.
    const std::vector<std::string> values = {
        "plain",
        "%starts like a comment",
        "  % after blanks",
        "\t%",
        "a\nb",
        "a\r\nb\r\n",
        "\n\nblank lines\n\n\n",
        "\n",
        "\r",
        "   ",
        " ",
        "\t \f\v",
        "  leading and trailing  ",
        "quote \" apostrophe ' backslash \\",
        "<tag attr=\"1\"/>",
        "& &amp; &lt; &#10; &#x41; &#;",
        "R&D; plan",
        "</atr>",
        "\xc3\xa4\xc3\xb6\xc3\xbc \xe2\x82\xac",
        "",
        long_text,
    };
    sElement root(sType("root"));
    // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
    // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    for (std::size_t i = 0; i < values.size(); ++i)
        (void)root.set_value(sKey(("v" + std::to_string(i)).c_str()), sValue(values[i].c_str()));
#pragma GCC diagnostic pop
    sElement* child = new sElement(sType("child"));
    ASSERT_EQ(root.insert(child), 0);
    (void)child->set_value(sKey("%key with blanks"), sValue("%\n%"));
    // A tag far longer than any fixed buffer of tag items.
    (void)child->set_value(sKey(std::string(3000, 'k').c_str()), sValue("long key"));
    // The element has no type of its own, and its value is a number and not text.
    sElement* untyped = new sElement();
    ASSERT_EQ(child->insert(untyped), 0);
    (void)untyped->set_value(sKey("n"), sValue(12L));
    ASSERT_EQ(root.insert(new sElement(sType("empty"))), 0);

    // A start value other than 0, so that a result that was not set can't pass for success.
    int result = -9;
    std::string written;
    std::unique_ptr<sElement> back = write_and_read(root, &result, &written);
    EXPECT_EQ(result, 0);
    // Every value stands on the line of its attribute.
    EXPECT_EQ(written.find("\n%"), std::string::npos);
    ASSERT_EQ(back->get_n_members(), 1);
    // The untyped element comes back typed "element".
    untyped->set_type(sType("element"));
    EXPECT_TRUE(same_tree(&root, back->get_member(0)));
}

// A large settings-like tree, made here rather than kept as a file.
TEST(TaggedElementReceiverTest, AGeneratedFixtureOfSomeMegabytesReadsBackEqual)
{
    // The seed is fixed and numbers are taken with %, not with a distribution, whose results may
    // differ between standard libraries. The generator's own sequence is laid down by the C++
    // standard.
    std::minstd_rand random(20240613);
    // The last two bytes form one UTF-8 letter but are drawn singly, so the values also hold
    // broken sequences, which must come back unchanged.
    const char alphabet[] = "abcXYZ019 %<>&;\"'\\\t\n\r#=/\xc3\xa4";
    // Lengths run from 0 to max - 1.
    auto random_text = [&](std::size_t max) {
        std::string text(random() % max, ' ');
        for (char& c : text)
            c = alphabet[random() % (sizeof alphabet - 1)];
        return text;
    };
    sElement root(sType("settings"));
    std::vector<sElement*> parents = {&root};
    for (int i = 0; i < 2000; ++i) {
        // The parent is drawn from everything made so far, so the tree is uneven in depth and
        // width. The list just points to the elements; the tree owns them.
        sElement* parent = parents[random() % parents.size()];
        sElement* e = new sElement(sType(("kind" + std::to_string(random() % 7)).c_str()));
        ASSERT_EQ(parent->insert(e), 0);
        parents.push_back(e);
        const int n = random() % 12;
        // The first value may be up to 1999 bytes long, the others up to 119. With 5.5 attributes
        // per element on average, 2000 elements hold about 2.4 million bytes of values.
        for (int j = 0; j < n; ++j)
            (void)e->set_value(sKey(("key" + std::to_string(j)).c_str()),
                               sValue(random_text(j == 0 ? 2000 : 120).c_str()));
    }
    int result = -9;
    std::string written;
    std::unique_ptr<sElement> back = write_and_read(root, &result, &written);
    // Guards the fixture itself: a small tree would read back equal without testing much.
    EXPECT_GT(written.size(), 1000000u);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(back->get_n_members(), 1);
    EXPECT_TRUE(same_tree(&root, back->get_member(0)));
}

// Tagged text nested far beyond any real file (damaged or hostile) must neither crash nor hang:
// the read ends at the depth limit, incomplete, with the chain read so far kept in the tree.
TEST(TaggedElementReceiverTest, TextNestedBeyondTheDepthLimitEndsIncompleteKeepingWhatWasRead)
{
    const int limit = TaggedDataReader::max_depth;
    auto repeated = [](const std::string& part, int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += part;
        return text;
    };
    // The third case opens exactly as many elements as are allowed and then goes one too far with
    // a tag that closes itself; the first two run far past the limit, on one line and over many.
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"on one line", repeated("<a>", 100000) + "\n" + repeated("</a>", 100000) + "\n"},
        {"a tag a line", repeated("<a>\n", 100000) + repeated("</a>\n", 100000)},
        {"a start-and-stop tag past the limit", repeated("<a>", limit) + "<b/>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted before the container exists, so that the check after the block covers it as
        // well.
        const long before = sElement::get_count();
        {
            sElement container;
            sElementFactory factory;
            TaggedElementReceiver receiver(&factory, nullptr, &container, 1, nullptr);
            EXPECT_EQ(read_text(receiver, c.text), TaggedDataReceiver::read_incomplete);
            int depth = 0;
            for (const sElement* e = container.get_member(0); e; e = e->get_member(0)) {
                ++depth;
                // The tree must be a single chain: one child at each level and none at the last,
                // so the tag beyond the limit has left nothing behind.
                ASSERT_EQ(e->get_n_members(), e->get_member(0) ? 1 : 0);
                ASSERT_EQ(type_of(e), "a");
            }
            // The tags up to the limit, and including it, were all made into elements.
            EXPECT_EQ(depth, limit);
        }
        // Deleting the container has to free the whole chain, even at the greatest depth.
        EXPECT_EQ(sElement::get_count(), before);
    }
}

// An element's attribute tags nest inside its own tag: at the limit they are not read, and the
// read says so.
TEST(TaggedElementReceiverTest, AttributesOfAnElementAtTheDepthLimitAreNotReadAndTheReadSaysSo)
{
    // With a limit of L, element L - 1 has its attribute tag at level L, where it is still read.
    // Element L stands at level L itself, and its attribute would need level L + 1.
    std::string text;
    for (int i = 0; i < TaggedDataReader::max_depth; ++i)
        text += "<a><atr name=\"k\">v</atr>\n";
    sElement container;
    sElementFactory factory;
    TaggedElementReceiver receiver(&factory, nullptr, &container, 1, nullptr);
    EXPECT_EQ(read_text(receiver, text), TaggedDataReceiver::read_incomplete);
    const sElement* above = nullptr;
    const sElement* deepest = container.get_member(0);
    // Ends with the last element of the chain and its parent, the two on either side of the limit.
    while (deepest && deepest->get_member(0)) {
        above = deepest;
        deepest = deepest->get_member(0);
    }
    ASSERT_NE(above, nullptr);
    EXPECT_STREQ(value_of(above, "k"), "v");
    EXPECT_EQ(deepest->find(sKey("k"), 0), nullptr);
}

// Filling a tree in mode 0, each new element copies its default's structure, and the default of
// a nested tag may be a copy made moments before: a few hundred bytes would make elements without
// end. One read makes no more than its allowance for the text it read and says it stopped short.
TEST(TaggedElementReceiverTest, StructureCopiesAreBoundedByTheTextRead)
{
    // Hardly any tag is closed, so the nesting keeps growing, and the elements already made can
    // serve as defaults for later tags.
    const std::string nested_defaults =
        "<1><af><leaf><t><k><a><f><t><r><leaf><leaf><leaf><le><a><1><le><leaf><leaf><leaf>"
        "<leaf></k><leaf><leaf><leaf><leaf><le><1><le><le><leaf><leaf><leaf><leaf>";
    const struct
    {
        const char* name;
        // The doubled text shows that the bound holds for one read as a whole and does not start
        // afresh halfway through.
        std::string text;
    } cases[] = {{"nested defaults", nested_defaults}, {"twice over", nested_defaults + "\n" + nested_defaults}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const long before = sElement::get_count();
        {
            sElement container(sType("container"));
            auto* node = new sElement(sType("node"));
            ASSERT_EQ(node->insert(new sElement(sType("leaf"))), 0);
            ASSERT_EQ(container.insert(node), 0);
            sElementFactory factory;
            TaggedElementReceiver receiver(&factory, nullptr, &container, 0, nullptr);
            receiver.set_strictness(1);
            EXPECT_EQ(read_text(receiver, c.text, 1), TaggedDataReceiver::read_incomplete);
            // The container, its "node" and the "leaf" were made after the first count, so they
            // are part of this number.
            const long made = sElement::get_count() - before;
            // The bound is a fixed allowance plus a share for each byte of text, so a longer text
            // may make more elements.
            EXPECT_LE(made, TaggedElementReceiver::element_allowance +
                                TaggedElementReceiver::elements_per_byte * long(c.text.size() + 1));
            // What was read before the bound stays.
            EXPECT_GT(made, 100);
        }
        EXPECT_EQ(sElement::get_count(), before);
    }
}

TEST(TaggedElementReceiverTest, StructureCopiesWithinTheBoundReadWhole)
{
    // Fifty items, each copying a default of twenty parts: a thousand elements from a short text.
    sElement container(sType("container"));
    auto* item = new sElement(sType("item"));
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(item->insert(new sElement(sType("part"))), 0);
    ASSERT_EQ(container.insert(item), 0);
    // Mode 0 reuses a child of the tag's type: each item stands in a group of its own type.
    std::string text = "<list>\n";
    // A group, its item and twenty copied parts make 22 elements from 23 to 25 bytes of text.
    // Fifty groups and the list come to 1101 elements from 1245 bytes.
    for (int i = 0; i < 50; ++i)
        text += "<g" + std::to_string(i) + "><item></item></g" + std::to_string(i) + ">\n";
    text += "</list>\n";
    sElementFactory factory;
    TaggedElementReceiver receiver(&factory, nullptr, &container, 0, nullptr);
    EXPECT_EQ(read_text(receiver, text), TaggedDataReceiver::read_done);
    // The default "item" was there before, and "list" was added by the read.
    ASSERT_EQ(container.get_n_members(), 2);
    sElement* list = container.get_member(1);
    ASSERT_EQ(list->get_n_members(), 50);
    for (int i = 0; i < 50; ++i) {
        sElement* group = list->get_member(i);
        // The index in the message tells which group came out short.
        ASSERT_EQ(group->get_n_members(), 1) << i;
        EXPECT_EQ(group->get_member(0)->get_n_members(), 20) << i;
    }
}
