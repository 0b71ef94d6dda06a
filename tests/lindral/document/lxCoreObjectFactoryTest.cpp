/*
 * Asks the core object factory for three type names outside its special families and checks that
 * each still gives a CoreObject of just that type, with no document and not yet loaded.
 */
#include <support/CoreObjectTestKit.h>

#include <model/core/CoreObject.h>
#include <document/lxCoreObjectFactory.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(lxCoreObjectFactoryTest, TypesOutsideEveryFamilyGiveCoreObjectsOfTheRequestedType)
{
    lxCoreObjectFactory factory;
    for (const char* name : {"cf_plain_object", "process_node", "context"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<sElement> made(factory.create_element(sType(name)));
        auto* object = dynamic_cast<CoreObject*>(made.get());
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->get_type() == sType(name));
        EXPECT_EQ(object->get_document(), nullptr);
        EXPECT_FALSE(object->is_loaded());
    }
}

} // namespace
