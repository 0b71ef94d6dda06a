// ERP menu objects of a document: expansion from the menu files, properties, the factory's rows.
#include <support/ObjectCoreTestKit.h>
#include <support/StatusPaneRecorder.h>

#include <backend/TevoLink.h>
#include <model/bus/Vocabulary.h>
#include <model/core/ObjectContainer.h>
#include <document/erpFolderObject.h>
#include <document/erpSessionObject.h>
#include <document/lxCoreObjectFactory.h>
#include <document/userObject.h>

#include <kesto/TaggedDataReader.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using namespace core_test;

// The tests write the menu files straight into the record's cache folder, under the names expand()
// looks for, so no back end has to supply them.
class erpObjectTest : public CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        record = open_record(0);
        ASSERT_NE(record, nullptr);
        user = new userObject();
        ASSERT_EQ(record->get_container()->insert(user), 0);
        folder = record->get_cache_directory(keys::erp_nodes_directory);
        ASSERT_FALSE(folder.empty());
    }
    void write_menu(const std::string& id, const std::string& content)
    {
        // The stream is a temporary and closes at the end of the statement, so the content is
        // written out before expand() reads it. The id goes into the file name as it is, so only
        // ids that need no escaping belong here.
        std::ofstream(folder + "/" + id + ".txt", std::ios::binary) << content;
    }
    erpFolderObject* add_folder(sElement* parent, const char* id)
    {
        auto* object = new erpFolderObject();
        static_cast<void>(object->set_value(keys::id, sValue(id)));
        EXPECT_EQ(parent->insert(object), 0);
        return object;
    }
    OC_Document* record = nullptr;
    userObject* user = nullptr; // owned by the record's container
    std::string folder;
};

TEST_F(erpObjectTest, FolderExpandsOnceFromItsMenuFile)
{
    erpFolderObject* f = add_folder(user, "A1");
    write_menu("A1", "<MENU><SESSION CODE=\"S1\"/><MENU CODE=\"B2\"/></MENU>");
    EXPECT_EQ(f->expand(), 2);
    EXPECT_TRUE(f->is_loaded());
    EXPECT_EQ(text(f->get_member(0), keys::activity_code), "S1");
    // This file would give one child. The folder is already loaded, so the second expand() keeps
    // the first two and does not read it.
    write_menu("A1", "<MENU><SESSION CODE=\"S9\"/></MENU>");
    EXPECT_EQ(f->expand(), 2);
}

TEST_F(erpObjectTest, AMenuFileThatIsNotWholeGivesNoEntriesAndIsAskedForAgain)
{
    const struct
    {
        const char* name;
        const char* content;
    } cases[] = {
        {"ESC after the first entry",
         "<MENU><SESSION CODE=\"S1\"/><SESSION CODE=\"S&#27;2\"/><MENU CODE=\"B3\"/></MENU>"},
        {"cut short", "<MENU><SESSION CODE=\"S1\"/><SESSION CODE=\"S2\"/><MEN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        erpFolderObject* f = add_folder(user, "A1");
        write_menu("A1", c.content);
        // S1 was complete before the fault in both contents, yet nothing of it is kept. The folder
        // stays unloaded and the file is removed, so the next expand() starts afresh instead of
        // meeting the same content.
        EXPECT_EQ(f->expand(), 0);
        EXPECT_FALSE(f->is_loaded());
        EXPECT_FALSE(std::filesystem::exists(folder + "/A1.txt"));
        // What the back end sends next time is read in full.
        write_menu("A1", "<MENU><SESSION CODE=\"S1\"/><SESSION CODE=\"S2\"/>"
                         "<MENU CODE=\"B3\"/></MENU>");
        EXPECT_EQ(f->expand(), 3);
        EXPECT_TRUE(f->is_loaded());
        // The next case uses the id A1 again, so this folder has to go first.
        EXPECT_EQ(user->destroy(f), 0);
    }
}

TEST_F(erpObjectTest, GhostFolderReadsNoFile)
{
    erpFolderObject* m = add_folder(user, "M");
    write_menu("M", "<MENU><MENU CODE=\"ghost\"><SESSION CODE=\"S1\"/></MENU></MENU>");
    ASSERT_EQ(m->expand(), 1);
    auto* ghost = dynamic_cast<erpObject*>(m->get_member(0));
    ASSERT_NE(ghost, nullptr);
    // The id is read from the object and not assumed, so the file below carries the name the ghost
    // would look for.
    const std::string code = text(ghost, keys::id);
    // A file under the ghost's code would give other children: it must not be read.
    write_menu(code, "<MENU><SESSION CODE=\"X\"/><SESSION CODE=\"Y\"/></MENU>");
    // One child, S1, from the nested entry; the other file would have given two.
    EXPECT_EQ(ghost->expand(), 1);
    EXPECT_EQ(text(ghost->get_member(0), keys::id), "S1");
}

TEST_F(erpObjectTest, AGhostMarkReadFromAFileAsTextReadsNoFileEither)
{
    // A work tree read back from a file holds the mark as a text.
    const struct
    {
        const char* mark;
        // The text 1 marks a ghost, which stays empty because it reads no file. The text 0 and the
        // empty text leave an ordinary folder, which reads its file and gets the one session.
        int children;
    } cases[] = {{"1", 0}, {"0", 1}, {"", 1}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mark);
        const std::string id = "G" + std::to_string(n++);
        erpFolderObject* f = add_folder(user, id.c_str());
        static_cast<void>(f->set_value(sKey("is_ghost_menu"), sValue(c.mark)));
        write_menu(id, "<MENU><SESSION CODE=\"S1\"/></MENU>");
        EXPECT_EQ(f->expand(), c.children);
    }
}

TEST_F(erpObjectTest, ExpansionsOneBelowTheOtherStayWithinTheReadersDepth)
{
    // Every folder's file nests a chain of folders as deep as a file may; expanding the deepest
    // folder again and again must not make the tree deeper than the limit.
    const int limit = TaggedDataReader::max_depth;
    erpFolderObject* top = add_folder(user, "F");
    erpObject* deepest = top;
    for (int round = 0; round < 3; ++round) {
        const std::string id = text(deepest, keys::id);
        std::string file = "<MENU>";
        for (int i = 0; i < limit; ++i)
            file += "<MENU CODE=\"" + id + "_" + std::to_string(i) + "\">";
        file += "</MENU>";
        write_menu(id, file);
        static_cast<void>(deepest->expand());
        // Goes down the first children to the newest leaf. Its id names the next round's file, so
        // each round tries to grow the tree from the bottom.
        while (deepest->get_n_members() > 0)
            deepest = static_cast<erpObject*>(deepest->get_member(0));
        SCOPED_TRACE(round);
        EXPECT_LE(deepest->get_level(), limit - 1);
    }
    // No round may pass this level, and at the end the chain must reach it exactly, so a tree that
    // stopped growing too early would fail too.
    EXPECT_EQ(deepest->get_level(), limit - 1);
}

TEST_F(erpObjectTest, MenuFileNamesStayInsideTheFolder)
{
    const struct
    {
        const char* id;
        // A slash becomes %2F, so ../x is one file name, ..%2Fx.txt, and not a step out of the
        // folder. The percent sign becomes %25, which keeps a/b (a%2Fb.txt) apart from the id
        // a%2Fb (a%252Fb.txt). Dots and underscores stay, and an empty id leaves only the
        // extension.
        const char* name;
    } cases[] = {{"M100", "M100.txt"}, {"../x", "..%2Fx.txt"}, {"a/b", "a%2Fb.txt"},
                 {"a_b", "a_b.txt"},      {"a%2Fb", "a%252Fb.txt"}, {"", ".txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(erpObject::menu_file_name(c.id), c.name);
    }
}

TEST_F(erpObjectTest, FolderAndSessionPropertiesPutTheirDetailsFirst)
{
    erpFolderObject* f = add_folder(user, "A1");
    static_cast<void>(f->set_value(keys::description, sValue("Sales")));
    auto* s = new erpSessionObject();
    static_cast<void>(s->set_value(keys::id, sValue("S1")));
    ASSERT_EQ(f->insert(s), 0);
    const struct
    {
        erpObject* object;
        const char* label;
        const char* code;
    } cases[] = {{f, "Folder Code", "A1"}, {s, "Session Code", "S1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        sElement* p = c.object->get_properties();
        // Two groups: Details with the row that belongs to the class, then General with the rows
        // common to both.
        ASSERT_EQ(p->get_n_members(), 2);
        EXPECT_EQ(text(p->get_member(0), keys::label), "Details");
        EXPECT_EQ(text(p->get_member(0)->get_member(0), keys::label), c.label);
        EXPECT_EQ(text(p->get_member(0)->get_member(0), keys::code), c.code);
        sElement* general = p->get_member(1);
        EXPECT_EQ(text(general, keys::label), "General");
        ASSERT_EQ(general->get_n_members(), 2);
        EXPECT_EQ(text(general->get_member(0), keys::label), "User Name");
        EXPECT_EQ(text(general->get_member(1), keys::label), "Company");
        // Rebuilt on every call.
        EXPECT_EQ(c.object->get_properties()->get_n_members(), 2);
    }
}

TEST_F(erpObjectTest, StatusShowsTheCodeAndTheCompanyAndClearsTheContext)
{
    Links links;
    links.description = "Holding";
    record->set_links(&links);
    erpFolderObject* f = add_folder(user, "A1");
    StatusPaneRecorder status;
    f->show_status();
    using Texts = std::vector<std::pair<int, std::string>>;
    // The three panes are written in the order code, company, context. The company text joins a
    // number with the description from the links, as in 7 and Holding.
    EXPECT_EQ(status.texts, (Texts{{39147, "A1"}, {39151, "7: Holding"}, {39149, ""}}));
    status.texts.clear();
    user->show_status();
    // The user clears all three panes, so nothing of the ERP folder shown before stays behind.
    EXPECT_EQ(status.texts, (Texts{{39147, ""}, {39151, ""}, {39149, ""}}));
    // The links are local to the test and have to leave the record before they go out of scope.
    record->set_links(nullptr);
}

// A link whose server holds its calls: the user stopped waiting for it. Any call would fail.
class HeldLink : public TevoLink
{
public:
    // Connected but stalled and not alive: a check of is_connected() alone would not hold a caller
    // back.
    HeldLink() { stalled = true; }
    bool is_connected() override { return true; }
    bool is_alive() override { return false; }
    int attach(const CLSID&) override { return no_server; }
    void quit() override {}
    int call_function(const std::string&, const std::string&) override { return not_connected; }
    int get_error_code() override { return 0; }
    std::string get_reply() override { return {}; }
    std::string get_return_value() override { return {}; }
    void set_server_timeout(int) override {}
    int get_server_timeout() override { return -1; }
    void release() override {}
    bool owns_server() override { return false; }
};

TEST_F(erpObjectTest, ASelectionAsksNothingOfAServerThatHoldsItsCalls)
{
    Links links;
    links.description = "Holding";
    record->set_links(&links);
    HeldLink held;
    record->set_tevo_link(&held);
    erpFolderObject* f = add_folder(user, "A1");
    StatusPaneRecorder status;
    f->show_status();
    using Texts = std::vector<std::pair<int, std::string>>;
    // The company pane keeps what it shows; nothing is asked.
    EXPECT_EQ(status.texts, (Texts{{39147, "A1"}, {39149, ""}}));
    EXPECT_EQ(links.asked, 0);
    // Without the held link the same folder writes the company pane again, so the gap above came
    // from the link and not from the folder.
    record->set_tevo_link(nullptr);
    status.texts.clear();
    f->show_status();
    EXPECT_EQ(status.texts, (Texts{{39147, "A1"}, {39151, "7: Holding"}, {39149, ""}}));
    record->set_links(nullptr);
}

TEST_F(erpObjectTest, FactoryMakesTheClassesOfTheUserAndErpTypes)
{
    lxCoreObjectFactory factory;
    std::unique_ptr<sElement> u(factory.create_element(types::user));
    std::unique_ptr<sElement> r(factory.create_element(types::erp_root));
    std::unique_ptr<sElement> f(factory.create_element(types::erp_folder));
    std::unique_ptr<sElement> s(factory.create_element(types::erp_session));
    EXPECT_NE(dynamic_cast<userObject*>(u.get()), nullptr);
    EXPECT_NE(dynamic_cast<erpObject*>(r.get()), nullptr);
    EXPECT_NE(dynamic_cast<erpFolderObject*>(f.get()), nullptr);
    EXPECT_NE(dynamic_cast<erpSessionObject*>(s.get()), nullptr);
    // Order 0 places the root after siblings with negative orders and before those with positive
    // ones.
    EXPECT_EQ(dynamic_cast<CoreObject*>(r.get())->get_order(), 0);
}

} // namespace
