/*
 * Checks how a list of attributes stores, finds, changes and drops its entries, and what its
 * change hook is asked on the way. The lists under test derive from the real one and replace its
 * hooks: parent and fallbacks are plain pointers the test sets, so chains, gaps and cycles can be
 * laid out at will. Setting a value goes from the search for an own entry to the hook, then to a
 * change in place or to a new entry that takes view and type from a fallback. The recorded hook
 * calls are compared as well as the resulting list, since the order of asking is part of what
 * callers rely on. Ticks come from one shared counter and show which change came later.
 */
#include <kesto/kesto.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace {

// A list whose fallback and parent sets are set by the test, with a hook that records what it
// is asked and vetoes the mode it is told to.
class TestSet : public sAttributes
{
public:
    // The key is kept as text and not as a pointer to the attribute, which may have been deleted
    // by the time the test looks.
    struct Call
    {
        std::string key;
        sChangeCode::mode mode;
        bool has_new_value;
    };

    // A result other than 0 refuses the change. The call is recorded before the veto is decided,
    // so refused changes appear in calls too.
    int signal_attribute_change(const sAttribute* attr, sChangeCode::mode mode,
                                const sValue* new_value) override
    {
        calls.push_back(
            {std::string(static_cast<const char*>(attr->get_key())), mode, new_value != nullptr});
        return vetoes && mode == vetoed ? 1 : 0;
    }
    // Lookups are const, so the hook is const as well and its counter has to be mutable.
    void signal_attribute_not_found(const sKey&) const override { ++not_found; }
    sAttributes* get_parent_attribs() const override { return parent; }
    sAttributes* get_pre_attribs() const override { return pre; }
    sAttributes* get_post_attribs() const override { return post; }
    sAttributes* get_post_attribs2() const override { return post2; }

    // One mode is refused at a time: a second call replaces the first. Tests use this to allow a
    // removal again, by vetoing add instead.
    void veto(sChangeCode::mode mode)
    {
        vetoes = true;
        vetoed = mode;
    }
    // The room in the pointer array, not the number of attributes held.
    int capacity() const { return attrs.get_capacity(); }
    // Puts an attribute in place, the hook not asked.
    sAttribute& put(const char* key, const sValue& value, long view = 0)
    {
        // The list takes the attribute over, so it must come from new. The reference handed back
        // is good until the list drops it.
        auto* attr = new sAttribute(sKey(key), value, view);
        const bool was = vetoes;
        // Vetoes are suspended during the add and then restored, so a test can call veto first and
        // still fill the list.
        vetoes = false;
        add(*attr);
        vetoes = was;
        // Wipes the whole record, including calls made before this put. Tests that count calls
        // therefore start from zero after their last put.
        calls.clear();
        return *attr;
    }

    std::vector<Call> calls;
    mutable int not_found = 0;
    // None of these sets is owned: the test must keep them alive for as long as the list is
    // searched.
    sAttributes* parent = nullptr;
    sAttributes* pre = nullptr;
    sAttributes* post = nullptr;
    sAttributes* post2 = nullptr;

private:
    bool vetoes = false;
    sChangeCode::mode vetoed = sChangeCode::mode::add;
};

// Records the typed-ancestor lookups that an element would answer.
class TypedSet : public sAttributes
{
public:
    // Answers any question with the same value and keeps what was asked for the test to compare.
    // The reference returned points into this set.
    const sValue& get_typed_parent_value(const sType& type, const sKey& key) const override
    {
        asked_type = type;
        asked_key = key;
        return answer;
    }
    mutable sType asked_type;
    mutable sKey asked_key;
    sValue answer{"typed"};
};

// Makes nil distinguishable from an empty text in the comparisons.
std::string text_of(const sValue& v)
{
    return v.is_nill() ? "(nil)" : v.get_string();
}

} // namespace

TEST(sAttributesTest, SetValueReportsVetoesByCode)
{
    using M = sChangeCode::mode;
    // The codes tell which step was refused: 1 for a change, 2 for an add, 0 when the value was
    // set. The last two rows veto the other mode, which must not get in the way.
    const struct
    {
        const char* name;
        bool existing;
        bool vetoes;
        M vetoed;
        int want_code;
        const char* want_value;
    } cases[] = {
        {"change vetoed", true, true, M::change, 1, "old"},
        {"add vetoed", false, true, M::add, 2, "(nil)"},
        {"change allowed", true, true, M::add, 0, "new"},
        {"add allowed", false, true, M::change, 0, "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSet list;
        if (c.existing)
            list.put("k", sValue("old"));
        if (c.vetoes)
            list.veto(c.vetoed);
        EXPECT_EQ(list.set_value(sKey("k"), sValue("new")), c.want_code);
        EXPECT_EQ(text_of(list.get_value(sKey("k"))), c.want_value);
        // Only the refused add leaves the list empty; a refused change keeps the old entry and its
        // value.
        EXPECT_EQ(list.get_n_attrs(), std::string(c.want_value) == "(nil)" ? 0 : 1);
        ASSERT_FALSE(list.calls.empty());
        EXPECT_EQ(list.calls.front().mode, c.existing ? M::change : M::add);
        // The hook gets the coming value separately only for a change. For an add the pointer is
        // null, and the mode and attribute are what it has to go by.
        EXPECT_EQ(list.calls.front().has_new_value, c.existing);
    }
}

// A hook that records each asking with the view of the attribute it is shown, and at the asking
// numbered put_at (from 1) gives the list an own "k" of its own (view 5, "hook").
class MeddlingSet : public sAttributes
{
public:
    // The view is copied at the moment of asking, because the attribute shown may be gone later.
    struct Ask
    {
        sChangeCode::mode mode;
        long view;
        bool has_new_value;
        bool operator==(const Ask&) const = default;
    };
    int signal_attribute_change(const sAttribute* attr, sChangeCode::mode mode,
                                const sValue* new_value) override
    {
        // Recorded before the comparison below, so the size is the number of the current asking,
        // counted from 1.
        asked.push_back({mode, attr->get_view(), new_value != nullptr});
        // This add calls the hook again from within the hook. The nested asking is already
        // numbered put_at + 1, so the condition fails there and the nesting ends after one step.
        if (int(asked.size()) == put_at)
            add(*new sAttribute(sKey("k"), sValue("hook"), 5));
        return 0;
    }
    sAttributes* get_post_attribs() const override { return post; }

    std::vector<Ask> asked;
    int put_at = 0;
    sAttributes* post = nullptr;
};

// A new key asks the hook twice (the second time from add), an own one once; what a hook adds
// meanwhile is found as a list searched after each asking would find it.
TEST(sAttributesTest, SetValueAsksTheHookInOrderAndSeesWhatItAdded)
{
    using M = sChangeCode::mode;
    using Ask = MeddlingSet::Ask;
    // With the hook adding "k" at the first asking, the record runs: the new key with view 0, the
    // hook's own add with view 5, the second asking, now with view 5 taken from the hook's entry,
    // then the removal of that entry. At the second asking the view is already settled as 0, so
    // the hook's 5 does not reach the final attribute.
    const struct
    {
        const char* name;
        bool existing;
        bool with_fallback;
        int put_at;
        std::vector<Ask> want_asked;
        long want_view;
    } cases[] = {
        {"new key", false, false, 0, {{M::add, 0, false}, {M::add, 0, false}}, 0},
        {"own key", true, false, 0, {{M::change, 0, true}}, 0},
        {"inherited key", false, true, 0, {{M::add, 0, false}, {M::add, 4, false}}, 4},
        {"hook adds the key when first asked", false, false, 1,
         {{M::add, 0, false}, {M::add, 5, false}, {M::add, 5, false}, {M::remove, 5, false}},
         5},
        {"hook adds the key when asked again", false, false, 2,
         {{M::add, 0, false}, {M::add, 0, false}, {M::add, 5, false}, {M::remove, 5, false}},
         0},
        {"hook adds the key, with a fallback", false, true, 1,
         {{M::add, 0, false}, {M::add, 5, false}, {M::add, 5, false}, {M::remove, 5, false}},
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sAttributes defaults;
        // View 4 differs from both the plain 0 and the hook's 5, so the final view tells which
        // source it came from.
        defaults.add(*new sAttribute(sKey("k"), sValue("default"), 4));
        MeddlingSet list;
        list.add(*new sAttribute(sKey("other"), sValue("1")));
        if (c.existing)
            list.add(*new sAttribute(sKey("k"), sValue("old")));
        if (c.with_fallback)
            list.post = &defaults;
        // Filling the list has asked the hook already. The record must be emptied before put_at is
        // set, because put_at is compared with the size of the record.
        list.asked.clear();
        list.put_at = c.put_at;

        EXPECT_EQ(list.set_value(sKey("k"), sValue("new")), 0);

        EXPECT_EQ(list.asked, c.want_asked);
        // Holds for the rows where the hook added its own "k" as well: that entry was replaced and
        // not kept beside the new one.
        EXPECT_EQ(list.get_n_attrs(), 2);
        const sAttribute* own = list.find(sKey("k"), 0);
        ASSERT_NE(own, nullptr);
        EXPECT_STREQ(own->get_value().get_string(), "new");
        EXPECT_EQ(own->get_view(), c.want_view);
        EXPECT_EQ(list.get_attr(1), own) << "appended after the others";
    }
}

// Adding a key the caller found missing asks the hook once; an own attribute of the key that the
// hook put there meanwhile is removed first, as add removes one.
TEST(sAttributesTest, AddAbsentRemovesWhatTheHookAddedMeanwhile)
{
    using M = sChangeCode::mode;
    using Ask = MeddlingSet::Ask;
    // Compared with set_value, the first asking is missing here, since the caller vouches that the
    // key is absent. If the hook adds the key all the same, its add and the removal of its entry
    // follow the one asking.
    const struct
    {
        const char* name;
        int put_at;
        std::vector<Ask> want_asked;
    } cases[] = {
        {"hook leaves the list", 0, {{M::add, 0, false}}},
        {"hook adds the key", 1, {{M::add, 0, false}, {M::add, 5, false}, {M::remove, 5, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeddlingSet list;
        list.add(*new sAttribute(sKey("other"), sValue("1")));
        list.asked.clear();
        list.put_at = c.put_at;
        auto* fresh = new sAttribute(sKey("k"), sValue("new"));

        list.add_absent(*fresh);

        EXPECT_EQ(list.asked, c.want_asked);
        EXPECT_EQ(list.get_n_attrs(), 2);
        // The list holds the very object passed in, not a copy of it.
        EXPECT_EQ(list.find(sKey("k"), 0), fresh);
        EXPECT_EQ(list.get_attr(1), fresh);
    }
}

TEST(sAttributesTest, SetValueOfAMovedValueTakesItsTextAndLeavesItNil)
{
    using M = sChangeCode::mode;
    // The last column says whether the text should end up in the list; in the vetoed rows it must
    // not.
    const struct
    {
        const char* name;
        bool existing;
        bool vetoes;
        M vetoed;
        int want_code;
        bool want_taken;
    } cases[] = {
        {"added", false, false, M::add, 0, true},
        {"changed", true, false, M::add, 0, true},
        {"add vetoed", false, true, M::add, 2, false},
        {"change vetoed", true, true, M::change, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSet list;
        if (c.existing)
            list.put("k", sValue("old"));
        if (c.vetoes)
            list.veto(c.vetoed);
        sValue value("new text");
        // Remembers where the text lies. Finding the same address in the list afterwards proves
        // that it was handed over and not copied.
        const char* text = value.get_pointer();

        EXPECT_EQ(list.set_value(sKey("k"), std::move(value)), c.want_code);

        // Holds for the vetoed rows too: a moved value is used up even if the list refuses it, so
        // a caller who may need the text again has to pass a copy.
        EXPECT_TRUE(value.is_nill());
        const sAttribute* own = list.find(sKey("k"), 0);
        if (c.want_taken) {
            ASSERT_NE(own, nullptr);
            EXPECT_EQ(own->get_value().get_pointer(), text);
        } else {
            EXPECT_EQ(text_of(list.get_value(sKey("k"))), c.existing ? "old" : "(nil)");
        }
    }
    // A value passed as it stands is copied and stays the caller's.
    TestSet list;
    const sValue kept("kept");
    EXPECT_EQ(list.set_value(sKey("k"), kept), 0);
    EXPECT_STREQ(kept.get_pointer(), "kept");
    // The list's text lies at another address, so a later change of one cannot show in the other.
    EXPECT_NE(list.find(sKey("k"), 0)->get_value().get_pointer(), kept.get_pointer());
}

TEST(sAttributesTest, NewAttributeTakesViewAndTypeFromWhicheverFallbackHoldsTheKey)
{
    enum class From { pre, post, further, further_past_post, none };
    const struct
    {
        const char* name;
        From from;
        long want_view;
    } cases[] = {
        {"pre-fallback", From::pre, 4},
        {"post-fallback", From::post, 4},
        {"further set", From::further, 4},
        {"further set, past a post-fallback without the key", From::further_past_post, 4},
        {"no fallback", From::none, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSet defaults, other, list;
        // put returns the attribute in the list, which is why the type can still be set on it
        // here.
        defaults.put("k", sValue("default"), 4).set_type(sType("Colour"));
        // A fallback that lacks the key: its view of 7 must not end up on the new attribute.
        other.put("other", sValue("x"), 7);
        if (c.from == From::pre)
            list.pre = &defaults;
        else if (c.from == From::post)
            list.post = &defaults;
        else if (c.from == From::further)
            list.post2 = &defaults;
        else if (c.from == From::further_past_post) {
            // The nearer set has no "k", so the search has to go on to the further one to reach
            // view 4.
            list.post = &other;
            list.post2 = &defaults;
        }

        EXPECT_EQ(list.set_value(sKey("k"), sValue("mine")), 0);

        const sAttribute* own = list.find(sKey("k"), 0);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->get_view(), c.want_view);
        // Compares two conditions: the type is taken over exactly when some fallback held the key.
        EXPECT_EQ(own->get_type() == sType("Colour"), c.from != From::none);
    }
}

// The quick path is open just when neither the list nor a fallback has the key. In the other rows
// the hook has to be asked as set_value asks it.
TEST(sAttributesTest, SetNewValueAppendsUnaskedOnlyToAListWithoutTheKeyOrFallbacks)
{
    using M = sChangeCode::mode;
    const struct
    {
        const char* name;
        bool existing;
        bool with_fallback;
        bool want_asked;
        const char* want_value;
        long want_view;
    } cases[] = {
        {"fresh key, no fallbacks: appended unasked", false, false, false, "new", 0},
        {"own key: changed as set_value changes it", true, false, true, "new", 0},
        {"fallback holds the key: its view taken", false, true, true, "new", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSet defaults, list;
        defaults.put("k", sValue("default"), 4);
        if (c.with_fallback)
            list.post = &defaults;
        // Gives the list an entry ahead of "k", which serves both as the source of an earlier tick
        // and to show that "k" comes second.
        list.put("first", sValue("1"));
        if (c.existing)
            list.put("k", sValue("old"));
        const sTick before = list.find(sKey("first"), 0)->get_last_changed();
        sValue value("new");

        EXPECT_EQ(list.set_new_value(sKey("k"), std::move(value)), 0);

        EXPECT_TRUE(value.is_nill());
        // put emptied the record, so any call found now was made by set_new_value.
        EXPECT_EQ(!list.calls.empty(), c.want_asked);
        if (c.want_asked) {
            EXPECT_EQ(list.calls.front().mode, c.existing ? M::change : M::add);
        }
        const sAttribute* own = list.find(sKey("k"), 0);
        ASSERT_NE(own, nullptr);
        EXPECT_STREQ(own->get_value().get_string(), c.want_value);
        EXPECT_EQ(own->get_view(), c.want_view);
        EXPECT_EQ(own->get_group(), &list);
        // Even the entry appended unasked takes a new tick, or writers that filter by change would
        // pass over it.
        EXPECT_TRUE(own->has_changed(before));
        EXPECT_EQ(list.get_n_attrs(), 2);
        EXPECT_EQ(list.get_attr(1), own);
    }
}

TEST(sAttributesTest, SetNewValueKeepsTheIndexOfALongListInStep)
{
    TestSet list;
    // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
    // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    for (int i = 0; i < 40; ++i)
        list.put(("k" + std::to_string(i)).c_str(), sValue(i));
#pragma GCC diagnostic pop
    ASSERT_NE(list.find(sKey("k39"), 0), nullptr); // the index is made here
    // The key arrives after the index was built, so appending must enter it there too.
    EXPECT_EQ(list.set_new_value(sKey("fresh"), sValue("f")), 0);
    // If the index had missed the first call, this one would append a duplicate and the count
    // below would be 42 instead of 41.
    EXPECT_EQ(list.set_new_value(sKey("fresh"), sValue("g")), 0);
    ASSERT_NE(list.find(sKey("fresh"), 0), nullptr);
    EXPECT_STREQ(list.find(sKey("fresh"), 0)->get_value().get_string(), "g");
    EXPECT_EQ(list.get_n_attrs(), 41);
}

TEST(sAttributesTest, AppendNewAppendsEveryValueInOrder)
{
    // A short list made for them, and a long one whose index by key is made before.
    for (const int before : {0, 40}) {
        SCOPED_TRACE(before);
        TestSet list;
        // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
        // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        for (int i = 0; i < before; ++i)
            list.put(("k" + std::to_string(i)).c_str(), sValue(i));
#pragma GCC diagnostic pop
        if (before > 0) {
            ASSERT_NE(list.find(sKey("k39"), 0), nullptr);
        }
        list.calls.clear();
        // Read before the append, so that has_changed against it is true for each of the four.
        const sTick start(sTick::current());
        const sKey keys[] = {sKey("name"), sKey("count"), sKey("empty"), sKey("none")};
        // An empty text and a nil value are both included, because the list has to keep them
        // apart.
        sValue values[] = {sValue("a name of some length"), sValue(3L), sValue(""), sValue()};
        // Key and value belong together by position. The values are moved out of the array, the
        // keys are left for the comparisons below.
        list.append_new(keys, values, 4);
        // Read at once, before anything else can advance the counter that the last attribute is
        // compared with.
        const unsigned long after_append = sTick::current();

        for (const sValue& value : values)
            EXPECT_TRUE(value.is_nill());
        // Each took a tick of its own, in the order appended, the last the counter's own: a
        // change after them takes a later one.
        for (int i = 1; i < 4; ++i)
            EXPECT_GT(list.get_attr(before + i)->get_last_changed(),
                      list.get_attr(before + i - 1)->get_last_changed());
        EXPECT_EQ(static_cast<unsigned long>(list.get_attr(before + 3)->get_last_changed()),
                  after_append);
        EXPECT_TRUE(list.calls.empty()); // the hook is not asked
        ASSERT_EQ(list.get_n_attrs(), before + 4);
        for (int i = 0; i < 4; ++i) {
            const sAttribute* attr = list.get_attr(before + i);
            EXPECT_EQ(attr->get_key(), keys[i]);
            EXPECT_EQ(attr->get_group(), &list);
            EXPECT_TRUE(attr->has_changed(start));
            // Each key is looked up as well as read by position; in the long list this shows that
            // the existing index learned the four new keys.
            EXPECT_EQ(list.find(keys[i], 0), attr);
        }
        EXPECT_STREQ(list.get_value(sKey("name")).get_string(), "a name of some length");
        EXPECT_EQ(static_cast<long>(list.get_value(sKey("count"))), 3L);
        EXPECT_TRUE(list.get_value(sKey("empty")).is_empty());
        EXPECT_FALSE(list.get_value(sKey("empty")).is_nill());
        EXPECT_TRUE(list.find(sKey("none"), 0)->get_value().is_nill());
        if (before > 0) {
            // An entry from before the append must still be found through the index.
            EXPECT_STREQ(list.get_value(sKey("k39")).get_string(), "39");
        }
    }
}

TEST(sAttributesTest, SetValueChangeAdvancesTheTick)
{
    TestSet list;
    sAttribute& attr = list.put("k", sValue(1L));
    // Taken after the put, so only the changes below are later than it.
    const sTick before = sTick::current();
    EXPECT_EQ(list.set_value(sKey("k"), sValue(2L)), 0);
    // The reference from put is still good, because set_value changes an own attribute in place.
    EXPECT_TRUE(attr.has_changed(before));
    EXPECT_EQ(long(attr.get_value()), 2);
    EXPECT_EQ(list.set_value(sKey("j"), sValue(3L)), 0);
    EXPECT_TRUE(list.find(sKey("j"), 0)->has_changed(before));
    // Adding "j" advanced the counter once more, so it now stands above the tick of "k".
    EXPECT_GT(sTick::current(), (unsigned long)attr.get_last_changed());
}

TEST(sAttributesTest, RemoveValueReportsAbsenceAndVeto)
{
    TestSet list;
    // Code 1 means there was no such key, 2 that the hook refused, 0 that the attribute was
    // removed.
    EXPECT_EQ(list.remove_value(sKey("k")), 1);
    list.put("k", sValue(1L));
    list.veto(sChangeCode::mode::remove);
    EXPECT_EQ(list.remove_value(sKey("k")), 2);
    EXPECT_EQ(list.get_n_attrs(), 1);
    // Vetoing add lifts the veto on remove, as the set refuses one mode at a time.
    list.veto(sChangeCode::mode::add);
    EXPECT_EQ(list.remove_value(sKey("k")), 0);
    EXPECT_EQ(list.get_n_attrs(), 0);
    // The refused removal and the one that succeeded; put emptied the record just before them.
    ASSERT_EQ(list.calls.size(), 2u);
    EXPECT_EQ(list.calls.back().mode, sChangeCode::mode::remove);
}

TEST(sAttributesTest, LookupOrderIsPreOwnPostThenFurther)
{
    // Each row takes away the winner of the row before, so the next source in the order has to
    // step in.
    const struct
    {
        bool in_pre, in_own, in_post, in_post2;
        const char* want;
    } cases[] = {
        {true, true, true, true, "pre"},       {false, true, true, true, "own"},
        {false, false, true, true, "post"},    {false, false, false, true, "post2"},
        {false, false, false, false, "(nil)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        TestSet pre, post, post2, list;
        list.pre = &pre;
        list.post = &post;
        list.post2 = &post2;
        if (c.in_pre)
            pre.put("k", sValue("pre"));
        if (c.in_own)
            list.put("k", sValue("own"));
        if (c.in_post)
            post.put("k", sValue("post"));
        if (c.in_post2)
            post2.put("k", sValue("post2"));
        EXPECT_EQ(text_of(list.get_value(sKey("k"))), c.want);
        // A second argument of 0 limits the question to the list's own attributes, whatever the
        // fallbacks hold.
        EXPECT_EQ(list.has_value(sKey("k"), 0), c.in_own);
        // The asking list reports a miss once, and only after all four sources came up empty.
        EXPECT_EQ(list.not_found, std::string(c.want) == "(nil)" ? 1 : 0);
    }
}

TEST(sAttributesTest, FallbacksAreSearchedWithTheirOwnFallbacks)
{
    TestSet deepest, middle, list;
    deepest.put("k", sValue("deep"));
    middle.post = &deepest;
    list.post = &middle;
    // The list has middle as its fallback and middle has nothing itself, so the value comes from
    // the fallback of the fallback.
    EXPECT_EQ(text_of(list.get_value(sKey("k"))), "deep");
    EXPECT_EQ(list.find(sKey("k"), 0), nullptr);
}

TEST(sAttributesTest, SettingAnInheritedKeyMakesAnOwnCopyOfItsViewAndType)
{
    TestSet defaults, list;
    list.post = &defaults;
    sAttribute& inherited = defaults.put("k", sValue("default"), 4);
    inherited.set_type(sType("Colour"));

    EXPECT_EQ(list.set_value(sKey("k"), sValue("mine")), 0);
    const sAttribute* own = list.find(sKey("k"), 0);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, &inherited);
    EXPECT_EQ(own->get_view(), 4);
    EXPECT_EQ(own->get_type(), sType("Colour"));
    EXPECT_EQ(own->get_group(), &list);
    // Setting the value through the list must leave the shared default alone, because other lists
    // may read it.
    EXPECT_STREQ(inherited.get_value().get_string(), "default");
    EXPECT_EQ(defaults.get_n_attrs(), 1);
}

TEST(sAttributesTest, AliasInADefaultReadsTheAskingList)
{
    TestSet defaults, list;
    list.post = &defaults;
    defaults.put("width", sValue(1L));
    // The default "shown" has no value of its own and stands for whatever "width" is in the list
    // being asked.
    defaults.put("shown", sValue()).set_alias(sKey("width"));
    list.put("width", sValue(2L));
    // The alias found in the defaults is resolved from the list where the lookup began, which
    // gives its own 2. Asked directly, the defaults use their own width of 1.
    EXPECT_EQ(long(list.get_value(sKey("shown"))), 2);
    EXPECT_EQ(long(defaults.get_value(sKey("shown"))), 1);
}

TEST(sAttributesTest, AliasesChainAndCyclesGiveNil)
{
    TestSet list;
    list.put("a", sValue()).set_alias(sKey("b"));
    list.put("b", sValue()).set_alias(sKey("c"));
    list.put("c", sValue(5L));
    EXPECT_EQ(long(list.get_value(sKey("a"))), 5);

    // Both have values of their own, yet neither is returned: an alias takes precedence, and a
    // ring of aliases never reaches a value.
    list.put("x", sValue("own x")).set_alias(sKey("y"));
    list.put("y", sValue("own y")).set_alias(sKey("x"));
    EXPECT_TRUE(list.get_value(sKey("x")).is_nill());
}

TEST(sAttributesTest, CyclicFallbacksFindNothing)
{
    // From a the search goes to b and from b back to a, so a missing key would go round forever if
    // the search did not notice.
    TestSet a, b;
    a.post = &b;
    b.pre = &a;
    a.put("k", sValue(1L));
    EXPECT_TRUE(a.get_value(sKey("missing")).is_nill());
    EXPECT_EQ(long(b.get_value(sKey("k"))), 1);
}

TEST(sAttributesTest, LongChainsResolveAndACycleAtTheirEndFindsNothing)
{
    // Far longer than any guess at a depth limit would allow.
    const int n = 200;
    const struct
    {
        const char* chain;
        // Chooses which of the three links the chain is made of; the rest of the test is the same
        // for all.
        void (*link)(TestSet& from, TestSet& to);
    } cases[] = {
        {"post-fallbacks", [](TestSet& f, TestSet& t) { f.post = &t; }},
        {"pre-fallbacks", [](TestSet& f, TestSet& t) { f.pre = &t; }},
        {"further sets", [](TestSet& f, TestSet& t) { f.post2 = &t; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chain);
        // Made at full size at once: the sets point at each other, and a vector that grew would
        // move them.
        std::vector<TestSet> sets(n);
        for (int i = 0; i + 1 < n; ++i)
            c.link(sets[i], sets[i + 1]);
        // Only the last of the 200 sets holds the key, so finding it from the first means passing
        // through every link.
        sets.back().put("k", sValue(7L));
        EXPECT_EQ(long(sets.front().get_value(sKey("k"))), 7);
        EXPECT_NE(sets.front().find(sKey("k"), 1), nullptr);

        // Closes the chain to a ring. The key is still met before the ring comes round, while a
        // missing one sends the search past its own starting point.
        c.link(sets.back(), sets.front());
        EXPECT_EQ(long(sets.front().get_value(sKey("k"))), 7);
        EXPECT_TRUE(sets[n / 2].get_value(sKey("missing")).is_nill());
        EXPECT_EQ(sets[n / 2].find(sKey("missing"), 1), nullptr);
    }
}

TEST(sAttributesTest, AnOwnAttributeBeyondTheNestingBoundIsNotFound)
{
    // Lookups nest at most 2048 deep: a chain of defaults is followed to its 2048th set, the
    // asked value counting as one level; an own attribute beyond that is not found, also where
    // it is the first thing its set is asked (a set without a pre-fallback).
    const struct
    {
        // By find, 2048 sets use up the 2048 levels and 2049 are one too many. By value the asking
        // itself takes a level, so the limit falls between 2047 and 2048 sets.
        int sets;
        bool by_value;
        bool found;
    } cases[] = {{2048, false, true}, {2049, false, false}, {2047, true, true}, {2048, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.sets) + (c.by_value ? " by value" : " by find"));
        std::vector<TestSet> sets(static_cast<std::size_t>(c.sets));
        for (std::size_t i = 0; i + 1 < sets.size(); ++i)
            sets[i].post = &sets[i + 1];
        // Placed in the last set, so whether it is found depends on the length of the chain alone.
        sets.back().put("k", sValue(7L));
        if (c.by_value)
            EXPECT_EQ(sets.front().get_value(sKey("k")).is_nill(), !c.found);
        else
            EXPECT_EQ(sets.front().find(sKey("k"), 1) != nullptr, c.found);
        // The bound holds per lookup: the next one nests from the top again.
        EXPECT_EQ(long(sets.back().get_value(sKey("k"))), 7);
    }
}

TEST(sAttributesTest, LongAliasChainsResolve)
{
    // Followed link after link: the longest chains cost time linear in their length and no
    // stack; beyond the bound the lookup finds nothing.
    const struct
    {
        // n attributes make n - 1 links: with 10001 the value lies behind 10000 links and is
        // found, with 10002 it lies one link further and is not.
        int n;
        long want; // 0: nothing found
    } cases[] = {{63, 7}, {1000, 7}, {10001, 7}, {10002, 0}, {50000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        TestSet list;
        // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
        // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        for (int i = 0; i + 1 < c.n; ++i)
            list.put(("a" + std::to_string(i)).c_str(), sValue())
                .set_alias(sKey(("a" + std::to_string(i + 1)).c_str()));
        list.put(("a" + std::to_string(c.n - 1)).c_str(), sValue(7L));
#pragma GCC diagnostic pop
        // Started after the list is filled, so the limit below covers the lookups and not the
        // making of up to 50000 attributes.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(long(list.get_value(sKey("a0"))), c.want);
        // A nil value also reads as 0 when converted to a number, so being nil is checked on its
        // own.
        EXPECT_EQ(list.get_value(sKey("a0")).is_nill(), c.want == 0);

        // Through a default: every alias is looked up again from the asking list.
        TestSet asking;
        asking.post = &list;
        EXPECT_EQ(long(asking.get_value(sKey("a0"))), c.want);
        // One limit for all the lookups above, through the default as well. A cost growing with
        // the square of the length would stand out in the longest rows.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    }
}

// Counted from the child, "parent:width" is the parent's 20 and "parent:parent:width" the
// grandparent's 10. One word more leads past the grandparent, who has no parent, and gives nil.
TEST(sAttributesTest, ParentAliasesClimbOneLevelPerWord)
{
    TestSet grandparent, parent, child;
    grandparent.put("width", sValue(10L));
    parent.put("width", sValue(20L));
    parent.parent = &grandparent;
    child.parent = &parent;
    const struct
    {
        const char* alias;
        bool parent_has_parent;
        const char* want;
    } cases[] = {
        {"parent:parent:width", true, "10"},     {"parent:width", true, "20"},
        {"parent:parent:width", false, "(nil)"}, {"parent:parent:parent:width", true, "(nil)"},
        {"parent:parent", true, "(nil)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alias);
        // Set anew in each row, because the parent is shared by all of them and an earlier row may
        // have cut it off.
        parent.parent = c.parent_has_parent ? &grandparent : nullptr;
        // Lives for one pass only; the child is pointed at the new holder before it is asked.
        TestSet holder;
        holder.put("w", sValue()).set_alias(sKey(c.alias));
        child.post = &holder; // read through a default: the levels count from the child
        EXPECT_EQ(text_of(child.get_value(sKey("w"))), c.want);
    }
}

TEST(sAttributesTest, TypedAliasAsksForTheNearestAncestorOfTheType)
{
    TypedSet list;
    auto* attr = new sAttribute(sKey("w"), sValue());
    // A word before the colon other than "parent" is taken as a type: the list is asked for
    // "width" of the nearest "Folder" above it.
    attr->set_alias(sKey("Folder:width"));
    list.add(*attr);
    EXPECT_STREQ(list.get_value(sKey("w")).get_string(), "typed");
    EXPECT_EQ(list.asked_type, sType("Folder"));
    EXPECT_EQ(list.asked_key, sKey("width"));

    sAttributes plain;
    auto* plain_attr = new sAttribute(sKey("w"), sValue("own"));
    plain_attr->set_alias(sKey("Folder:width"));
    plain.add(*plain_attr);
    // The attribute's own text is not used as a substitute when the alias leads nowhere.
    EXPECT_TRUE(plain.get_value(sKey("w")).is_nill()) << "a plain list has no typed ancestors";
}

TEST(sAttributesTest, AddReplacesTheAttributeOfTheSameKey)
{
    TestSet list;
    list.put("k", sValue(1L));
    // The list takes this object itself and deletes the one it held under the key, so pointers to
    // the old one must not be used afterwards.
    auto* second = new sAttribute(sKey("k"), sValue(2L));
    list << *second;
    EXPECT_EQ(list.get_n_attrs(), 1);
    EXPECT_EQ(list.find(sKey("k"), 0), second);
    EXPECT_EQ(second->get_group(), &list);
    ASSERT_EQ(list.calls.size(), 2u);
    // The add is asked first and the removal of the old entry second, so a refused add costs the
    // list nothing.
    EXPECT_EQ(list.calls[0].mode, sChangeCode::mode::add);
    EXPECT_EQ(list.calls[1].mode, sChangeCode::mode::remove);
}

TEST(sAttributesTest, AddWhoseReplacementIsVetoedKeepsTheOldAttribute)
{
    TestSet list;
    sAttribute& first = list.put("k", sValue(1L));
    // Only the removal is refused. The add itself is allowed, so what stops it is the old entry
    // that cannot be taken out.
    list.veto(sChangeCode::mode::remove);
    sAttribute second(sKey("k"), sValue(2L)); // refused, so the caller keeps it
    list.add(second);
    EXPECT_EQ(list.get_n_attrs(), 1);
    EXPECT_EQ(list.find(sKey("k"), 0), &first);
    // No group means no list owns it, which matters here because it lives on the stack and must
    // not be deleted by a list.
    EXPECT_EQ(second.get_group(), nullptr);
}

TEST(sAttributesTest, AddVetoedLeavesTheAttributeWithTheCaller)
{
    TestSet list;
    list.veto(sChangeCode::mode::add);
    // A local object: had the refused add taken it over, the list would later delete something
    // that never came from new.
    sAttribute attr(sKey("k"), sValue(1L));
    list.add(attr);
    EXPECT_EQ(list.get_n_attrs(), 0);
    EXPECT_EQ(attr.get_group(), nullptr);
}

TEST(sAttributesTest, AddingAHeldAttributeAgainChangesNothing)
{
    TestSet list;
    sAttribute& attr = list.put("k", sValue(1L));
    // The key is already held by this same object. Treating it as a replacement would remove and
    // delete the attribute that is being added.
    list.add(attr);
    EXPECT_EQ(list.get_n_attrs(), 1);
    EXPECT_EQ(list.find(sKey("k"), 0), &attr);
    EXPECT_EQ(long(attr.get_value()), 1);
    EXPECT_TRUE(list.calls.empty());
}

TEST(sAttributesTest, AnAttributeHeldByAnotherListIsRefusedAndStaysThere)
{
    const struct
    {
        const char* how;
        // Both ways of adding are run through one function type, so they are held to the same
        // rule.
        void (*add)(TestSet& list, sAttribute& attr);
        bool list_has_the_key; // the refusal must not remove the list's own attribute either
    } cases[] = {
        {"add", [](TestSet& l, sAttribute& a) { l.add(a); }, false},
        {"operator<<", [](TestSet& l, sAttribute& a) { l << a; }, false},
        {"add over an own attribute of the key", [](TestSet& l, sAttribute& a) { l.add(a); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Both lists die at the end of the pass: an attribute owned by both is deleted twice.
        TestSet holder, list;
        sAttribute& held = holder.put("k", sValue("held"));
        if (c.list_has_the_key)
            list.put("k", sValue("own"));

        // The attribute still belongs to holder, and its group pointer is what tells the list so.
        // To move one between lists it has to be copied.
        c.add(list, held);
        EXPECT_EQ(held.get_group(), &holder);
        EXPECT_EQ(holder.find(sKey("k"), 0), &held);
        // In the last row the list has its own "k", which has to survive the refusal.
        EXPECT_EQ(list.get_n_attrs(), c.list_has_the_key ? 1 : 0);
        EXPECT_NE(list.find(sKey("k"), 0), &held);
        EXPECT_TRUE(list.calls.empty()) << "a refusal asks no hook";
    }
}

TEST(sAttributesTest, RemoveOfAnEqualCopyRemovesTheOwnEntry)
{
    TestSet list, other;
    list.put("k", sValue("v"));
    sAttribute& elsewhere = other.put("k", sValue("v"));
    // The entry to remove is matched by equal key and value, not by address, so an attribute from
    // another list can name it.
    list >> elsewhere;
    EXPECT_EQ(list.get_n_attrs(), 0);
    EXPECT_EQ(elsewhere.get_group(), &other) << "the attribute passed in stays in its own list";
    EXPECT_EQ(other.get_n_attrs(), 1);

    list.put("k", sValue("v"));
    // The same key with another value is not equal, so nothing is removed.
    sAttribute different(sKey("k"), sValue("w"));
    list.remove(different);
    EXPECT_EQ(list.get_n_attrs(), 1);
}

TEST(sAttributesTest, RemoveVetoedKeepsTheAttribute)
{
    TestSet list;
    sAttribute& attr = list.put("k", sValue(1L));
    list.veto(sChangeCode::mode::remove);
    list.remove(attr);
    EXPECT_EQ(list.get_n_attrs(), 1);
    EXPECT_EQ(attr.get_group(), &list);
}

// An own entry goes only if the view asked for matches and a default has an equal value. An entry
// that differs, or that has no default, carries information and stays.
TEST(sAttributesTest, TrimRemovesOnlyWhatRepeatsTheDefault)
{
    TestSet defaults, list;
    defaults.put("same", sValue("1"));
    defaults.put("differs", sValue("1"));
    defaults.put("numeric", sValue(2L));
    defaults.put("viewed", sValue("v"));
    list.put("same", sValue("1"));
    list.put("differs", sValue("2"));
    // The text "2" equals the number 2 held by the default, so this entry counts as a repetition.
    list.put("numeric", sValue("2"));
    list.put("own only", sValue("x"));
    // The default of the same key has view 0. The value alone is compared with it, so the view of
    // 4 does not save the entry.
    list.put("viewed", sValue("v"), 4);

    list.trim_attribs(0); // without a default nothing happens
    EXPECT_EQ(list.get_n_attrs(), 5);

    list.post = &defaults;
    list.trim_attribs(2);
    EXPECT_EQ(list.get_n_attrs(), 5) << "view 2 matches none of them";
    // Selects the one entry with view 4; those with view 0 wait for the call after it.
    list.trim_attribs(4);
    EXPECT_FALSE(list.has_value(sKey("viewed"), 0));
    list.trim_attribs(0);
    EXPECT_FALSE(list.has_value(sKey("same"), 0));
    EXPECT_FALSE(list.has_value(sKey("numeric"), 0));
    EXPECT_TRUE(list.has_value(sKey("differs"), 0));
    EXPECT_TRUE(list.has_value(sKey("own only"), 0));
    // Trimming takes from the list itself and leaves the defaults whole.
    EXPECT_EQ(defaults.get_n_attrs(), 4);
}

TEST(sAttributesTest, CapacityGrowsAndShrinksInSixteens)
{
    TestSet list;
    EXPECT_EQ(list.capacity(), 0);
    list.put("k0", sValue(0L));
    // Capacities lie one below a multiple of sixteen: 0, then 15, then 31.
    EXPECT_EQ(list.capacity(), 15);
    // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
    // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    for (int i = 1; i < 15; ++i)
        list.put(("k" + std::to_string(i)).c_str(), sValue(long(i)));
#pragma GCC diagnostic pop
    EXPECT_EQ(list.capacity(), 15);
    // The sixteenth attribute no longer fits in 15 and forces the step to 31.
    list.put("k15", sValue(15L));
    EXPECT_EQ(list.get_n_attrs(), 16);
    EXPECT_EQ(list.capacity(), 31);
    // Leaves fifteen attributes, which fit the smaller size again, so the array shrinks at once.
    EXPECT_EQ(list.remove_value(sKey("k3")), 0);
    EXPECT_EQ(list.capacity(), 15);
    // The gap left by "k3" has been closed: the positions 0 to 14 are all filled and 15 is past
    // the end.
    for (int i = 0; i < 15; ++i)
        EXPECT_NE(list.get_attr(i), nullptr);
    EXPECT_EQ(list.get_attr(15), nullptr);
    EXPECT_EQ(list.get_attr(-1), nullptr);
}

TEST(sAttributesTest, ViewsSelectAttributesByExactValue)
{
    TestSet list;
    list.put("a", sValue(1L), 1);
    list.put("b", sValue(2L), 3);
    list.put("c", sValue(3L), 1);
    // Views are compared as whole numbers here, unlike has_view, which tests bits: the 3 of "b"
    // contains the bit 1, but "b" is not counted.
    EXPECT_EQ(list.get_n_attrs(1L), 2);
    EXPECT_EQ(list.get_n_attrs(3L), 1);
    EXPECT_EQ(list.get_n_attrs(2L), 0);
    // The position counts matching attributes only: among those of view 1, "a" is 0 and "c" is 1.
    EXPECT_EQ(list.get_attr(1, 1L)->get_key(), sKey("c"));
    EXPECT_EQ(list.get_attr(0, 3L)->get_key(), sKey("b"));
    EXPECT_EQ(list.get_attr(2, 1L), nullptr);
}

TEST(sAttributesTest, CopiesHoldTheirOwnAttributes)
{
    sAttributes original;
    auto* attr = new sAttribute(sKey("k"), sValue("v"), 2);
    attr->set_alias(sKey("other"));
    original.add(*attr);

    sAttributes copy(original);
    sAttributes assigned;
    // Content from before the assignment, which has to be gone afterwards; the count of 1 below
    // shows that it is.
    assigned.add(*new sAttribute(sKey("gone"), sValue(1L)));
    assigned = original;
    for (const sAttributes* list : {&copy, &assigned}) {
        ASSERT_EQ(list->get_n_attrs(), 1);
        const sAttribute* held = list->get_attr(0);
        EXPECT_NE(held, attr);
        EXPECT_EQ(held->get_group(), list);
        EXPECT_EQ(held->get_view(), 2);
        // A copied list loses the aliases, because copying an attribute leaves them out.
        EXPECT_EQ(held->get_alias(), sKey());
        EXPECT_STREQ(list->get_value(sKey("k")).get_string(), "v");
    }
    EXPECT_EQ(attr->get_group(), &original);
}

TEST(sAttributesTest, NilValueIsSharedAndNil)
{
    sAttributes list;
    // Compares addresses: a miss hands out one shared object. The reference does not depend on the
    // list, but a caller cannot tell a miss from a stored nil by its content.
    EXPECT_EQ(&list.get_value(sKey("absent")), &sAttributes::nil_value());
    EXPECT_TRUE(sAttributes::nil_value().is_nill());
}

// Long lists find their attributes by key through an index: whatever changes the list or a key
// in it, a lookup finds what a search of the list would, below and above that length.
TEST(sAttributesTest, LookupsAgreeWithTheListWhateverChangedIt)
{
    // One length well below the point where the index comes in and two above it, so the plain
    // search and the index have to give the same answers.
    for (int n : {4, 40, 400}) {
        SCOPED_TRACE(n);
        sAttributes list;
        auto key = [](int i) { return sKey(("lookup_" + std::to_string(i)).c_str()); };
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(list.set_value(key(i), sValue(long(i))), 0);
        ASSERT_EQ(list.get_n_attrs(), n);

        // Adding a key the list has replaces the old attribute in place of a second one.
        auto* again = new sAttribute(key(1), sValue("again"));
        list.add(*again);
        EXPECT_EQ(again->get_group(), &list);
        EXPECT_EQ(list.get_n_attrs(), n);
        EXPECT_EQ(list.find(key(1), 0), again);
        // Adding a held attribute again changes nothing.
        list.add(*again);
        EXPECT_EQ(list.get_n_attrs(), n);

        // A key changed in place is found under its new name only.
        sAttribute* renamed = list.find(key(2), 0);
        ASSERT_NE(renamed, nullptr);
        // The keys run from 0 to n - 1, so n + 7 is new to the list. The change is made on the
        // attribute, not through the list, and the index has to follow it.
        renamed->set_key(key(n + 7));
        EXPECT_EQ(list.find(key(2), 0), nullptr);
        EXPECT_EQ(list.find(key(n + 7), 0), renamed);
        // The old name is free again, so this appends a new attribute and the list grows to n + 1.
        EXPECT_EQ(list.set_value(key(2), sValue("back")), 0);
        EXPECT_EQ(list.get_n_attrs(), n + 1);

        // Removed attributes are gone; the others stay found.
        EXPECT_EQ(list.remove_value(key(n - 1)), 0);
        EXPECT_EQ(list.find(key(n - 1), 0), nullptr);
        // The second removal reports 1 for a key that is no longer there.
        EXPECT_EQ(list.remove_value(key(n - 1)), 1);
        EXPECT_EQ(list.get_value(key(0)), sValue(0L));
        EXPECT_EQ(list.get_value(key(2)), sValue("back"));

        // A copy finds its own attributes, not the original's.
        sAttributes copy(list);
        EXPECT_NE(copy.find(key(0), 0), list.find(key(0), 0));
        EXPECT_EQ(copy.find(key(0), 0)->get_group(), &copy);
        sAttributes assigned;
        // An entry of the same key from before the assignment: neither its value nor its place in
        // an index may survive.
        ASSERT_EQ(assigned.set_value(key(0), sValue("old")), 0);
        assigned = list;
        EXPECT_EQ(assigned.get_n_attrs(), list.get_n_attrs());
        EXPECT_EQ(assigned.find(key(0), 0)->get_group(), &assigned);
        EXPECT_EQ(assigned.get_value(key(0)), sValue(0L));

        // Every own attribute is found under its key, and as the last of its key.
        for (int i = 0; i < list.get_n_attrs(); ++i) {
            sAttribute* attr = list.get_attr(i);
            // No two attributes share a key at this point, so looking up the key at each position
            // must lead back to that very position.
            EXPECT_EQ(list.find(attr->get_key(), 0), attr) << i;
        }
    }
}

// An attribute renamed or overwritten in place can give a list two own attributes of one key:
// the later of them is the one found, also in a copy of the list, and after the earlier goes.
TEST(sAttributesTest, OfTwoOwnAttributesOfOneKeyTheLaterIsFound)
{
    const sKey type("dup_type");
    const sKey id("dup_id");
    const sKey other("dup_other");
    // Two ways to give a held attribute a key the list already has, both going past the list and
    // so past its replacing of equal keys.
    const std::vector<std::pair<const char*, void (*)(sAttribute&, const sKey&)>> ways = {
        {"renamed", [](sAttribute& attr, const sKey& key) { attr.set_key(key); }},
        {"assigned",
         [](sAttribute& attr, const sKey& key) {
             // The value is copied into a temporary before the attribute is overwritten, so only
             // the key really changes.
             attr = sAttribute(key, sValue(attr.get_value()));
         }},
    };
    for (const auto& [name, make_duplicate] : ways) {
        SCOPED_TRACE(name);
        sAttributes list;
        ASSERT_EQ(list.set_value(type, sValue("first")), 0);
        ASSERT_EQ(list.set_value(id, sValue(7L)), 0);
        ASSERT_EQ(list.set_value(other, sValue("later")), 0);
        sAttribute* later = list.find(other, 0);
        ASSERT_NE(later, nullptr);
        make_duplicate(*later, type);
        // Still three attributes: the rename did not push out the earlier holder of the key.
        ASSERT_EQ(list.get_n_attrs(), 3);
        EXPECT_EQ(list.find(type, 0), later);
        EXPECT_EQ(list.get_value(type), sValue("later"));
        EXPECT_EQ(list.get_value(id), sValue(7L));

        sAttributes copy(list);
        // The copy must pick the same one of the two, so it has to keep their order and must not
        // drop either.
        EXPECT_EQ(copy.get_value(type), sValue("later"));
        sAttributes assigned;
        ASSERT_EQ(assigned.set_value(id, sValue(1L)), 0);
        assigned = list;
        EXPECT_EQ(assigned.get_value(type), sValue("later"));

        // Setting the key changes the later one; with it gone, the earlier is found again.
        ASSERT_EQ(list.set_value(type, sValue("changed")), 0);
        // Only the later attribute is changed; the earlier keeps "first", which shows once the
        // later one is removed.
        EXPECT_EQ(later->get_value(), sValue("changed"));
        EXPECT_EQ(list.get_n_attrs(), 3);
        // Takes out one attribute and not both of the key.
        ASSERT_EQ(list.remove_value(type), 0);
        EXPECT_EQ(list.get_n_attrs(), 2);
        EXPECT_EQ(list.get_value(type), sValue("first"));
    }
}

TEST(sAttributesTest, ReservedListTakesItsAttributesInOneBlockOfThatSize)
{
    // Opens the protected array so that the test can read its capacity.
    struct Sized : sAttributes
    {
        int room() const { return attrs.get_capacity(); }
    };
    Sized list;
    list.reserve_attrs(3);
    // Exactly the number asked for, not the 15 an unreserved list starts with.
    EXPECT_EQ(list.room(), 3);
    EXPECT_EQ(list.set_new_value(sKey("a"), sValue("1")), 0);
    // Mixes both ways of setting, as each has to use the reserved room without a new allocation.
    EXPECT_EQ(list.set_value(sKey("b"), sValue(2L)), 0);
    EXPECT_EQ(list.set_new_value(sKey("c"), sValue("3")), 0);
    EXPECT_EQ(list.room(), 3);
    ASSERT_EQ(list.get_n_attrs(), 3);
    EXPECT_STREQ(list.get_value(sKey("a")).get_string(), "1");
    EXPECT_EQ(static_cast<long>(list.get_value(sKey("b"))), 2L);
    EXPECT_STREQ(list.get_attr(2)->get_value().get_string(), "3");
    // A fourth still finds room, and a removal leaves the others as they were.
    EXPECT_EQ(list.set_new_value(sKey("d"), sValue("4")), 0);
    EXPECT_EQ(list.remove_value(sKey("a")), 0);
    ASSERT_EQ(list.get_n_attrs(), 3);
    // "b" has moved up to the first place, so positions held from before a removal no longer fit.
    EXPECT_STREQ(list.get_attr(0)->get_key(), "b");
    EXPECT_STREQ(list.get_value(sKey("d")).get_string(), "4");
}
