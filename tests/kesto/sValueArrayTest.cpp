/*
 * Pins how the value array grows, shrinks, removes and copies. Removal either moves the rest to a
 * smaller block or shifts the later values up in the same one, and the order is kept both ways.
 * values() copies the contents into a vector, so that count, order and content are compared in one
 * step.
 */
#include <kesto/sValueArray.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> values(const sValueArray<std::string>& array)
{
    std::vector<std::string> out;
    for (int i = 0; i < array.get_count(); ++i)
        out.push_back(*array.get_at(i));
    return out;
}

} // namespace

TEST(sValueArrayTest, CapacityFollowsTheNeededPlaces)
{
    sValueArray<std::string> array;
    // The capacities fit doubling the needed count and setting the low four bits: 16 gives 32 | 15
    // = 47, and 48 gives 96 | 15 = 111. Counts of 15 and 47 just fill the block they have, so it
    // stays.
    const struct
    {
        int count;
        int capacity;
    } cases[] = {{1, 15}, {15, 15}, {16, 47}, {47, 47}, {48, 111}};
    // Not reset between rows: each row goes on filling the same array up to its count.
    int appended = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        while (appended < c.count)
            array.append(std::to_string(appended++));
        EXPECT_EQ(array.get_capacity(), c.capacity);
    }
    EXPECT_EQ(*array.get_at(47), "47");
}

TEST(sValueArrayTest, RemovalShrinksOrMovesUpAndKeepsTheOrder)
{
    sValueArray<std::string> array;
    for (int i = 0; i < 16; ++i)
        array.append(std::to_string(i));
    ASSERT_EQ(array.get_capacity(), 47);

    // 16 values, one leaving: (16 - 1) * 2 with the low bits set is 31.
    EXPECT_TRUE(array.remove_at(0));
    EXPECT_EQ(array.get_capacity(), 31);
    // 15 values: 31 again, so the later values move up.
    EXPECT_TRUE(array.remove_at(5));
    EXPECT_EQ(array.get_capacity(), 31);
    // After the first removal the array held "1" to "15", so index 5 was "6", the one value
    // missing here.
    EXPECT_EQ(values(array), (std::vector<std::string>{"1", "2", "3", "4", "5", "7", "8", "9", "10",
                                                       "11", "12", "13", "14", "15"}));
    // 14 values are left, with 13 as the last index, so 14 is just past the end.
    EXPECT_FALSE(array.remove_at(14));
    EXPECT_FALSE(array.remove_at(-1));
    EXPECT_EQ(array.get_at(14), nullptr);

    EXPECT_TRUE(array.remove("9"));
    EXPECT_FALSE(array.remove("9"));
    EXPECT_EQ(array.get_count(), 13);
}

TEST(sValueArrayTest, RemovedValueIsReleasedAtOnce)
{
    // A handle left behind in a vacated place would keep its object alive.
    auto held = std::make_shared<int>(1);
    sValueArray<std::shared_ptr<int>> array;
    array.append(std::make_shared<int>(0));
    array.append(held);
    array.append(std::make_shared<int>(2));
    // One count is the test's own handle, the other the copy in the array.
    EXPECT_EQ(held.use_count(), 2);
    EXPECT_TRUE(array.remove_at(1));
    EXPECT_EQ(held.use_count(), 1);
    // The last value has moved up to index 1, so the same index now removes that one.
    EXPECT_TRUE(array.remove_at(1));
    EXPECT_EQ(array.get_count(), 1);
    EXPECT_EQ(**array.get_at(0), 0);
}

TEST(sValueArrayTest, CopiesAreIndependent)
{
    sValueArray<std::string> array;
    array.append("a");
    array.append("b");
    sValueArray<std::string> copy(array);
    *copy.get_at(0) = "changed";
    EXPECT_EQ(values(array), (std::vector<std::string>{"a", "b"}));
    sValueArray<std::string> assigned;
    assigned.append("old");
    assigned = array;
    EXPECT_EQ(values(assigned), (std::vector<std::string>{"a", "b"}));
    // Assigning to itself must not clear the values before they are copied.
    assigned = assigned;
    EXPECT_EQ(values(assigned), (std::vector<std::string>{"a", "b"}));
    assigned.empty();
    EXPECT_EQ(assigned.get_count(), 0);
    EXPECT_EQ(values(array), (std::vector<std::string>{"a", "b"}));
}
