// The ERP menu file reader: expat over the file, the receiver building folders and sessions.
#include <model/bus/Vocabulary.h>
#include <document/ExpatFileReader.h>
#include <document/TaggedERPReceiver.h>
#include <document/erpFolderObject.h>
#include <document/erpSessionObject.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string text(const sAttributes* a, const char* key)
{
    return a ? a->get_value(sKey(key)).get_string() : "<none>";
}

class TaggedERPReceiverTest : public ::testing::Test
{
protected:
    // The folder name joins the process id and the test's name, so test processes running side by
    // side do not overwrite one another's menu file.
    void SetUp() override
    {
        // Not the temporary folder of the environment: other tests of this program move it.
        folder = std::filesystem::path("/tmp") /
                 ("erp_reader_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        root = std::make_unique<erpObject>();
        root->set_type(types::erp_root);
        // Ghost folders build their codes from the id of the object around them, so this "M" is
        // the prefix the tests expect in "M~1".
        static_cast<void>(root->set_value(keys::id, sValue("M")));
        // The definitions the new children are linked to.
        meta = std::make_unique<sElement>(types::erp_root);
        // The order of these two inserts matters: the tests take member 0 of meta as the folder
        // definition and member 1 as the session definition.
        static_cast<void>(meta->insert(new sElement(types::erp_folder)));
        static_cast<void>(meta->insert(new sElement(types::erp_session)));
        // The root gets a plain pointer here and meta keeps the ownership, so meta has to live at
        // least as long as the root.
        root->set_post_fallback(meta.get());
    }
    void TearDown() override
    {
        root.reset();
        std::filesystem::remove_all(folder);
    }
    // Repeated calls in one test overwrite the same menu.txt, so a file must be read before the
    // next one is written. The unnamed stream closes at the end of its statement, so the content
    // is complete when the path is returned.
    std::string write(const std::string& content)
    {
        const std::string path = (folder / "menu.txt").string();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // Receiver and reader are new on each call, so no state passes from one read to the next. The
    // answer is the reader's own: 1 even when the content does not parse, as the tests with broken
    // files show.
    int read(const std::string& path)
    {
        TaggedERPReceiver receiver;
        receiver.set_root(root.get());
        ExpatFileReader reader(&receiver);
        return reader.read(path.c_str());
    }
    std::filesystem::path folder;
    // Declared before root, because members are destroyed in reverse order and the root points
    // into these definitions.
    std::unique_ptr<sElement> meta;
    std::unique_ptr<erpObject> root;
};

TEST_F(TaggedERPReceiverTest, MenuAndSessionBecomeFolderAndSessionInOrder)
{
    ASSERT_EQ(read(write("<MENU CODE=\"ROOT\" DESCRIPTION=\"Root\">text"
                         "<MENU CODE=\"A1\" DESCRIPTION=\"Sales\">inner</MENU>"
                         "<SESSION CODE=\"S1\" TYPE=\"X\"/></MENU>")),
              1);
    // The outer MENU stands for the root itself, so just the inner MENU and the SESSION become
    // members. The character data "text" and "inner" leaves no object behind.
    ASSERT_EQ(root->get_n_members(), 2);
    auto* folder_object = dynamic_cast<erpFolderObject*>(root->get_member(0));
    auto* session = dynamic_cast<erpSessionObject*>(root->get_member(1));
    ASSERT_NE(folder_object, nullptr);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(text(folder_object, "id"), "A1");
    EXPECT_EQ(text(folder_object, "description"), "Sales");
    // No such attribute is in the file: the reader puts this mark on the objects it builds.
    EXPECT_EQ(text(folder_object, "server_object"), "1");
    EXPECT_EQ(text(session, "id"), "S1");
    EXPECT_EQ(text(session, "TYPE"), "X");
    EXPECT_EQ(folder_object->get_n_members(), 0);
    // The root's own attributes stand for the expanded object and are not read.
    EXPECT_EQ(text(root.get(), "id"), "M");
    EXPECT_EQ(text(root.get(), "description"), "");
    // Definitions are matched by kind: the folder falls back on the folder definition, the session
    // on the session definition.
    EXPECT_EQ(folder_object->get_post_fallback(), meta->get_member(0));
    EXPECT_EQ(session->get_post_fallback(), meta->get_member(1));
}

TEST_F(TaggedERPReceiverTest, FileOverOneBlockGivesTheSameObjects)
{
    std::string content = "<MENU>";
    // One element takes 44 to 47 characters depending on the digits of its number, so 3000 of them
    // make a file of about 140,000 bytes.
    const int n = 3000;
    for (int i = 0; i < n; ++i)
        content += "<SESSION CODE=\"S" + std::to_string(i) + "\" DESCRIPTION=\"A session\"/>";
    content += "</MENU>";
    // Guards the test itself: if the block size grew past half the content, the file would no
    // longer span three blocks and the checks below would prove less.
    ASSERT_GT(content.size(), std::size_t(2 * ExpatFileReader::block_size));
    ASSERT_EQ(read(write(content)), 1);
    ASSERT_EQ(root->get_n_members(), n);
    // The last id, "S2999", together with the member count shows that nothing was lost or doubled
    // where one block ends and the next begins.
    EXPECT_EQ(text(root->get_member(n - 1), "id"), "S" + std::to_string(n - 1));
}

TEST_F(TaggedERPReceiverTest, TruncatedFileKeepsTheObjectsBeforeTheErrorLinked)
{
    // The content stops inside the value of the second session's CODE, so neither that tag nor the
    // two menus are closed. The read still answers 1.
    ASSERT_EQ(read(write("<MENU><MENU CODE=\"A1\"><SESSION CODE=\"S1\"/><SESSION CODE=\"S2")), 1);
    ASSERT_EQ(root->get_n_members(), 1);
    sElement* a1 = root->get_member(0);
    EXPECT_EQ(text(a1, "id"), "A1");
    // A lower bound, so the test leaves open whether the cut-off session leaves an object; S1 has
    // to be there first in either case.
    ASSERT_GE(a1->get_n_members(), 1);
    EXPECT_EQ(text(a1->get_member(0), "id"), "S1");
    // A1 never reached its end tag, yet it must be linked, so linking cannot depend on seeing the
    // end of a folder.
    EXPECT_EQ(a1->get_post_fallback(), meta->get_member(0));
}

TEST_F(TaggedERPReceiverTest, OnlyTheNewChildrenOfTheExpandedObjectAreLinked)
{
    sElement parent(types::erp_folder);
    // The parent falls back on the same definitions as the expanded object, so a linking step that
    // started one level too high would find a definition for the sibling and give itself away.
    parent.set_post_fallback(meta.get());
    sElement* sibling = new sElement(types::erp_session);
    static_cast<void>(parent.insert(sibling));
    // Ownership moves from the fixture to the parent. Without the release, TearDown would delete
    // the object a second time after the parent had taken it down.
    erpObject* expanded = root.release();
    static_cast<void>(parent.insert(expanded));
    root.reset();
    TaggedERPReceiver receiver;
    receiver.set_root(expanded);
    ExpatFileReader reader(&receiver);
    ASSERT_EQ(reader.read(write("<MENU><SESSION CODE=\"S1\"/></MENU>").c_str()), 1);
    ASSERT_EQ(expanded->get_n_members(), 1);
    EXPECT_EQ(expanded->get_member(0)->get_post_fallback(), meta->get_member(1));
    // The sibling was there before the read and is not below the expanded object, so its fallback
    // must still be null.
    EXPECT_EQ(sibling->get_post_fallback(), nullptr);
}

TEST_F(TaggedERPReceiverTest, GhostFoldersGetDistinctCodes)
{
    // A menu with the code "ghost" gets a made-up code: the id of the object around it, "~", and a
    // number that runs through the whole read in file order. The number does not restart per
    // parent, so the three ghosts get 1, 2 and 3.
    ASSERT_EQ(read(write("<MENU><MENU CODE=\"ghost\"><MENU CODE=\"ghost\"/></MENU>"
                         "<MENU CODE=\"ghost\"/></MENU>")),
              1);
    ASSERT_EQ(root->get_n_members(), 2);
    sElement* first = root->get_member(0);
    ASSERT_EQ(first->get_n_members(), 1);
    const std::string a = text(first, "id");
    const std::string nested = text(first->get_member(0), "id");
    const std::string b = text(root->get_member(1), "id");
    EXPECT_EQ(a, "M~1");
    // The nested ghost takes its parent's finished code as prefix: "M~1" plus "~2". The next ghost
    // below the root then continues with 3, although it is the second child there.
    EXPECT_EQ(nested, "M~1~2");
    EXPECT_EQ(b, "M~3");
    EXPECT_EQ(text(first, "is_ghost_menu"), "1");
    EXPECT_EQ(text(root->get_member(1), "is_ghost_menu"), "1");
}

TEST_F(TaggedERPReceiverTest, GhostCodesOfDifferentParentsDoNotCollide)
{
    // "M1" with ghost 2 and "M" with ghost 12 made the same code when joined bare.
    static_cast<void>(root->set_value(keys::id, sValue("M1")));
    std::string content = "<MENU><MENU CODE=\"ghost\"/><MENU CODE=\"ghost\"/></MENU>";
    ASSERT_EQ(read(write(content)), 1);
    // The second ghost below "M1" gets "M1~2". Its text is copied because the object goes away in
    // the next step.
    const std::string m1_2 = text(root->get_member(1), "id");
    // Empties the root so that index 11 below means the twelfth ghost of the second read, without
    // the two of the first read in front.
    root->destroy_all();
    static_cast<void>(root->set_value(keys::id, sValue("M")));
    content = "<MENU>";
    // Twelve ghosts are needed to reach "M~12". Without the separator this would be "M12", the
    // same as "M1" joined with 2.
    for (int i = 0; i < 12; ++i)
        content += "<MENU CODE=\"ghost\"/>";
    ASSERT_EQ(read(write(content + "</MENU>")), 1);
    EXPECT_NE(text(root->get_member(11), "id"), m1_2);
}

TEST_F(TaggedERPReceiverTest, FilesWithoutMenusBuildNothing)
{
    // In turn: no content, a root element of an unknown name, a menu that stands for the root and
    // holds nothing, and text that is no XML. The first and last are parse errors, which still
    // answer 1.
    const char* cases[] = {"", "<OTHER A=\"1\"/>", "<MENU/>", "not xml at all"};
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        EXPECT_EQ(read(write(c)), 1);
        EXPECT_EQ(root->get_n_members(), 0);
    }
}

TEST_F(TaggedERPReceiverTest, MissingFileAnswersZeroAndTellsNothing)
{
    struct Receiver : TaggedDataReceiver
    {
        // The comma operator counts the call and then returns 0. Start and stop share one counter,
        // so a complete read adds two.
        int signal_parse_start() override { return ++calls, 0; }
        int signal_parse_stop() override { return ++calls, 0; }
        int calls = 0;
    } receiver;
    ExpatFileReader reader(&receiver);
    EXPECT_EQ(reader.read((folder / "none.txt").string().c_str()), 0);
    // A file that cannot be opened must not start a parse on the receiver, whereas the empty file
    // below opens and brings both start and stop, hence 2.
    EXPECT_EQ(receiver.calls, 0);
    EXPECT_EQ(reader.read(write("").c_str()), 1);
    EXPECT_EQ(receiver.calls, 2);
}

} // namespace

namespace {

// How many folders hang one below the other from the object's first child on.
int chain_length(const sElement* object)
{
    // Walks down through first children in a loop, not by recursion, so a very long chain does not
    // use up the stack. An object without children gives 0.
    int n = 0;
    for (const sElement* e = object->get_member(0); e; e = e->get_member(0))
        ++n;
    return n;
}

} // namespace

TEST_F(TaggedERPReceiverTest, MenusNestedTooDeepEndTheReadKeepingWhatCameBefore)
{
    // Below the file's root element (the first level) nests a chain of folders.
    const int most = TaggedDataReader::max_depth - 1;
    // The root element takes one level, so max_depth - 1 folders just fit. One more is the
    // smallest chain that is too deep, and 60000 lies far beyond; both keep the same number of
    // folders as the chain that fits.
    const struct
    {
        int levels;
        bool too_deep;
        int kept;
    } cases[] = {{most, false, most}, {most + 1, true, most}, {60000, true, most}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels);
        root = std::make_unique<erpObject>();
        std::string file = "<MENU CODE=\"M\">";
        for (int i = 0; i < c.levels; ++i)
            file += "<MENU CODE=\"F" + std::to_string(i) + "\">";
        for (int i = 0; i < c.levels; ++i)
            file += "</MENU>";
        // This session follows the chain as a second child of the root, so its presence or absence
        // tells whether the read went on after the chain.
        file += "<SESSION CODE=\"after\"/></MENU>";
        const std::string path = write(file);
        TaggedERPReceiver receiver;
        receiver.set_root(root.get());
        ExpatFileReader reader(&receiver);
        // Too deep a file is not a failed read: the answer stays 1, and is_too_deep is what tells
        // the two apart.
        EXPECT_EQ(reader.read(path.c_str()), 1);
        EXPECT_EQ(reader.is_too_deep(), c.too_deep);
        EXPECT_EQ(chain_length(root.get()), c.kept);
        EXPECT_EQ(text(root->get_member(0), "id"), "F0");
        // The read ends at the first element too deep: nothing after it is read.
        EXPECT_EQ(root->get_n_members(), c.too_deep ? 1 : 2);
        // A second read with the same reader starts afresh (the deep chain dies here).
        root = std::make_unique<erpObject>();
        // The line above deleted the object the receiver was pointing at, so the new root must be
        // set before the next read.
        receiver.set_root(root.get());
        EXPECT_EQ(reader.read(write("<MENU><SESSION CODE=\"S\"/></MENU>").c_str()), 1);
        // The flag must be cleared by the new read, or one file nested too deep would mark the
        // later ones as well.
        EXPECT_FALSE(reader.is_too_deep());
        EXPECT_EQ(root->get_n_members(), 1);
    }
}

namespace {

// Passes on only the tokens, so that the reader cannot hand the receiver whole elements.
class TokensOnly : public TaggedDataReceiver
{
public:
    explicit TokensOnly(TaggedERPReceiver& inner) : inner(inner) {}
    int signal_parse_start() override { return inner.signal_parse_start(); }
    int signal_parse_stop() override { return inner.signal_parse_stop(); }
    int signal_pushing(const LifeLine<TagToken>& tag) override { return inner.signal_pushing(tag); }
    int signal_popping(const LifeLine<TagToken>& tag) override { return inner.signal_popping(tag); }
    int signal_data(const LifeLine<DataToken>& data) override { return inner.signal_data(data); }

private:
    // A reference without ownership: the wrapped receiver must outlive this object, so the tests
    // declare it first.
    TaggedERPReceiver& inner;
};

// The objects below `element`: kind, attributes in order, definition linked, children.
std::string dump(const sElement* element, const sElement* meta)
{
    // The element passed in is not written, just what hangs below it. A session with CODE "s"
    // under the root comes out as "S(server_object=1 id=s linked-session)", and children follow
    // the link inside the brackets.
    std::string out;
    for (int i = 0; i < element->get_n_members(); ++i) {
        const sElement* child = element->get_member(i);
        out += dynamic_cast<const erpFolderObject*>(child)    ? "F("
               : dynamic_cast<const erpSessionObject*>(child) ? "S("
                                                              : "?(";
        for (int a = 0; a < child->get_n_attrs(); ++a) {
            const sAttribute* attr = child->get_attr(a);
            out += static_cast<const char*>(attr->get_key());
            out += '=';
            out += attr->get_value().get_string();
            out += ' ';
        }
        // Compares addresses, not contents, so a definition that merely looks the same counts as
        // "unlinked", and so does null.
        const sElement* definition = child->get_post_fallback();
        out += definition == meta->get_member(0)   ? "linked-folder"
               : definition == meta->get_member(1) ? "linked-session"
                                                   : "unlinked";
        out += dump(child, meta) + ")";
    }
    return out;
}

} // namespace

TEST_F(TaggedERPReceiverTest, WholeElementsBuildWhatTheTokensBuild)
{
    // These inputs are the ones where two ways of building could drift apart: numbering of ghosts,
    // attributes of unknown elements, where the root ends, parse errors, and names that meet in
    // one key.
    const struct
    {
        const char* label;
        const char* content;
    } cases[] = {
        {"nested menus and sessions",
         "<MENU CODE=\"R\"><MENU CODE=\"A\" DESCRIPTION=\"Sales\" EXTRA=\"e\">"
         "<SESSION CODE=\"s1\" TYPE=\"1\" PACKAGE=\"td\"/></MENU>"
         "<SESSION CODE=\"s2\" TYPE=\"2\" PACKAGE=\"tf\" DESCRIPTION=\"d\"/></MENU>"},
        {"ghosts below different parents",
         "<MENU><MENU CODE=\"A\"><MENU CODE=\"ghost\"/><MENU CODE=\"ghost\"/></MENU>"
         "<MENU CODE=\"B\"><MENU CODE=\"ghost\" DESCRIPTION=\"ghost\"/></MENU></MENU>"},
        {"attributes of unknown elements go to the object around them",
         "<MENU><MENU CODE=\"A\"><NOTE TEXT=\"x\" CODE=\"B\"/><atr name=\"N\" V=\"v\"/>"
         "</MENU></MENU>"},
        {"the same attribute name twice on different objects",
         "<MENU><SESSION CODE=\"a\" X=\"1\"/><SESSION X=\"2\" CODE=\"b\"/></MENU>"},
        {"nothing after the root's end",
         "<LIST><MENU CODE=\"R\"><SESSION CODE=\"in\"/></MENU><SESSION CODE=\"out\"/>"
         "</LIST>"},
        {"a session as the root", "<SESSION CODE=\"R\"><SESSION CODE=\"in\"/></SESSION>"},
        {"a parse error keeps what came before",
         "<MENU><MENU CODE=\"A\"><SESSION CODE=\"s\" TYPE=\"1\"/><SESSION CODE="},
        {"names that come to one key",
         "<MENU><SESSION CODE=\"a\" id=\"b\"/><SESSION description=\"d\" DESCRIPTION=\"D\"/>"
         "<SESSION server_object=\"7\" CODE=\"c\"/><MENU is_ghost_menu=\"0\" CODE=\"ghost\"/>"
         "</MENU>"},
        {"many attributes on one element",
         "<MENU><SESSION A=\"1\" B=\"22\" C=\"333\" D=\"4\" E=\"5\" F=\"6\" G=\"7\" H=\"8\""
         " I=\"9\" CODE=\"s\" DESCRIPTION=\"long enough\"/></MENU>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = write(c.content);
        std::string built[2];
        // Round 0 lets the reader use the receiver directly, round 1 puts the token filter between
        // them. Both start from a root with the same type, id and fallback, so a difference in the
        // dumps can come only from the path taken.
        for (int tokens = 0; tokens < 2; ++tokens) {
            root = std::make_unique<erpObject>();
            root->set_type(types::erp_root);
            static_cast<void>(root->set_value(keys::id, sValue("M")));
            root->set_post_fallback(meta.get());
            TaggedERPReceiver receiver;
            receiver.set_root(root.get());
            TokensOnly only_tokens(receiver);
            // The cast gives both branches of the conditional one pointer type; the two classes
            // share just the base class.
            ExpatFileReader reader(tokens ? static_cast<TaggedDataReceiver*>(&only_tokens)
                                          : &receiver);
            ASSERT_EQ(reader.read(path.c_str()), 1);
            built[tokens] = dump(root.get(), meta.get());
        }
        // Two empty dumps would be equal as well, so this makes sure that something was built
        // before the comparison counts.
        EXPECT_FALSE(built[1].empty());
        EXPECT_EQ(built[0], built[1]);
    }
}

// Two attributes of one element whose names come to one key of the object ("CODE" is "id",
// "DESCRIPTION" is "description", and "server_object" and "is_ghost_menu" are the reader's own
// marks) leave the object one attribute of that key, holding what came last in the file.
TEST_F(TaggedERPReceiverTest, NamesComingToOneKeyLeaveOneAttributeOfTheLastValue)
{
    // The first four sessions give each pair of names in both orders, so a rule that preferred one
    // name over the other would fail on one of them. The last two elements overwrite the reader's
    // own marks.
    ASSERT_EQ(read(write("<MENU CODE=\"R\">"
                         "<SESSION CODE=\"first\" id=\"second\" TYPE=\"1\"/>"
                         "<SESSION id=\"first\" CODE=\"second\"/>"
                         "<SESSION description=\"first\" DESCRIPTION=\"second\"/>"
                         "<SESSION DESCRIPTION=\"first\" description=\"second\"/>"
                         "<SESSION CODE=\"s\" server_object=\"second\"/>"
                         "<MENU CODE=\"m\" is_ghost_menu=\"second\"/>"
                         "</MENU>")),
              1);
    // Pairs a key with the index of the object, in file order, whose value for it must be
    // "second".
    const struct
    {
        const char* key;
        int object;
    } cases[] = {{"id", 0}, {"id", 1}, {"description", 2}, {"description", 3},
                 {"server_object", 4}, {"is_ghost_menu", 5}};
    ASSERT_EQ(root->get_n_members(), 6);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " of object " + std::to_string(c.object));
        const sElement* object = root->get_member(c.object);
        int held = 0;
        // Counts the stored attributes directly, because a lookup by key would hide a duplicate
        // behind the first match.
        for (int a = 0; a < object->get_n_attrs(); ++a)
            held += object->get_attr(a)->get_key() == sKey(c.key);
        EXPECT_EQ(held, 1);
        EXPECT_EQ(text(object, c.key), "second");
    }
    // The reader's own mark stays on the objects whose file gives no such attribute.
    EXPECT_EQ(text(root->get_member(0), "server_object"), "1");
    EXPECT_EQ(text(root->get_member(0), "TYPE"), "1");
}

// An element with more attributes than a menu element usually has keeps every one of them, in
// the file's order after the reader's mark, with texts of every length.
TEST_F(TaggedERPReceiverTest, EveryAttributeOfAnElementIsStoredInTheFilesOrder)
{
    std::string long_text(300, 'x');
    std::string content = "<MENU CODE=\"R\"><SESSION";
    // The values run from empty to 300 characters, with 255, 256 and 257 side by side, so a limit
    // on the text length near 256 would cut or spoil one of them.
    const std::vector<std::pair<std::string, std::string>> given = {
        {"CODE", "tdsls4100m000"}, {"A", ""}, {"B", "1"}, {"C", "two"}, {"D", long_text},
        {"E", std::string(255, 'e')}, {"F", std::string(256, 'f')}, {"G", std::string(257, 'g')},
        {"DESCRIPTION", "Maintain sales orders"}, {"H", "h"}, {"I", "eye"}};
    for (const auto& [name, value] : given)
        content += " " + name + "=\"" + value + "\"";
    content += "/></MENU>";
    ASSERT_EQ(read(write(content)), 1);
    ASSERT_EQ(root->get_n_members(), 1);
    const sElement* session = root->get_member(0);
    // Eleven attributes are given and the reader's mark comes on top, so twelve are expected.
    ASSERT_EQ(session->get_n_attrs(), static_cast<int>(given.size()) + 1);
    EXPECT_EQ(static_cast<const char*>(session->get_attr(0)->get_key()),
              std::string("server_object"));
    for (std::size_t i = 0; i < given.size(); ++i) {
        // Shifted by one because the mark sits at index 0: given[0], the CODE, is attribute 1 and
        // is stored under the key "id".
        const sAttribute* attr = session->get_attr(static_cast<int>(i) + 1);
        const std::string key = given[i].first == "CODE"          ? "id"
                                : given[i].first == "DESCRIPTION" ? "description"
                                                                  : given[i].first;
        EXPECT_EQ(static_cast<const char*>(attr->get_key()), key);
        EXPECT_EQ(attr->get_value().get_string(), given[i].second);
    }
}

TEST_F(TaggedERPReceiverTest, ObjectsReadOutliveTheirTreeWhenTakenOutAndDieWithItOtherwise)
{
    ASSERT_EQ(read(write("<MENU CODE=\"M\">"
                         "<MENU CODE=\"A\" DESCRIPTION=\"Sales\" TYPE=\"2\">"
                         "<SESSION CODE=\"tdsls4100m000\" DESCRIPTION=\"Orders\" PACKAGE=\"td\"/>"
                         "<SESSION CODE=\"tdsls4101m000\"/></MENU>"
                         "<MENU CODE=\"ghost\" DESCRIPTION=\"Other\"/></MENU>")),
              1);
    ASSERT_EQ(root->get_n_members(), 2);
    sElement* folder = root->get_member(0);
    ASSERT_EQ(folder->get_n_members(), 2);
    // Every attribute of the file, and the ghost's mark beside its code, whatever room was made.
    EXPECT_EQ(folder->get_n_attrs(), 4);
    EXPECT_EQ(text(folder, "TYPE"), "2");
    EXPECT_EQ(text(root->get_member(1), "id"), "M~1");
    EXPECT_EQ(text(root->get_member(1), "is_ghost_menu"), "1");
    EXPECT_EQ(text(root->get_member(1), "description"), "Other");

    // Counts the living elements, the definitions in meta included; these stay alive throughout,
    // so the differences below come from the tree alone.
    const long before = sElement::get_count();
    sElement* session = folder->get_member(0);
    ASSERT_EQ(folder->remove(session), 0);
    // After the remove the tree no longer deletes the session, so the test has to own it.
    std::unique_ptr<sElement> kept(session);
    root.reset();
    // The tree went with its root; the session taken out of it lives on whole.
    EXPECT_EQ(sElement::get_count(), before - 4);
    EXPECT_EQ(kept->get_parent(), nullptr);
    EXPECT_EQ(text(kept.get(), "id"), "tdsls4100m000");
    EXPECT_EQ(text(kept.get(), "description"), "Orders");
    EXPECT_EQ(text(kept.get(), "PACKAGE"), "td");
    EXPECT_EQ(text(kept.get(), "server_object"), "1");
    kept.reset();
    EXPECT_EQ(sElement::get_count(), before - 5);
}

namespace {

// Reads the file into a fresh root linked to `definitions`, the reader handing the receiver
// whole elements or (`tokens`) only tokens.
std::unique_ptr<erpObject> read_linked(const std::string& path, sElement* definitions,
                                       bool tokens)
{
    // The returned root points to the definitions without owning them, so the caller must keep
    // them alive. Receiver and reader end here, and the objects read do not need them.
    auto root = std::make_unique<erpObject>();
    root->set_type(types::erp_root);
    root->set_post_fallback(definitions);
    TaggedERPReceiver receiver;
    receiver.set_root(root.get());
    TokensOnly only_tokens(receiver);
    ExpatFileReader reader(tokens ? static_cast<TaggedDataReceiver*>(&only_tokens) : &receiver);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so does not
    // compile in a function that returns one.
    EXPECT_EQ(reader.read(path.c_str()), 1);
    return root;
}

} // namespace

TEST_F(TaggedERPReceiverTest, NestedObjectsFallBackOnTheDefinitionsBelowTheirParents)
{
    // The folder's definition holds that of the sessions in folders; a folder in a folder finds
    // none of its own there and shares its parent's.
    sElement* folder_definition = meta->get_member(0);
    auto* session_in_folder = new sElement(types::erp_session);
    // From here on folder_definition owns the new definition, and it is deleted together with
    // meta.
    static_cast<void>(folder_definition->insert(session_in_folder));
    const std::string path =
        write("<MENU><MENU CODE=\"A\"><SESSION CODE=\"s1\"/><MENU CODE=\"B\">"
              "<SESSION CODE=\"s2\"/></MENU></MENU><SESSION CODE=\"s0\"/></MENU>");
    for (const bool tokens : {false, true}) {
        SCOPED_TRACE(tokens ? "tokens" : "whole elements");
        const std::unique_ptr<erpObject> top = read_linked(path, meta.get(), tokens);
        ASSERT_EQ(top->get_n_members(), 2);
        const sElement* a = top->get_member(0);
        ASSERT_EQ(a->get_n_members(), 2);
        const sElement* b = a->get_member(1);
        ASSERT_EQ(b->get_n_members(), 1);
        EXPECT_EQ(a->get_post_fallback(), folder_definition);
        EXPECT_EQ(a->get_member(0)->get_post_fallback(), session_in_folder);
        // B lies inside A, but A's definition holds no folder definition, so B gets the same one
        // as A. That is also why s2 below it finds session_in_folder.
        EXPECT_EQ(b->get_post_fallback(), folder_definition);
        EXPECT_EQ(b->get_member(0)->get_post_fallback(), session_in_folder);
        // s0 hangs directly below the root and so takes the session definition of the top level,
        // not the one for sessions in folders.
        EXPECT_EQ(top->get_member(1)->get_post_fallback(), meta->get_member(1));
    }
}

TEST_F(TaggedERPReceiverTest, AttributesReadAreStoredAsTheFileGivesThemWhateverTheDefinitionsHold)
{
    // The folders' definition gives "TEXT" a view of its own; a folder's "TEXT", given by an
    // element inside it after the folder's own attributes, is still the file's plain attribute.
    sElement* folder_definition = meta->get_member(0);
    static_cast<void>(folder_definition->set_value(sKey("TEXT"), sValue("default")));
    // A view other than 0 on the definition's attribute makes it visible below if the folder's
    // attribute were created as a copy of it.
    folder_definition->find(sKey("TEXT"), 0)->set_view(4);
    const std::string path =
        write("<MENU><MENU CODE=\"A\"><NOTE TEXT=\"x\"/><SESSION CODE=\"s\"/></MENU></MENU>");
    for (const bool tokens : {false, true}) {
        SCOPED_TRACE(tokens ? "tokens" : "whole elements");
        const std::unique_ptr<erpObject> top = read_linked(path, meta.get(), tokens);
        ASSERT_EQ(top->get_n_members(), 1);
        const sElement* folder = top->get_member(0);
        EXPECT_EQ(folder->get_post_fallback(), folder_definition);
        const sAttribute* own = folder->find(sKey("TEXT"), 0);
        ASSERT_NE(own, nullptr);
        EXPECT_STREQ(own->get_value().get_string(), "x");
        // Value and view are both checked: "x" shows that the file's text was stored, and 0 that
        // the definition's view 4 did not come along.
        EXPECT_EQ(own->get_view(), 0);
    }
}

TEST_F(TaggedERPReceiverTest, FoldersNestedDeepFallBackOnTheDefinitionsOfTheirLevels)
{
    // Twenty folders one in the other, each level's definition below the one above, the file
    // whole or cut off inside the deepest (a parse error, after which the folders still open are
    // linked as well).
    const int levels = 20;
    std::vector<sElement*> definitions{meta->get_member(0)};
    // Builds a chain in which definitions[i] is the parent of definitions[i + 1], so the folder at
    // depth i has exactly one right definition.
    while (static_cast<int>(definitions.size()) < levels) {
        auto* below = new sElement(types::erp_folder);
        static_cast<void>(definitions.back()->insert(below));
        definitions.push_back(below);
    }
    std::string opening = "<MENU>";
    for (int i = 0; i < levels; ++i)
        opening += "<MENU CODE=\"F" + std::to_string(i) + "\">";
    std::string closing;
    // One round more than there are folders: 21 end tags, the last for the outer MENU.
    for (int i = 0; i <= levels; ++i)
        closing += "</MENU>";
    const struct
    {
        const char* label;
        std::string content;
    } cases[] = {{"whole file", opening + closing}, {"cut off", opening + "<SESSION CODE="}};
    for (const auto& c : cases) {
        const std::string path = write(c.content);
        for (const bool tokens : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (tokens ? ", tokens" : ", whole elements"));
            const std::unique_ptr<erpObject> top = read_linked(path, meta.get(), tokens);
            const sElement* folder = top.get();
            for (int i = 0; i < levels; ++i) {
                // Fatal, because the next line steps into member 0 and the loop would go on with a
                // null pointer if the chain were too short.
                ASSERT_EQ(folder->get_n_members(), 1) << i;
                folder = folder->get_member(0);
                EXPECT_EQ(text(folder, "id"), "F" + std::to_string(i));
                EXPECT_EQ(folder->get_post_fallback(), definitions[i]) << i;
            }
            // Holds for the cut-off file too: the session broken off before its value leaves no
            // object in the deepest folder.
            EXPECT_EQ(folder->get_n_members(), 0);
        }
    }
}
