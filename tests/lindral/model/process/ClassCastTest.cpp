// The casts and type names the linker asks of every element of a diagram answer as the run-time
// type system and the type registry do, however often and in whatever order they are asked.
#include <model/core/CoreObject.h>
#include <model/nodes/CachedCast.h>
#include <model/process/lxObject.h>
#include <model/process/lxProperty.h>

#include <kesto/sElement.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A diagram object whose element part does not lie at the start of the object.
struct Tagged
{
    virtual ~Tagged() = default;
    long tag = 7;
};
class Offset : public Tagged, public lxActivity
{
};

TEST(ClassCastTest, AnswersAsDynamicCastAskedAgainAndAgain)
{
    std::vector<std::unique_ptr<sElement>> objects;
    objects.push_back(std::make_unique<sElement>());
    objects.push_back(std::make_unique<lxActivity>());
    objects.push_back(std::make_unique<lxProperty>());
    objects.push_back(std::make_unique<CoreObject>());
    objects.push_back(std::make_unique<Offset>());
    objects.push_back(std::make_unique<lxHelpText>());
    for (int round = 0; round < 3; ++round)
        for (const auto& object : objects) {
            sElement* e = object.get();
            SCOPED_TRACE(std::to_string(round) + " " + typeid(*e).name());
            EXPECT_EQ(class_cast<lxObject>(e), dynamic_cast<lxObject*>(e));
            EXPECT_EQ(class_cast<lxProperty>(e), dynamic_cast<lxProperty*>(e));
            EXPECT_EQ(class_cast<CoreObject>(e), dynamic_cast<CoreObject*>(e));
        }
    EXPECT_EQ(class_cast<lxObject>(static_cast<sElement*>(nullptr)), nullptr);
    auto* offset = static_cast<Offset*>(objects[4].get());
    EXPECT_EQ(class_cast<lxObject>(objects[4].get()), static_cast<lxObject*>(offset));
}

TEST(ClassCastTest, ObjectTypeNamesGiveTheRegisteredTypes)
{
    for (const char* name : {"manual", "process", "manual", "manual", "", "application", "process"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(object_type_named(name), sType(name));
    }
}

} // namespace
