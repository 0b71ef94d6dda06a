#include <backend/Shortcuts.h>

#include <model/bus/Vocabulary.h>

#include <kesto/sElement.h>

#include <support/ObjectCoreTestKit.h>

#include <filesystem>

using namespace core_test;

namespace {

class ShortcutsTest : public CoreFixture
{
};

TEST_F(ShortcutsTest, TemplateNamesAreUniqueInTheTemplatesFolder)
{
    const std::string templates = root + "/templates";
    const std::string pc = get_computer_name();
    const struct
    {
        const char* document;
        const sType& kind;
        std::vector<std::string> existing;
        std::string want;
    } cases[] = {
        {"/docs/plan.lxd", types::gct, {}, pc + "_plan.gct"},
        {"/docs/plan.lxd", types::sct, {}, pc + "_plan.sct"},
        {"/docs/plan.lxd", types::gct, {pc + "_plan.gct"}, pc + "_plan_1.gct"},
        {"/docs/plan.lxd", types::gct, {pc + "_plan.gct", pc + "_plan_1.gct"}, pc + "_plan_2.gct"},
        {"/docs/plan.lxd", types::sct, {pc + "_plan.gct"}, pc + "_plan.sct"},
        {"plan.lxd.lxd", types::gct, {}, pc + "_plan.gct"},
        {"/docs/my.plan.lxd", types::gct, {}, pc + "_my.plan.gct"},
        {"/docs/plan.lxd", types::tdn, {}, pc + "_plan"},
        {"/docs/plan.lxd", types::tdn, {pc + "_plan"}, pc + "_plan_1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        std::filesystem::remove_all(templates);
        for (const std::string& name : c.existing) {
            std::filesystem::create_directories(templates);
            write_file(templates + "/" + name, "");
        }
        EXPECT_EQ(make_template_file_name(c.document, c.kind), c.want);
        EXPECT_TRUE(std::filesystem::is_directory(templates));
    }
}

TEST_F(ShortcutsTest, DeadShortcutsGoWhenTheInstallationSaysSo)
{
    write_file(top + "/tool", "");
    std::filesystem::create_directories(top + "/folder");
    sElement bar(types::shortcutbar);
    auto add = [](sElement* folder, const char* name, const std::string* target) {
        auto* item = new sElement(types::shortcut);
        ASSERT_EQ(item->set_value(keys::description, sValue(name)), 0);
        if (target) {
            auto* external = new sElement(types::external_application);
            ASSERT_EQ(external->set_value(keys::argument, sValue(target->c_str())), 0);
            ASSERT_EQ(item->insert(external), 0);
        }
        ASSERT_EQ(folder->insert(item), 0);
    };
    const std::string gone = top + "/gone", gone_too = top + "/gone too", tool = top + "/tool",
                      folder_target = top + "/folder", empty;
    auto* first = new sElement(types::group);
    auto* second = new sElement(types::group);
    ASSERT_EQ(bar.insert(first), 0);
    ASSERT_EQ(bar.insert(second), 0);
    add(first, "gone", &gone);
    add(first, "gone too", &gone_too); // right after a removed one
    add(first, "tool", &tool);
    add(second, "folder", &folder_target);
    add(second, "empty", &empty);
    add(second, "plain", nullptr);

    auto names = [&] {
        std::string all;
        for (const sElement* group : {first, second}) {
            for (int i = 0; i < group->get_n_members(); ++i)
                all += std::string(text(group->get_member(i), keys::description)) + ",";
            all += "|";
        }
        return all;
    };
    remove_dead_shortcuts(&bar); // no switch in the root settings
    EXPECT_EQ(names(), "gone,gone too,tool,|folder,empty,plain,|");

    write_file(root + "/Lindral.ini", "[Settings]\nAutoRemoveShortcuts=1\n");
    remove_dead_shortcuts(&bar);
    EXPECT_EQ(names(), "tool,|folder,empty,plain,|");
    remove_dead_shortcuts(nullptr);
}

} // namespace
