#include <kesto/LifeLine.h>
#include <kesto/RefCount.h>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Counts its deaths so that a test sees when (and how often) the last handle deleted it.
template <class Count> class Counted : public Count
{
public:
    explicit Counted(int* deaths) : deaths(deaths) {}
    ~Counted() override { ++*deaths; }

private:
    int* deaths;
};

using SmartObject = Counted<SmartRefCount>;
using SimpleObject = Counted<SimpleRefCount>;

template <class T> class LifeLineTest : public ::testing::Test
{
};
using CountKinds = ::testing::Types<SmartObject, SimpleObject>;
TYPED_TEST_SUITE(LifeLineTest, CountKinds);

TYPED_TEST(LifeLineTest, LastHandleToLetGoDeletesTheObject)
{
    int deaths = 0;
    auto* object = new TypeParam(&deaths);
    auto first = std::make_unique<LifeLine<TypeParam>>(object);
    auto second = std::make_unique<LifeLine<TypeParam>>(*first);
    EXPECT_EQ(object->get_refcount(), 2);
    first.reset();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(second->get_object(), object);
    EXPECT_EQ(object->get_refcount(), 1);
    second.reset();
    EXPECT_EQ(deaths, 1);
}

TYPED_TEST(LifeLineTest, SettingTheHeldObjectAgainKeepsTheCount)
{
    int deaths = 0;
    auto* object = new TypeParam(&deaths);
    LifeLine<TypeParam> handle(object);
    handle.set_object(object);
    EXPECT_EQ(object->get_refcount(), 1);
    handle = handle;
    EXPECT_EQ(object->get_refcount(), 1);
    EXPECT_EQ(deaths, 0);
}

TYPED_TEST(LifeLineTest, SetObjectLetsGoOfTheOldObject)
{
    int deaths = 0;
    LifeLine<TypeParam> handle(new TypeParam(&deaths));
    auto* next = new TypeParam(&deaths);
    handle.set_object(next);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(handle.get_object(), next);
    handle.set_object(nullptr);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(handle.get_object(), nullptr);
}

TYPED_TEST(LifeLineTest, DeletingTheObjectDirectlyEmptiesEveryHandle)
{
    int deaths = 0;
    auto* object = new TypeParam(&deaths);
    LifeLine<TypeParam> first(object);
    LifeLine<TypeParam> second(object);
    delete object;
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(first.get_object(), nullptr);
    EXPECT_EQ(second.get_object(), nullptr);
}

// For a simple count this used to leave the other handles pointing at the dead object.
TYPED_TEST(LifeLineTest, DestroyDeletesAtOnceAndEmptiesTheOtherHandles)
{
    int deaths = 0;
    auto* object = new TypeParam(&deaths);
    LifeLine<TypeParam> first(object);
    LifeLine<TypeParam> second(object);
    LifeLine<TypeParam> third(second);
    second.destroy();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(first.get_object(), nullptr);
    EXPECT_EQ(second.get_object(), nullptr);
    EXPECT_EQ(third.get_object(), nullptr);
}

TYPED_TEST(LifeLineTest, DisabledCountPinsTheObjectAndStillEmptiesItsHandles)
{
    int deaths = 0;
    auto* object = new TypeParam(&deaths);
    object->disable();
    EXPECT_LT(object->get_refcount(), 0);
    EXPECT_FALSE(object->can_destroy());
    {
        LifeLine<TypeParam> passing(object);
        LifeLine<TypeParam> doomed(object);
        doomed.destroy();
        EXPECT_EQ(doomed.get_object(), object);
    }
    EXPECT_EQ(deaths, 0);
    // A handle that let go of the pinned object must not be told of its death later.
    LifeLine<TypeParam> staying(object);
    delete object;
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(staying.get_object(), nullptr);
}

// A copy or an assignment copies the object's value, never who holds it: taking the copy's
// count from the original would let its handles be told of the wrong death, or let the last
// one delete an object another still holds.
TYPED_TEST(LifeLineTest, CopiesAndAssignmentsKeepTheirOwnHandles)
{
    int deaths = 0;
    auto* original = new TypeParam(&deaths);
    auto* other = new TypeParam(&deaths);
    {
        auto original_handle = std::make_unique<LifeLine<TypeParam>>(original);
        LifeLine<TypeParam> other_handle(other);
        auto* copy = new TypeParam(*original);
        EXPECT_EQ(copy->get_refcount(), 0);
        *other = *original;
        EXPECT_EQ(other->get_refcount(), 1);
        original_handle.reset();
        EXPECT_EQ(deaths, 1);
        LifeLine<TypeParam> copy_handle(copy);
        EXPECT_EQ(other_handle.get_object(), other);
    }
    EXPECT_EQ(deaths, 3);
}

// A moved handle passes its registration on: the object is neither deleted nor counted twice,
// and its death still reaches the handle that holds it now.
TYPED_TEST(LifeLineTest, MovedHandleHandsItsRegistrationOver)
{
    int deaths = 0;
    auto* object = new TypeParam(&deaths);
    LifeLine<TypeParam> first(object);
    LifeLine<TypeParam> moved(std::move(first));
    EXPECT_EQ(first.get_object(), nullptr);
    EXPECT_EQ(moved.get_object(), object);
    EXPECT_EQ(object->get_refcount(), 1);

    LifeLine<TypeParam> assigned;
    assigned = std::move(moved);
    EXPECT_EQ(moved.get_object(), nullptr);
    EXPECT_EQ(object->get_refcount(), 1);

    // Onto a handle of the same object, and onto one holding another object (which dies).
    LifeLine<TypeParam> same(object);
    same = std::move(assigned);
    EXPECT_EQ(object->get_refcount(), 1);
    EXPECT_EQ(deaths, 0);
    LifeLine<TypeParam> other(new TypeParam(&deaths));
    other = std::move(same);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(other.get_object(), object);

    delete object;
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(other.get_object(), nullptr);
}

// More handles than a count keeps without allocating, let go in mixed order.
TYPED_TEST(LifeLineTest, ManyHandlesAreCountedAndAllEmptied)
{
    int deaths = 0;
    auto* object = new TypeParam(&deaths);
    std::vector<std::unique_ptr<LifeLine<TypeParam>>> handles;
    for (int i = 0; i < 9; ++i)
        handles.push_back(std::make_unique<LifeLine<TypeParam>>(object));
    EXPECT_EQ(object->get_refcount(), 9);
    for (int i : {0, 4, 8, 2})
        handles[i].reset();
    EXPECT_EQ(object->get_refcount(), 5);
    EXPECT_EQ(deaths, 0);
    delete object;
    EXPECT_EQ(deaths, 1);
    for (const auto& handle : handles)
        if (handle) {
            EXPECT_EQ(handle->get_object(), nullptr);
        }
}

} // namespace
