// The index the linker looks symbols up through answers what a search of the children answers:
// the last child of the type with an equal "id", also after children were added or removed.
#include <model/bus/Vocabulary.h>
#include <model/process/MemberIndex.h>

#include <kesto/sElement.h>

#include <gtest/gtest.h>

#include <string>

namespace {

sElement* add(sElement& parent, const char* type, const char* id)
{
    auto* child = new sElement(sType(type));
    static_cast<void>(child->set_value(keys::id, sValue(id)));
    EXPECT_EQ(parent.insert(child), 0);
    return child;
}

TEST(MemberIndexTest, AnswersAsASearchOfTheChildrenDoes)
{
    sElement parent;
    add(parent, "manual", "11");
    add(parent, "manual", "12");
    add(parent, "application", "11");
    add(parent, "manual", "12");
    add(parent, "manual", "abc");
    const struct
    {
        const char* id;
        const char* type;
    } cases[] = {{"11", "manual"}, {"11", "application"}, {"12", "manual"}, {"011", "manual"},
                 {"12.0", "manual"}, {"abc", "manual"}, {"ABC", "manual"}, {"13", "manual"},
                 {"11", "process"}};
    MemberIndex index;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.type);
        EXPECT_EQ(index.find(&parent, sValue(c.id), sType(c.type)),
                  parent.find_member(keys::id, sValue(c.id), sType(c.type), 0));
    }
}

// Ids held as numbers, whole or not, as texts and missing: each found as the search finds it.
TEST(MemberIndexTest, AnswersIdsOfEveryKindAsTheSearchDoes)
{
    sElement parent;
    const sValue ids[] = {sValue(7L), sValue(7.0), sValue(2.5), sValue("7"), sValue(-3L),
                          sValue(-3.0), sValue(), sValue(""), sValue("2.5")};
    for (const sValue& id : ids) {
        auto* child = new sElement(sType("manual"));
        if (!id.is_nill())
            static_cast<void>(child->set_value(keys::id, id));
        ASSERT_EQ(parent.insert(child), 0);
    }
    const sValue asked[] = {sValue(7L),  sValue(7.0),  sValue(2.5), sValue("7"), sValue(-3L),
                            sValue(-3.0), sValue(),    sValue(""),  sValue("2.5"), sValue(8L),
                            sValue(2.25), sValue("x"), sValue(0.0)};
    MemberIndex index;
    for (const sValue& id : asked) {
        SCOPED_TRACE(id.is_nill() ? "(nil)" : id.get_string());
        sElement* searched = parent.find_member(keys::id, id, sType("manual"), 0);
        EXPECT_EQ(index.find(&parent, id, sType("manual")), searched);
    }
}

TEST(MemberIndexTest, FollowsChildrenAddedAndRemoved)
{
    sElement parent;
    add(parent, "manual", "11");
    MemberIndex index;
    EXPECT_EQ(index.find(&parent, sValue("12"), sType("manual")), nullptr);
    sElement* added = add(parent, "manual", "12");
    EXPECT_EQ(index.find(&parent, sValue("12"), sType("manual")), added) << "taken in as it came";
    sElement* first = parent.get_member(0);
    ASSERT_EQ(parent.remove(first), 0);
    delete first;
    sElement* again = add(parent, "manual", "11");
    EXPECT_EQ(index.find(&parent, sValue("11"), sType("manual")), again)
        << "the same count, other children: indexed anew";
    EXPECT_EQ(index.find(&parent, sValue("12"), sType("manual")), added);
}

} // namespace
