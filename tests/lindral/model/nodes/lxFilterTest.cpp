/*
 * Checks that flags stored as attributes of a record's settings element hide tree nodes and mark
 * the objects bound to them. The fixture builds five objects with one node apiece, and a Record
 * hands out the settings element while counting how often it is asked for it. Its tests write
 * flags into that element or set them through the filter, run the filter over the tree, and
 * compare two strings that hold one character per node and one per object. The last test works
 * without the fixture and uses two records to show which one a filter reads.
 */
#include <support/CoreObjectTestKit.h>

#include <model/core/CoreObject.h>
#include <model/nodes/FilterOwner.h>
#include <model/nodes/lxFilter.h>

#include <model/nodes/cTree.h>
#include <model/nodes/lxNode.h>

#include <gtest/gtest.h>

#include <string>

using core_test::set;
using core_test::text;

namespace {

// A document record as the filter sees it: its gct/pmx/filter element, counted lookups.
class Record : public FilterOwner
{
public:
    // A null result stands for a record without settings. The count goes up in either case, so a
    // test can tell a kept answer from a repeated lookup.
    sAttributes* get_filter_settings() override
    {
        ++lookups;
        return has_settings ? &filter : nullptr;
    }

    sElement filter{types::filter};
    bool has_settings = true;
    int lookups = 0;
};

// Objects: folder > manual M, help H, sessions S1 and S2 (activity AC1) and S3 (AC2). The work
// tree has one node per object, typed by the node kind and naming the object's type.
class FilteredTree : public ::testing::Test
{
protected:
    // The body runs after the member initializers, so the help object and its node already exist
    // when their type gets its base, but no test has applied the filter yet. Without the base, the
    // help flag would have nothing to tie it to "ft_model_help".
    FilteredTree() { EXPECT_EQ(model_help.set_base(types::help), 0); }

    // Hands the new object to folder and returns a plain pointer to it. The member initializers
    // below call this, so folder has to be declared before them.
    CoreObject* object(const sType& type, const char* id, const char* activity = nullptr)
    {
        auto* o = new CoreObject();
        o->set_type(type);
        set(o, keys::id, id);
        if (activity)
            set(o, keys::activity_code, activity);
        EXPECT_EQ(folder.insert(o), 0);
        return o;
    }

    lxNode* node(const sType& node_type, CoreObject* bound)
    {
        auto* n = new lxNode();
        n->set_type(node_type);
        set(n, keys::object_type, static_cast<const char*>(bound->get_type()));
        n->set_core_object(bound);
        EXPECT_EQ(tree.get_root()->insert(n), 0);
        return n;
    }

    // "+" for a visible node, "-" for a hidden one, in tree order.
    std::string shown() const
    {
        std::string out;
        for (const lxNode* n : {manual, help, s1, s2, s3})
            out += n->is_visible() ? "+" : "-";
        return out;
    }

    // Gives "f" just for the value "1"; an unset value and "0" both read as ".".
    std::string filtered() const
    {
        std::string out;
        for (const CoreObject* o : {m_obj, h_obj, s1_obj, s2_obj, s3_obj})
            out += text(o, keys::filtered) == "1" ? "f" : ".";
        return out;
    }

    sType model_help{"ft_model_help"};
    CoreObject folder;
    CoreObject* m_obj = object(types::manual, "M");
    CoreObject* h_obj = object(model_help, "H");
    CoreObject* s1_obj = object(types::erp_session, "S1", "AC1");
    CoreObject* s2_obj = object(types::erp_session, "S2", "AC1");
    CoreObject* s3_obj = object(types::erp_session, "S3", "AC2");

    cTree tree;
    lxNode* manual = node(types::manual_node, m_obj);
    lxNode* help = node(types::help_node, h_obj);
    lxNode* s1 = node(types::application_node, s1_obj);
    lxNode* s2 = node(types::application_node, s2_obj);
    // This node has another kind than s1 and s2 although its object is a session too, so the
    // session flag has to cover both kinds.
    lxNode* s3 = node(types::app_by_support_app_node, s3_obj);

    Record record;
    // Keeps a pointer to record, which is declared first and therefore outlives it.
    lxFilter filter{&record};
};

TEST_F(FilteredTree, FlagsHideTheNodesOfTheirTypeAndMarkTheirObjects)
{
    // A null flag is left out of the settings altogether, which must act like "0". The cases share
    // one tree, so they also prove that nodes come back: the first leaves "-++++" and the second
    // wants "+-+++".
    const struct
    {
        const char* label;
        const char* manual;
        const char* help;
        const char* erp_session;
        const char* shown;
        const char* filtered;
    } cases[] = {
        {"manual filtered", "1", nullptr, nullptr, "-++++", "f...."},
        {"every kind of help under help", nullptr, "1", nullptr, "+-+++", ".f..."},
        {"sessions filtered", "0", "0", "1", "++---", "..fff"},
        {"flags off", "0", "0", "0", "+++++", "....."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        record.filter.destroy_all();
        // Removing attribute 0 until none is left avoids skipping entries as the rest move up. A
        // flag left over from the previous case would count in this one.
        while (record.filter.get_n_attrs() > 0)
            static_cast<void>(record.filter.remove_value(record.filter.get_attr(0)->get_key()));
        if (c.manual)
            set(&record.filter, keys::manual, c.manual);
        if (c.help)
            set(&record.filter, keys::help, c.help);
        if (c.erp_session)
            set(&record.filter, sKey("erp_session"), c.erp_session);
        filter.apply(&tree);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(filtered(), c.filtered);
    }
}

TEST_F(FilteredTree, EmptyFlagsTurnFilteringOff)
{
    // Hiding a node and marking an object by hand makes a filter run visible: with no flags set,
    // apply has to leave both as they are.
    cTreeNode::set_visible(s3, false);
    set(m_obj, keys::filtered, "1");
    EXPECT_FALSE(filter.is_enabled());
    filter.apply(&tree);
    EXPECT_EQ(shown(), "++++-");
    EXPECT_EQ(filtered(), "f....");

    record.has_settings = false;
    // The settings are looked up once and then kept, so a fresh filter is needed to see the record
    // without them.
    lxFilter without_settings(&record);
    EXPECT_FALSE(without_settings.is_enabled());
    EXPECT_FALSE(without_settings.is_type_on(keys::manual));
    without_settings.set_flag(&tree, keys::manual, true);
    EXPECT_EQ(shown(), "++++-");
}

TEST_F(FilteredTree, ToggleTwiceRestoresVisibility)
{
    set(&record.filter, keys::help, "0");
    // The result is the new state. An unset flag counts as off, so the first call returns true and
    // the second false.
    EXPECT_TRUE(filter.toggle(&tree, keys::manual));
    EXPECT_TRUE(filter.is_type_on(keys::manual));
    EXPECT_EQ(shown(), "-++++");
    EXPECT_FALSE(filter.toggle(&tree, keys::manual));
    EXPECT_FALSE(filter.is_type_on(keys::manual));
    EXPECT_EQ(shown(), "+++++");
    EXPECT_EQ(filtered(), ".....");
}

TEST_F(FilteredTree, RepeatedSessionsAreHiddenAfterTheFirst)
{
    set(&record.filter, keys::rep_session_codes, "1");
    filter.apply(&tree);
    // S1 and S2 share AC1, so S2 is the repetition and goes; S3 has AC2 and stays.
    EXPECT_EQ(shown(), "+++-+");
    EXPECT_EQ(filtered(), "...f.");

    // Off again: the type filter shows the repetition again.
    filter.set_flag(&tree, keys::rep_session_codes, false);
    EXPECT_EQ(shown(), "+++++");
    EXPECT_EQ(filtered(), ".....");
}

TEST_F(FilteredTree, ToggleDoesNotShowWhatTheSessionFilterHides)
{
    set(&record.filter, keys::rep_session_codes, "1");
    const sKey sessions("erp_session");
    filter.toggle(&tree, sessions);
    EXPECT_EQ(shown(), "++---");
    // Turning the type flag off again must bring back S1 and S3 alone, as the repetition flag is
    // still "1" and keeps S2 hidden.
    filter.toggle(&tree, sessions);
    EXPECT_EQ(shown(), "+++-+");
}

TEST(lxFilterTest, FlagsComeFromTheOwningRecordWhicheverIsActive)
{
    // Two open documents; the filter of the second is first used while the first is active.
    Record first, second;
    set(&first.filter, keys::manual, "1");
    core_test::ActiveDocument active_first(1);
    lxFilter of_second(&second);

    EXPECT_EQ(of_second.get_flags(), &second.filter);
    EXPECT_FALSE(of_second.is_type_on(keys::manual));
    cTree tree;
    // The tree has no nodes besides its root, so what counts here is which record's element
    // receives the flag.
    of_second.set_flag(&tree, keys::help, true);
    EXPECT_EQ(text(&second.filter, keys::help), "1");
    EXPECT_FALSE(first.filter.has_value(keys::help, 0));
    EXPECT_EQ(first.lookups, 0);
    EXPECT_EQ(second.lookups, 1); // looked up once, then kept
}

} // namespace
