// The index the linker looks symbols up through answers what a search of the children answers:
// the last child of the type with an equal "id", also after children were added or removed.
#include <model/bus/Vocabulary.h>
#include <model/process/MemberIndex.h>

#include <kesto/sElement.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    } cases[] = {{"11", "manual"},  {"11", "application"}, {"12", "manual"},
                 {"011", "manual"}, {"12.0", "manual"},    {"abc", "manual"},
                 {"ABC", "manual"}, {"13", "manual"},      {"11", "process"}};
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
    const sValue ids[] = {sValue(7L),   sValue(7.0), sValue(2.5), sValue("7"),  sValue(-3L),
                          sValue(-3.0), sValue(),    sValue(""),  sValue("2.5")};
    for (const sValue& id : ids) {
        auto* child = new sElement(sType("manual"));
        if (!id.is_nill())
            static_cast<void>(child->set_value(keys::id, id));
        ASSERT_EQ(parent.insert(child), 0);
    }
    const sValue asked[] = {sValue(7L),   sValue(7.0), sValue(2.5), sValue("7"),   sValue(-3L),
                            sValue(-3.0), sValue(),    sValue(""),  sValue("2.5"), sValue(8L),
                            sValue(2.25), sValue("x"), sValue(0.0)};
    MemberIndex index;
    for (const sValue& id : asked) {
        SCOPED_TRACE(id.is_nill() ? "(nil)" : id.get_string());
        sElement* searched = parent.find_member(keys::id, id, sType("manual"), 0);
        EXPECT_EQ(index.find(&parent, id, sType("manual")), searched);
    }
}

// Thousands of whole-number ids, spaced alike, spread over the range and repeated, taken in
// one by one as the linker adds its objects: each asked while the children grow and at the end,
// found as the search finds it.
TEST(MemberIndexTest, ManyNumberIdsAreEachFoundAsTheSearchFindsThem)
{
    std::vector<std::string> ids;
    for (long i = 0; i < 3000; ++i)
        ids.push_back(std::to_string(i % 3 == 0 ? i * 1024 : i % 3 == 1 ? -i * 65536 : 1000 + i));
    for (const char* id : {"9223372036854775807", "-9223372036854775808", "0", "3072", "-65536"})
        ids.emplace_back(id);
    sElement parent;
    MemberIndex index;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const sValue id(ids[i].c_str());
        EXPECT_EQ(index.find(&parent, id, sType("manual")),
                  parent.find_member(keys::id, id, sType("manual"), 0))
            << ids[i];
        add(parent, "manual", ids[i].c_str());
        const std::string& earlier = ids[i / 2];
        EXPECT_EQ(index.find(&parent, sValue(earlier.c_str()), sType("manual")),
                  parent.find_member(keys::id, sValue(earlier.c_str()), sType("manual"), 0))
            << earlier;
    }
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        const sElement* searched =
            parent.find_member(keys::id, sValue(id.c_str()), sType("manual"), 0);
        ASSERT_NE(searched, nullptr);
        EXPECT_EQ(index.find(&parent, sValue(id.c_str()), sType("manual")), searched);
    }
    for (const char* missing : {"1", "-1", "1024.5", "4096", "-131072", "9223372036854775806"}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(index.find(&parent, sValue(missing), sType("manual")),
                  parent.find_member(keys::id, sValue(missing), sType("manual"), 0));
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
