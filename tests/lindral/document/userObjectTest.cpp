// The user object: ordered insertion of the roots, the start-up event, the kept properties.
#include <support/ObjectCoreTestKit.h>

#include <model/bus/EventBus.h>
#include <model/bus/Vocabulary.h>
#include <model/bus/sSubscriber.h>
#include <model/core/ObjectContainer.h>
#include <document/userObject.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace core_test;

// A child with a chosen order and an id to recognise it by, so that a test can read the resulting
// sequence from ids().
class Ordered : public CoreObject
{
public:
    Ordered(int n, const char* name)
    {
        order = n;
        static_cast<void>(set_value(keys::id, sValue(name)));
    }
};

class userObjectTest : public CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        record = open_record(0);
        ASSERT_NE(record, nullptr);
        user = new userObject();
        // From here on the container owns the user, and the fixture keeps only a plain pointer.
        ASSERT_EQ(record->get_container()->insert(user), 0);
    }
    // Joins the ids in member order with a space after each one, the last included, which is why
    // the expected texts end in a space.
    std::string ids() const
    {
        std::string out;
        for (int i = 0; i < user->get_n_members(); ++i)
            out += text(user->get_member(i), keys::id) + " ";
        return out;
    }
    OC_Document* record = nullptr;
    userObject* user = nullptr; // owned by the record's container
};

TEST_F(userObjectTest, InsertOrderedSortsByOrderNewcomerFirstAmongEquals)
{
    ASSERT_EQ(user->insert_ordered(new Ordered(1, "pxb")), 0);
    ASSERT_EQ(user->insert_ordered(new Ordered(-1, "first")), 0);
    ASSERT_EQ(user->insert_ordered(new Ordered(0, "erp")), 0);
    EXPECT_EQ(ids(), "first erp pxb ");
    // With orders -1, 0 and 1 in place, a second 0 goes in front of the first: "erp2" lands after
    // "first" and before "erp".
    ASSERT_EQ(user->insert_ordered(new Ordered(0, "erp2")), 0);
    EXPECT_EQ(ids(), "first erp2 erp pxb ");
    ASSERT_EQ(user->insert_ordered(new Ordered(5, "last")), 0);
    EXPECT_EQ(ids(), "first erp2 erp pxb last ");
}

TEST_F(userObjectTest, PropertiesHoldTheSevenConnectionRowsInOrderAndAreKept)
{
    // The connection values must be set before the first get_properties(), because the sheet is
    // built from them then and not refreshed later.
    sElement* connection = record->get_settings(types::sct, {types::erp, types::TevoConnection});
    static_cast<void>(connection->set_value(keys::tevo_host_name, sValue("host1")));
    static_cast<void>(connection->set_value(keys::tevo_user_name, sValue("jdoe")));
    static_cast<void>(connection->set_value(keys::twc, sValue("Tevo.Application")));
    static_cast<void>(user->set_value(keys::description, sValue("John Doe")));
    sElement* p = user->get_properties();
    ASSERT_EQ(p->get_n_members(), 1);
    sElement* group = p->get_member(0);
    EXPECT_EQ(text(group, keys::label), "General");
    // A null code marks a row whose setting the test leaves alone, so only its label is compared.
    // Labels are compared exactly, including the space at the end of "Tshell ".
    const struct
    {
        const char* label;
        const char* code;
    } rows[] = {{"Host Name", "host1"}, {"User Name", "jdoe"},
                {"TSE", nullptr},      {"Tshell ", nullptr},
                {"Command", nullptr},  {"Automation Class", "Tevo.Application"},
                {"TW Version", nullptr}};
    ASSERT_EQ(group->get_n_members(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(rows[i].label);
        EXPECT_EQ(text(group->get_member(i), keys::label), rows[i].label);
        if (rows[i].code) {
            EXPECT_EQ(text(group->get_member(i), keys::code), rows[i].code);
        }
    }
    EXPECT_EQ(text(group->get_member(1), keys::description), "John Doe");
    // Changing the host after the sheet was built shows that it is kept: the same pointer comes
    // back and its first row still says "host1".
    static_cast<void>(connection->set_value(keys::tevo_host_name, sValue("host2")));
    EXPECT_EQ(user->get_properties(), p);
    EXPECT_EQ(text(group->get_member(0), keys::code), "host1");
}

class StartupLog : public sSubscriber
{
public:
    // Listens to the given publisher only, so events of the same type from other objects are not
    // logged.
    explicit StartupLog(sPublisher* at) { subscribe(types::insert_user_children_event, at); }
    void process(sEvent& event) override
    {
        seen.push_back(event.get_value(keys::user_startup_options).get_string());
        // The state is taken while the event is being delivered, since by the time expand() has
        // returned it would no longer show which came first, the loading mark or the event.
        loaded_then.push_back(dynamic_cast<userObject*>(event.getPublisher())->is_loaded());
    }
    std::vector<std::string> seen;
    std::vector<bool> loaded_then;
};

TEST_F(userObjectTest, ExpandPublishesTheStartupOptionsOnce)
{
    // The options are stored in the record's settings before expand(), which puts them into the
    // event it publishes.
    sElement* setting =
        record->get_settings(types::sct, {types::general, types::user_startup_options});
    static_cast<void>(setting->set_value(keys::user_startup_options, sValue("PB;MB")));
    StartupLog log(user);
    // Both calls report success, but only the first publishes: the log holds one entry, "PB;MB",
    // and the user already counted as loaded when it arrived.
    EXPECT_EQ(user->expand(), 0);
    EXPECT_EQ(user->expand(), 0);
    ASSERT_EQ(log.seen.size(), 1u);
    EXPECT_EQ(log.seen[0], "PB;MB");
    EXPECT_TRUE(log.loaded_then[0]);
}

} // namespace
