// Properties of a process: their linked value, whether they have content, the core object they
// link to, and what opening them may do.
#include <support/DiagramTestKit.h>

#include <support/CoreObjectTestKit.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/process/lxObjectFactory.h>
#include <model/process/lxProperty.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using core_test::set;
using core_test::text;

namespace {

// Each test gets a fresh fixture, so what one test sets on owner or installs through host can't
// reach the next.
class Properties : public ::testing::Test
{
protected:
    // Goes through the factory by type name instead of constructing T, so the dynamic_cast also
    // checks that the name yields the expected class. ASSERT_ macros can't be used in a function
    // that returns a value, so a failure is recorded with the type name and the test runs on.
    template <class T = lxProperty> T* make(const char* type, sElement* parent)
    {
        sElement* made = factory.create_element(sType(type));
        EXPECT_EQ(parent->insert(made), 0);
        auto* object = dynamic_cast<T*>(made);
        EXPECT_NE(object, nullptr) << type;
        return object;
    }

    // Type and id are set before the insert, so the child is complete when the parent receives it.
    // The returned pointer lets tests compare identity, which tells two children of the same type
    // apart.
    CoreObject* add_object(CoreObject* parent, const sType& type, const char* id)
    {
        auto* child = new CoreObject();
        child->set_type(type);
        set(child, keys::id, id);
        EXPECT_EQ(parent->insert(child), 0);
        return child;
    }

    diagram_test::Metamodel metamodel;
    diagram_test::RecordingHost host;
    lxObjectFactory factory;
    // Members are initialised in the order of their declaration, so factory has to stay above
    // owner, and owner above the unique_ptr that takes it over. The cast gives access to
    // set_core_object().
    lxObject* owner = dynamic_cast<lxObject*>(factory.create_element(sType("activity")));
    std::unique_ptr<sElement> owned{owner};
};

TEST_F(Properties, ContentFollowsTheLinkedValueVisibilityAndKind)
{
    const struct
    {
        const char* label;
        const char* type;
        const char* value; // the parent's value; null: the parent lacks it
        // Null leaves the attribute unset, which counts as shown. Of the values tried only "0"
        // hides the property; "no" isn't a number and leaves it visible.
        const char* visible;
        // Adds a sub_session child to the property itself. For lx_sub_sessions that child decides
        // and the linked value does not: with a child and no value there is content, with the
        // value "x" and no child there is none.
        bool sub_session;
        bool want;
    } cases[] = {
        {"value", "lx_property", "x", nullptr, false, true},
        {"empty value", "lx_property", "", nullptr, false, false},
        {"parent lacks it", "lx_property", nullptr, nullptr, false, false},
        {"hidden", "lx_property", "x", "0", false, false},
        {"shown", "lx_property", "x", "1", false, true},
        {"visibility not a number", "lx_url", "x", "no", false, true},
        {"yes/no -3", "lx_tevobool", "-3", nullptr, false, true},
        {"yes/no 1", "lx_tevobool", "1", nullptr, false, true},
        {"yes/no 2", "lx_tevobool", "2", nullptr, false, false},
        {"yes/no 0", "lx_tevobool", "0", nullptr, false, false},
        {"yes/no text", "lx_tevobool", "yes", nullptr, false, false},
        {"sub-sessions with one", "lx_sub_sessions", nullptr, nullptr, true, true},
        {"sub-sessions without", "lx_sub_sessions", "x", nullptr, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new holder and parent for each row keep the linked.key of one row from showing up in
        // the next, which matters for the rows where the parent must lack it.
        sElement holder;
        auto* parent = factory.create_element(sType("activity"));
        EXPECT_EQ(holder.insert(parent), 0);
        if (c.value)
            set(parent, sKey("linked.key"), c.value);
        // The property is inserted under the parent first, because its link name is a key to be
        // looked up on that parent: "linked.key" leads to the value set just above.
        auto* property = make(c.type, parent);
        set(property, keys::link_name, "linked.key");
        if (c.visible)
            set(property, keys::is_visible, c.visible);
        if (c.sub_session) {
            EXPECT_EQ(property->insert(new sElement(sType("sub_session"))), 0);
        }
        EXPECT_EQ(property->has_content(), c.want);
    }

    // Has a link name but no parent to look it up on, so the linked value is empty and there is no
    // content.
    lxProperty orphan;
    set(&orphan, keys::link_name, "linked.key");
    EXPECT_TRUE(orphan.get_linked_value().is_empty());
    EXPECT_FALSE(orphan.has_content());
}

TEST_F(Properties, SyncInTakesTheIdFromTheParent)
{
    set(owner, keys::id, "41");
    auto* general = make("lx_property", owner);
    auto* url = make<lxURL>("lx_url", owner);
    general->sync_in();
    url->sync_in();
    EXPECT_EQ(text(general, keys::id), "41");
    EXPECT_EQ(text(url, keys::id), "41");

    set(owner, keys::nested_proc_id, "77");
    // The same two objects are synced a second time, which shows that an id already taken is
    // overwritten: general goes from "41" to "77", while url ignores the nested process id and
    // keeps "41".
    general->sync_in();
    url->sync_in();
    EXPECT_EQ(text(general, keys::id), "77") << "the nested process id takes precedence";
    EXPECT_EQ(text(url, keys::id), "41");
}

// With two children of each kind the choice becomes visible: help takes the first help object, h1,
// while the support application prefers the second one, s2, and falls back to s1 when only that is
// left.
TEST_F(Properties, HelpAndSupportApplicationsLinkToTheirChildOfTheParentsObject)
{
    CoreObject activity;
    activity.set_type(types::manual);
    CoreObject* first_help = add_object(&activity, types::help, "h1");
    add_object(&activity, types::help, "h2");
    CoreObject* first_app = add_object(&activity, types::support_app, "s1");
    CoreObject* second_app = add_object(&activity, types::support_app, "s2");

    auto* help = make<lxHelpText>("help_text", owner);
    set(help, keys::object_type, "model_help");
    auto* app = make<lxSupportApp>("lx_support_app", owner);
    set(app, keys::object_type, "support_app");
    EXPECT_FALSE(help->link_core_object(nullptr)) << "the parent has no core object";
    EXPECT_FALSE(app->link_core_object(nullptr));

    // The search starts from the core object of the property's parent, so linking can succeed only
    // from here on.
    owner->set_core_object(&activity);
    EXPECT_TRUE(help->link_core_object(nullptr));
    EXPECT_EQ(help->get_core_object(), first_help);
    EXPECT_TRUE(app->link_core_object(nullptr));
    EXPECT_EQ(app->get_core_object(), second_app) << "the second support application first";

    ASSERT_EQ(activity.destroy(second_app), 0);
    // The application was last linked to the object just destroyed, so it is linked again before
    // its core object is read.
    EXPECT_TRUE(app->link_core_object(nullptr));
    EXPECT_EQ(app->get_core_object(), first_app);

    set(help, keys::object_type, "url");
    // With an object_type that doesn't fit, linking fails and also drops the earlier link to h1,
    // so no stale object stays behind.
    EXPECT_FALSE(help->link_core_object(nullptr));
    EXPECT_EQ(help->get_core_object(), nullptr);
}

// A core object whose children come with its first expansion.
class LoadingActivity : public CoreObject
{
public:
    int expand() override
    {
        ++expansions;
        // Only an empty activity gets the child. Without this check a second expansion would add a
        // second support application and change which one is linked.
        if (get_n_members() == 0) {
            auto* app = new CoreObject();
            app->set_type(types::support_app);
            set(app, keys::activation_event_type, "open_support_application");
            static_cast<void>(insert(app));
        }
        return get_n_members();
    }
    int expansions = 0;
};

TEST_F(Properties, ASupportApplicationLoadsItsParentsChildrenBeforeOpening)
{
    LoadingActivity activity;
    activity.set_type(types::manual);
    owner->set_core_object(&activity);
    auto* app = make<lxSupportApp>("lx_support_app", owner);
    set(app, keys::object_type, "support_app");
    // Both recorders must exist before open() runs: one shows that no prompt came up, the other
    // catches the event that opening sends.
    PromptRecorder prompts{PromptRecorder::cancel_id};
    core_test::EventLog opened(nullptr);

    app->open();
    EXPECT_EQ(activity.expansions, 1);
    ASSERT_NE(app->get_core_object(), nullptr);
    EXPECT_TRUE(prompts.texts.empty());
    ASSERT_EQ(opened.events.size(), 1u);
    EXPECT_EQ(opened.events[0].type, "open_support_application");
    // The link made by the first open() is kept, so the second finds its core object without
    // calling expand() and the counter stays at 1.
    app->open();
    EXPECT_EQ(activity.expansions, 1) << "linked once, it loads nothing again";
}

TEST_F(Properties, MultimediaOpensOnlyDocuments)
{
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("lindral_multimedia_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Creates a small file, with or without the execute permission, and returns its path. The
    // permission is what sets tool.sh apart from manual.pdf, as both have the same content.
    auto write = [&](const char* name, bool executable) {
        const std::filesystem::path path = folder / name;
        std::ofstream(path) << "content\n";
        std::filesystem::permissions(path, executable ? std::filesystem::perms::owner_all
                                                      : std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_write);
        return path.string();
    };
    const std::string document = write("manual.pdf", false);
    const std::string program = write("tool.sh", true);
    // Neither desktop entry is executable, so their refusal must come from the name, and the
    // upper-case one shows that case doesn't matter.
    const std::string entry = write("start.desktop", false);
    const std::string entry_upper = write("START.DESKTOP", false);

    const struct
    {
        std::string value;
        bool opened;
    } cases[] = {
        {document, true},
        {"https://example.org/manual.pdf", true},
        {"HTTP://example.org/a", true},
        {program, false},
        {entry, false},
        {entry_upper, false},
        {folder.string(), false},
        {(folder / "missing.pdf").string(), false},
        {"file://" + document, false},
        {"javascript:alert(1)", false},
        {"smb://server/share/x.pdf", false},
        {"https://example.org/a b", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Cleared for each row, as a leftover address from the row before would look like an
        // opening in a row that expects none.
        host.opened.clear();
        set(owner, sKey("media.file"), c.value.c_str());
        // Each row adds another property to the same owner. They share the key media.file, whose
        // value is overwritten first, so the new property reads the value of its own row.
        auto* media = make<lxMultimedia>("lx_multimedia", owner);
        set(media, keys::link_name, "media.file");
        media->open();
        if (c.opened)
            EXPECT_EQ(host.opened, std::vector<std::string>{c.value});
        else
            EXPECT_TRUE(host.opened.empty());
    }
    std::filesystem::remove_all(folder);
}

} // namespace
