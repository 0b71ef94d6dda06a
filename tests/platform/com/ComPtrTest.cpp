/*
 * Checks who owns a reference as ComPtr copies, moves, resets, detaches and attaches, using an
 * object that raises a flag when it is deleted. No runtime is started, as reference counting and
 * interface queries work without it.
 */
#include "ComFixture.h"

#include <com/Com.h>

#include <gtest/gtest.h>

namespace {
class Counted final : public DispatchObject<>
{
public:
    explicit Counted(bool& gone) : DispatchObject({}), gone(gone) {}

protected:
    ~Counted() override { gone = true; }
    HRESULT Call(DISPID, WORD, std::vector<VARIANT>&, VARIANT&) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    // Refers to the test's own variable, which has to outlive the object.
    bool& gone;
};
} // namespace

TEST(ComPtrTest, TheLastHolderDeletesTheObject)
{
    bool gone = false;
    {
        ComPtr<IDispatch> first(new Counted(gone));
        ComPtr<IDispatch> copy = first;
        EXPECT_EQ(reference_count(first.get()), 2u);
        // The move hands over the reference of `copy`, so the count stays at 2.
        ComPtr<IDispatch> moved = std::move(copy);
        EXPECT_FALSE(copy);
        EXPECT_EQ(reference_count(first.get()), 2u);
        first.reset();
        EXPECT_FALSE(gone);
    }
    EXPECT_TRUE(gone);
}

TEST(ComPtrTest, OutParameterReleasesWhatWasHeldAndAttachTakesOverTheReference)
{
    bool first_gone = false, second_gone = false;
    ComPtr<IDispatch> holder(new Counted(first_gone));
    IDispatch* second = new Counted(second_gone);
    // Raises the count from 0 to 1; put() adds none.
    second->AddRef(); // the reference an out parameter would carry
    *holder.put() = second;
    EXPECT_TRUE(first_gone);
    EXPECT_EQ(reference_count(second), 1u);

    IDispatch* handed = holder.detach();
    EXPECT_FALSE(holder);
    ComPtr<IDispatch> again;
    // attach() adds no reference, just as detach() released none.
    again.attach(handed);
    EXPECT_EQ(reference_count(second), 1u);
    again.reset();
    EXPECT_TRUE(second_gone);
}

TEST(ComPtrTest, AsAsksForTheOtherInterface)
{
    bool gone = false;
    ComPtr<IDispatch> object(new Counted(gone));
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(object.as(unknown), S_OK);
    EXPECT_EQ(reference_count(object.get()), 2u);
    ComPtr<IClassFactory> none;
    EXPECT_EQ(object.as(none), E_NOINTERFACE);
    ComPtr<IDispatch> empty;
    // Asking through an empty pointer also clears the target, which still held `object`.
    EXPECT_EQ(empty.as(unknown), E_POINTER);
    EXPECT_FALSE(unknown);
}
