/*
 * Checks the lifetime of the managers and of what they hold. Building a system manager publishes
 * it and its element manager through static pointers, and destroying it clears both. Elements
 * built while an element manager is current are registered with it until they are deleted.
 * LoggedFactory writes its cleanup and its destruction to a log, which shows when the system
 * manager disposes of a factory handed to it.
 */
#include <kesto/kesto.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class LoggedFactory : public sElementFactory
{
public:
    LoggedFactory(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name))
    {
    }
    ~LoggedFactory() override { log.push_back("~" + name); }
    void cleanup() override { log.push_back("cleanup " + name); }

    // Held by reference and written to from the destructor, so the vector must outlive the system
    // manager that deletes the factory.
    std::vector<std::string>& log;
    std::string name;
};

} // namespace

TEST(sSystemManagerTest, MakesTheCurrentManagerAndADefaultFactory)
{
    {
        sSystemManager system;
        EXPECT_EQ(sSystemManager::me, &system);
        ASSERT_NE(system.elements(), nullptr);
        EXPECT_EQ(sElement::mgr, system.elements());
        EXPECT_EQ(system.elements()->system(), &system);
        ASSERT_NE(system.factory(), nullptr);
        EXPECT_EQ(system.factory()->get_system(), &system);
        EXPECT_EQ(dynamic_cast<sElementFactory*>(system.factory()), nullptr)
            << "the default factory is a plain one";

        // Declared after system and so destroyed before it, while the element manager that knows
        // it still exists.
        sElement e;
        EXPECT_TRUE(system.elements()->is_valid(&e));
    }
    EXPECT_EQ(sSystemManager::me, nullptr);
    EXPECT_EQ(sElement::mgr, nullptr);
}

TEST(sSystemManagerTest, SetFactoryDeletesThePreviousUserFactory)
{
    std::vector<std::string> log;
    {
        sSystemManager system;
        auto* first = new LoggedFactory(log, "first");
        system.set_factory(first);
        EXPECT_EQ(system.factory(), first);
        EXPECT_EQ(first->get_system(), &system);
        system.set_factory(first); // the same one again stays
        EXPECT_TRUE(log.empty());

        auto* second = new LoggedFactory(log, "second");
        system.set_factory(second);
        // cleanup() has to come before the delete, as it is a virtual call on an object that is
        // still whole.
        EXPECT_EQ(log, (std::vector<std::string>{"cleanup first", "~first"}));
        EXPECT_EQ(system.factory(), second);
        // From here the log takes only what the end of the block adds.
        log.clear();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"cleanup second", "~second"}));
}

TEST(sSystemManagerTest, ElementManagerRegistersLiveElementsOnly)
{
    auto* before = new sElement; // made while no manager exists
    {
        sElementManager manager;
        EXPECT_EQ(sElement::mgr, &manager);
        EXPECT_EQ(manager.system(), nullptr);
        auto* e = new sElement;
        auto* child = new sElement;
        ASSERT_EQ(e->insert(child), 0);
        EXPECT_TRUE(manager.is_valid(e));
        EXPECT_TRUE(manager.is_valid(child));
        EXPECT_FALSE(manager.is_valid(before));
        // The inserted child leaves the registry along with its parent, so it gets no delete of
        // its own.
        delete e;
        EXPECT_FALSE(manager.is_valid(e));
        EXPECT_FALSE(manager.is_valid(child));
        manager.signoff(before); // not registered: nothing
    }
    EXPECT_EQ(sElement::mgr, nullptr);
    delete before; // no manager: nobody to sign off from
}
