#include <kesto/kesto.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

TEST(sAttributeTest, HasViewNeedsEveryAskedBit)
{
    const struct
    {
        long view;
        long asked;
        bool want;
    } cases[] = {{0, 0, true}, {5, 0, true},  {5, 1, true},  {5, 4, true},
                 {5, 5, true}, {5, 2, false}, {5, 7, false}, {0, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.view << " has " << c.asked);
        EXPECT_EQ(sAttribute(sKey("k"), sValue(1L), c.view).has_view(c.asked), c.want);
    }
}

TEST(sAttributeTest, CopyTakesKeyValueAndViewOnly)
{
    sAttributes list;
    auto* original = new sAttribute(sKey("k"), sValue("v"), 3);
    original->set_alias(sKey("other"));
    original->set_type(sType("Folder"));
    list.add(*original);

    const sAttribute copy(*original);
    EXPECT_EQ(copy.get_key(), sKey("k"));
    EXPECT_STREQ(copy.get_value().get_string(), "v");
    EXPECT_EQ(copy.get_view(), 3);
    EXPECT_EQ(copy.get_alias(), sKey());
    EXPECT_EQ(copy.get_type(), sType());
    EXPECT_EQ(copy.get_group(), nullptr);
    EXPECT_GT(copy.get_last_changed(), original->get_last_changed());

    sAttribute assigned(sKey("x"), sValue(1L));
    assigned.set_alias(sKey("kept"));
    assigned = *original;
    EXPECT_EQ(assigned.get_key(), sKey("k"));
    EXPECT_EQ(assigned.get_alias(), sKey("kept"));
}

// Alias, view and type are set, changed and set back each on its own: none of them takes
// another along, and each set back to its default reads as never set.
TEST(sAttributeTest, AliasViewAndTypeChangeEachOnItsOwn)
{
    const struct
    {
        const char* name;
        void (*change)(sAttribute&);
        long view;
        const char* alias; // null: none
        const char* type;  // null: none
    } cases[] = {
        {"view", [](sAttribute& a) { a.set_view(6); }, 6, nullptr, nullptr},
        {"alias", [](sAttribute& a) { a.set_alias(sKey("other")); }, 0, "other", nullptr},
        {"type", [](sAttribute& a) { a.set_type(sType("Folder")); }, 0, nullptr, "Folder"},
        {"view set back",
         [](sAttribute& a) {
             a.set_view(6);
             a.set_view(0);
         },
         0, nullptr, nullptr},
        {"all, then the view and the alias set back",
         [](sAttribute& a) {
             a.set_alias(sKey("other"));
             a.set_view(3);
             a.set_type(sType("Folder"));
             a.set_view(0);
             a.set_alias(sKey());
         },
         0, nullptr, "Folder"},
        {"all, then the type set back",
         [](sAttribute& a) {
             a.set_type(sType("Folder"));
             a.set_view(3);
             a.set_alias(sKey("other"));
             a.set_type(sType());
         },
         3, "other", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sAttribute a(sKey("k"), sValue("v"));
        c.change(a);
        EXPECT_EQ(a.get_view(), c.view);
        EXPECT_EQ(a.get_alias(), c.alias ? sKey(c.alias) : sKey());
        EXPECT_EQ(a.get_type(), c.type ? sType(c.type) : sType());
        EXPECT_STREQ(a.get_value().get_string(), "v");
    }
}

// Assigning takes the other's view also where it has none, and leaves alias and type as they
// were; a copy made of an attribute with a view alone holds that view.
TEST(sAttributeTest, AssignedViewReplacesTheOldOneEvenWhenNone)
{
    const struct
    {
        long from;
        long onto;
    } cases[] = {{0, 7}, {5, 7}, {5, 0}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " onto " << c.onto);
        const sAttribute source(sKey("k"), sValue("v"), c.from);
        sAttribute target(sKey("t"), sValue(1L), c.onto);
        target.set_alias(sKey("kept"));
        target.set_type(sType("Folder"));
        target = source;
        EXPECT_EQ(target.get_view(), c.from);
        EXPECT_EQ(target.get_alias(), sKey("kept"));
        EXPECT_EQ(target.get_type(), sType("Folder"));
        EXPECT_EQ(sAttribute(source).get_view(), c.from);
    }
}

// Many attributes with an alias, a view or a type alive at once, some freed and others made in
// their place: each keeps its own fields, and one made after another's were freed has none but
// those set on it.
TEST(sAttributeTest, ManyAttributesKeepTheirOwnAliasViewAndType)
{
    const struct
    {
        const char* name;
        int n;
        int freed_every; // every so many freed and made again with a view alone
    } cases[] = {{"a few", 10, 2}, {"thousands", 5000, 3}, {"all of them", 3000, 1}};
    const auto alias_of = [](int i) {
        std::string text = "alias";
        text += std::to_string(i);
        return sKey(text.c_str());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<sAttribute>> live;
        for (int i = 0; i < c.n; ++i) {
            auto made = std::make_unique<sAttribute>(sKey("k"), sValue(long(i)), i + 1);
            made->set_alias(alias_of(i));
            made->set_type(sType(i % 2 ? "Odd" : "Even"));
            live.push_back(std::move(made));
        }
        for (int i = 0; i < c.n; i += c.freed_every)
            live[i].reset();
        for (int i = 0; i < c.n; i += c.freed_every)
            live[i] = std::make_unique<sAttribute>(sKey("k"), sValue(long(i)), -i - 1);
        for (int i = 0; i < c.n; ++i) {
            SCOPED_TRACE(i);
            const sAttribute& a = *live[i];
            EXPECT_EQ(static_cast<long>(a.get_value()), i);
            if (i % c.freed_every == 0) {
                EXPECT_EQ(a.get_view(), -i - 1);
                EXPECT_EQ(a.get_alias(), sKey());
                EXPECT_EQ(a.get_type(), sType());
            } else {
                EXPECT_EQ(a.get_view(), i + 1);
                EXPECT_EQ(a.get_alias(), alias_of(i));
                EXPECT_EQ(a.get_type(), sType(i % 2 ? "Odd" : "Even"));
            }
            if (testing::Test::HasFailure())
                break;
        }
    }
}

TEST(sAttributeTest, EqualMeansSameKeyAndEqualValue)
{
    const sAttribute a(sKey("k"), sValue("12"));
    EXPECT_TRUE(a == a);
    EXPECT_TRUE(a == sAttribute(sKey("k"), sValue(12L)));
    EXPECT_FALSE(a == sAttribute(sKey("k"), sValue("13")));
    EXPECT_FALSE(a == sAttribute(sKey("K"), sValue("12")));
}

TEST(sAttributeTest, EverySetterButTypeTakesAFreshTick)
{
    sAttribute a(sKey("k"), sValue(1L));
    sTick last = a.get_last_changed();
    const auto changes = {
        +[](sAttribute& x) { x.set_value(sValue(2L)); }, +[](sAttribute& x) { x.set_value("3"); },
        +[](sAttribute& x) { x.set_key("j"); }, +[](sAttribute& x) { x.set_view(4); },
        +[](sAttribute& x) { x.set_alias(sKey("a")); }};
    int row = 0;
    for (const auto& change : changes) {
        SCOPED_TRACE(row++);
        change(a);
        EXPECT_TRUE(a.has_changed(last));
        EXPECT_EQ((unsigned long)a.get_last_changed(), sTick::current());
        last = a.get_last_changed();
    }
    a.set_type(sType("T"));
    EXPECT_FALSE(a.has_changed(last));
}

namespace {

// A derived attribute of the same size as the base, and one that carries more.
class SameSizeAttribute : public sAttribute
{
public:
    using sAttribute::sAttribute;
};

class LargerAttribute : public sAttribute
{
public:
    LargerAttribute(const sKey& key, const sValue& value) : sAttribute(key, value), extra(key) {}
    std::string extra;
};

} // namespace

// Many attributes alive at once, freed out of order and made again, keep their own storage:
// none overlaps another, whatever the class, also across the blocks they are made in.
TEST(sAttributeTest, AttributesMadeAndFreedByTheThousandKeepTheirOwnValues)
{
    static_assert(sizeof(SameSizeAttribute) == sizeof(sAttribute));
    const struct
    {
        const char* name;
        int kind; // 0 plain, 1 derived of the same size, 2 larger
    } cases[] = {{"plain", 0}, {"same size", 1}, {"larger", 2}, {"mixed", -1}};
    const sKey key("k");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = 3000;
        std::vector<std::unique_ptr<sAttribute>> alive(n);
        auto make = [&](int i) -> sAttribute* {
            const sValue value(("value " + std::to_string(i)).c_str());
            switch (c.kind >= 0 ? c.kind : i % 3) {
            case 1:
                return new SameSizeAttribute(key, value);
            case 2:
                return new LargerAttribute(key, value);
            default:
                return new sAttribute(key, value);
            }
        };
        for (int i = 0; i < n; ++i)
            alive[i].reset(make(i));
        for (int i = 0; i < n; i += 2)
            alive[i].reset();
        for (int i = 0; i < n; i += 2)
            alive[i].reset(make(i));
        for (int i = 0; i < n; ++i)
            ASSERT_STREQ(alive[i]->get_value().get_string(),
                         ("value " + std::to_string(i)).c_str());
        for (int i = 0; i < n; ++i)
            if (auto* larger = dynamic_cast<LargerAttribute*>(alive[i].get())) {
                ASSERT_STREQ(larger->extra.c_str(), "k");
            }
    }
}

// A tree going away frees its attributes in the order it is torn down; the attributes made
// next must lie in the order they are made, not strewn over the blocks as the frees left them,
// so that walking the next tree reads its attributes side by side.
namespace {

// On a thread of its own, whose list of free blocks only the caller fills: makes n attributes,
// frees them in the order of the indexes `freed` gives for 0 .. n-1, and makes `remade` again.
// The addresses of the first and of the next, each in the order they were made.
struct Remade
{
    std::vector<std::uintptr_t> first;
    std::vector<std::uintptr_t> next;
};

[[maybe_unused]] Remade make_free_and_make_again(int n, int (*freed)(int i, int n), int remade)
{
    Remade r;
    std::thread([&] {
        const sKey key("k");
        const sValue value(1L);
        std::vector<std::unique_ptr<sAttribute>> alive(static_cast<std::size_t>(n));
        for (auto& attribute : alive) {
            attribute = std::make_unique<sAttribute>(key, value);
            r.first.push_back(reinterpret_cast<std::uintptr_t>(attribute.get()));
        }
        for (int i = 0; i < n; ++i)
            alive[std::size_t(freed(i, n))].reset();
        std::vector<std::unique_ptr<sAttribute>> next(static_cast<std::size_t>(remade));
        for (auto& attribute : next) {
            attribute = std::make_unique<sAttribute>(key, value);
            r.next.push_back(reinterpret_cast<std::uintptr_t>(attribute.get()));
        }
    }).join();
    return r;
}

} // namespace

TEST(sAttributeTest, AttributesMadeAfterManyWereFreedComeInAddressOrder)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under the address sanitizer attributes come from the general heap";
#else
    // Freed in an order far from that of their addresses: by a stride through the list.
    const int n = 5000;
    const Remade r = make_free_and_make_again(
        n, [](int i, int count) { return (i * 7919) % count; }, n / 2);
    for (int i = 1; i < n / 2; ++i)
        ASSERT_LT(r.next[std::size_t(i) - 1], r.next[std::size_t(i)]) << "attribute " << i;
#endif
}

TEST(sAttributeTest, AttributesFreedInTheReverseOfTheirMakingAreMadeAgainInTheSameOrder)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under the address sanitizer attributes come from the general heap";
#else
    // As a tree read and deleted: the next tree takes the same blocks in the same order.
    const int n = 5000;
    const Remade r = make_free_and_make_again(
        n, [](int i, int count) { return count - 1 - i; }, n);
    EXPECT_EQ(r.next, r.first);
#endif
}

TEST(sAttributeTest, AShortRunFreedAfterALongListStillComesBackInAddressOrder)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under the address sanitizer attributes come from the general heap";
#else
    // A large tree gone in the reverse of its making leaves a long list in order; a small tree
    // made from it and freed by a stride through it is a run of a tenth of the list: the blocks
    // taken next still come in the order of their addresses.
    const int many = 20000;
    const int few = 2000;
    std::vector<std::uintptr_t> next;
    std::thread([&] {
        const sKey key("k");
        const sValue value(1L);
        std::vector<std::unique_ptr<sAttribute>> alive(static_cast<std::size_t>(many));
        for (auto& attribute : alive)
            attribute = std::make_unique<sAttribute>(key, value);
        for (int i = many - 1; i >= 0; --i)
            alive[std::size_t(i)].reset();
        std::vector<std::unique_ptr<sAttribute>> small(static_cast<std::size_t>(few));
        for (auto& attribute : small)
            attribute = std::make_unique<sAttribute>(key, value);
        for (int i = 0; i < few; ++i)
            small[std::size_t((i * 7919) % few)].reset();
        for (auto& attribute : small) {
            attribute = std::make_unique<sAttribute>(key, value);
            next.push_back(reinterpret_cast<std::uintptr_t>(attribute.get()));
        }
    }).join();
    for (int i = 1; i < few; ++i)
        ASSERT_LT(next[std::size_t(i) - 1], next[std::size_t(i)]) << "attribute " << i;
#endif
}

TEST(sAttributeTest, StretchesFreedTurnAboutAreMadeAgainAsTheyWereFreed)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under the address sanitizer attributes come from the general heap";
#else
    // As a tree goes whose members were made in several passes: each member of the first goes
    // with its partners of the later ones, each stretch in the reverse of its making. The blocks
    // already lie side by side, stretch by stretch: the next ones come in the reverse order of
    // freeing, not sorted by address. Up to eight passes, as a document read and completed
    // by its synchronising and linking passes.
    struct Case
    {
        int passes;
        int per_pass;
    };
    const Case cases[] = {{2, 3000}, {5, 1500}, {8, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.passes << " passes");
        std::vector<std::uintptr_t> freed;
        std::vector<std::uintptr_t> next;
        std::thread([&] {
            const sKey key("k");
            const sValue value(1L);
            using Pass = std::vector<std::unique_ptr<sAttribute>>;
            std::vector<Pass> made(static_cast<std::size_t>(c.passes));
            for (Pass& pass : made) {
                pass.resize(static_cast<std::size_t>(c.per_pass));
                for (auto& attribute : pass)
                    attribute = std::make_unique<sAttribute>(key, value);
            }
            for (int i = c.per_pass - 1; i >= 0; --i)
                for (auto pass = made.rbegin(); pass != made.rend(); ++pass) {
                    auto& attribute = (*pass)[std::size_t(i)];
                    freed.push_back(reinterpret_cast<std::uintptr_t>(attribute.get()));
                    attribute.reset();
                }
            std::vector<std::unique_ptr<sAttribute>> again(freed.size());
            for (auto& attribute : again) {
                attribute = std::make_unique<sAttribute>(key, value);
                next.push_back(reinterpret_cast<std::uintptr_t>(attribute.get()));
            }
        }).join();
        const std::vector<std::uintptr_t> last_freed_first(freed.rbegin(), freed.rend());
        EXPECT_EQ(next, last_freed_first);
    }
#endif
}
