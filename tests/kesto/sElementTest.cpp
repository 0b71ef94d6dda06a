/*
 * Checks how elements own, move, copy, find and destroy their children, and how values are looked
 * up through ancestors and default elements. Probe logs what it is told and can veto changes of
 * its children, LoggingManager logs the elements that sign off, and named builds labelled children
 * so that an order can be compared as text. A parent destroys the children it still holds, so the
 * tests delete by hand just what stands outside a tree. Counts are compared with a value taken
 * earlier, as get_count covers all live elements and not those of one test alone.
 */
#include <kesto/kesto.h>

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const sKey name_key("name");

// An element that logs what it is told and can veto the changes of its children.
class Probe : public sElement
{
public:
    Probe(std::string name, std::vector<std::string>* log = nullptr, const sType& t = sType())
        : sElement(t), name(std::move(name)), log(log)
    {
    }
    // Runs before the destructor of sElement, so "~name" enters the log before the element's own
    // children die and before it signs off with the manager.
    ~Probe() override
    {
        if (log)
            log->push_back("~" + name);
    }

    // Counts the question first, so vetoed changes are counted too. Where no veto is set the base
    // class decides, which matters for a null child: the base hook refuses it.
    int signal_element_change(const sElement* child, sChangeCode::mode mode) override
    {
        ++asked;
        if ((mode == sChangeCode::mode::add && veto_add) ||
            (mode == sChangeCode::mode::remove && veto_remove))
            return 1;
        return sElement::signal_element_change(child, mode);
    }
    // Logs before it passes the call on, so in the log an element stands ahead of the elements
    // below it.
    void invalidate(sElement* dying, int recurse) override
    {
        if (log)
            log->push_back("invalidate " + name);
        sElement::invalidate(dying, recurse);
    }

    std::string name;
    // Not owned and may be null; the destructor and invalidate then stay silent. The log must
    // outlive the element, since the destructor still writes to it.
    std::vector<std::string>* log;
    int asked = 0;
    bool veto_add = false;
    bool veto_remove = false;
};

// A manager that logs the elements signing off, by the names the test gives them.
class LoggingManager : public sElementManager
{
public:
    explicit LoggingManager(std::vector<std::string>* log) : log(log) {}
    // The element is dying when it signs off, so its address serves as the key and its attributes
    // are not read. An element without an entry in names is passed to the base class without a log
    // line.
    void signoff(sElement* element) override
    {
        auto it = names.find(element);
        if (it != names.end())
            log->push_back("signoff " + it->second);
        sElementManager::signoff(element);
    }

    std::map<const sElement*, std::string> names;
    std::vector<std::string>* log;
};

// With a parent the new element belongs to that parent and becomes its last child; with null it
// stays with the caller, who must delete it. The insert asks the parent's hook, so a Probe's
// counter has to be reset after its children are built.
sElement* named(sElement* parent, const char* name, const sType& t = sType())
{
    auto* e = new sElement(t);
    EXPECT_EQ(e->set_value(name_key, sValue(name)), 0);
    if (parent) {
        EXPECT_EQ(parent->insert(e), 0);
    }
    return e;
}

std::string name_of(const sElement* e)
{
    return e ? e->get_value(name_key).get_string() : "(null)";
}

std::vector<std::string> names_of_children(const sElement& e)
{
    std::vector<std::string> names;
    for (int i = 0; i < e.get_n_members(); ++i)
        names.push_back(name_of(e.get_member(i)));
    return names;
}

} // namespace

TEST(sElementTest, ChildChangesGiveTheirCodes)
{
    // A row gives the state of the vetoes, the change to try and its result. Code 0 means done, 1
    // that the element is not a child of this parent, and 2 that the hook said no. The number of
    // questions shows the order of the checks: removing a stranger gives 1 with no question asked,
    // so the search for the child comes before the hook.
    struct Case
    {
        const char* what;
        bool veto_add;
        bool veto_remove;
        // Acts on the guarded parent, which holds `own` and not `stranger`.
        std::function<int(Probe& parent, sElement* own, sElement* stranger)> act;
        int want_code;
        int want_asked;
        int want_children;
    };
    const Case cases[] = {
        {"insert of null is vetoed by the base hook", false, false,
         [](Probe& p, sElement*, sElement*) { return p.insert(nullptr); }, 2, 1, 1},
        {"insert_at of null likewise", false, false,
         [](Probe& p, sElement*, sElement*) { return p.insert_at(nullptr, 0); }, 2, 1, 1},
        {"vetoed insert", true, false, [](Probe& p, sElement*, sElement* s) { return p.insert(s); },
         2, 1, 1},
        {"insert", false, false, [](Probe& p, sElement*, sElement* s) { return p.insert(s); }, 0, 1,
         2},
        {"insert of a child keeps it", false, false,
         [](Probe& p, sElement* own, sElement*) { return p.insert(own); }, 0, 1, 1},
        {"remove of a non-child asks no hook", false, true,
         [](Probe& p, sElement*, sElement* s) { return p.remove(s); }, 1, 0, 1},
        {"destroy of a non-child asks no hook", false, true,
         [](Probe& p, sElement*, sElement* s) { return p.destroy(s); }, 1, 0, 1},
        {"remove of null", false, false,
         [](Probe& p, sElement*, sElement*) { return p.remove(nullptr); }, 1, 0, 1},
        {"vetoed remove", false, true,
         [](Probe& p, sElement* own, sElement*) { return p.remove(own); }, 2, 1, 1},
        {"vetoed destroy", false, true,
         [](Probe& p, sElement* own, sElement*) { return p.destroy(own); }, 2, 1, 1},
        {"remove", false, false, [](Probe& p, sElement* own, sElement*) { return p.remove(own); },
         0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probe parent("parent");
        sElement* own = named(&parent, "own");
        sElement stranger_parent;
        sElement* stranger = named(&stranger_parent, "stranger");
        // Building the parent has already asked the hook once, for "own". The counter is cleared,
        // and the vetoes are set just now, since a veto of additions would have kept "own" out.
        parent.asked = 0;
        parent.veto_add = c.veto_add;
        parent.veto_remove = c.veto_remove;

        EXPECT_EQ(c.act(parent, own, stranger), c.want_code);
        EXPECT_EQ(parent.asked, c.want_asked);
        EXPECT_EQ(parent.get_n_members(), c.want_children);
        // A refused or vetoed change leaves both children where they were.
        if (c.want_code != 0) {
            EXPECT_EQ(own->get_parent(), &parent);
            EXPECT_EQ(stranger->get_parent(), &stranger_parent);
        }
        // A successful remove hands the child back to the caller, so here the test has to delete
        // it. In the other rows the parent still holds it and destroys it.
        if (own->get_parent() != &parent)
            delete own;
    }
}

TEST(sElementTest, DestroyRunsTheChildsDestructor)
{
    std::vector<std::string> log;
    sElement parent;
    auto* child = new Probe("child", &log);
    ASSERT_EQ(parent.insert(child), 0);
    EXPECT_EQ(parent.destroy(child), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"~child"}));
    EXPECT_EQ(parent.get_n_members(), 0);
}

TEST(sElementTest, InsertMovesAChildWithoutAskingItsOldParent)
{
    Probe old_parent("old");
    Probe new_parent("new");
    auto* child = new sElement;
    ASSERT_EQ(old_parent.insert(child), 0);
    old_parent.asked = 0;
    // The veto would refuse a remove called on the old parent. The move succeeds all the same, so
    // a parent cannot hold on to a child through its hook when another parent takes it.
    old_parent.veto_remove = true;

    EXPECT_EQ(new_parent.insert(child), 0);
    EXPECT_EQ(old_parent.asked, 0);
    EXPECT_EQ(old_parent.get_n_members(), 0);
    EXPECT_EQ(child->get_parent(), &new_parent);
    EXPECT_EQ(new_parent.get_member(0), child);
}

TEST(sElementTest, InsertAtPlacesTheChildOrRefusesAnIndexBeyondTheCount)
{
    // With two children the places 0 to 2 are open, 2 being the end. An index of 3 or -1 gives
    // code 1, and x stays with its old parent.
    const struct
    {
        int index;
        int want_code;
        std::vector<std::string> want_children;
    } cases[] = {
        {0, 0, {"x", "p", "q"}}, {1, 0, {"p", "x", "q"}}, {2, 0, {"p", "q", "x"}},
        {3, 1, {"p", "q"}},      {-1, 1, {"p", "q"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        Probe parent("parent");
        named(&parent, "p");
        named(&parent, "q");
        sElement old_parent;
        sElement* x = named(&old_parent, "x");
        parent.asked = 0;

        EXPECT_EQ(parent.insert_at(x, c.index), c.want_code);
        EXPECT_EQ(names_of_children(parent), c.want_children);
        if (c.want_code == 0) {
            EXPECT_EQ(x->get_parent(), &parent);
            EXPECT_EQ(old_parent.get_n_members(), 0);
        } else {
            // The index is checked before the hook, so a refused place leads to no question.
            EXPECT_EQ(parent.asked, 0);
            EXPECT_EQ(x->get_parent(), &old_parent);
            EXPECT_EQ(old_parent.get_member(0), x);
        }
    }
}

// An element whose room for children was made just as large as its children keeps them in
// order and takes more children, at the end, in the middle or at the front, as before.
TEST(sElementTest, ChildrenStayInOrderAndMoreCanBeAddedAfterTheRoomIsFitted)
{
    Probe parent("parent");
    for (const char* name : {"a", "b", "c"})
        named(&parent, name);
    // Brings the room down to the three children held, so the next insert has to make room again
    // and must keep their order while doing so.
    parent.fit_members();
    EXPECT_EQ(names_of_children(parent), (std::vector<std::string>{"a", "b", "c"}));
    sElement* d = named(&parent, "d");
    sElement elsewhere;
    sElement* e = named(&elsewhere, "e");
    // The children go from a, b, c, d to a, e, b, c, d. After d is destroyed and f is added at the
    // end they are a, e, b, c, f.
    EXPECT_EQ(parent.insert_at(e, 1), 0);
    parent.fit_members();
    EXPECT_EQ(parent.destroy(d), 0);
    named(&parent, "f");
    EXPECT_EQ(names_of_children(parent), (std::vector<std::string>{"a", "e", "b", "c", "f"}));
    EXPECT_EQ(e->get_parent(), &parent);
    // The block of the children holds them in the same order.
    sElement* const* members = parent.get_members();
    ASSERT_NE(members, nullptr);
    std::vector<std::string> in_block;
    for (int i = 0; i < parent.get_n_members(); ++i)
        in_block.push_back(name_of(members[i]));
    EXPECT_EQ(in_block, (std::vector<std::string>{"a", "e", "b", "c", "f"}));
    // An element without children has nothing to fit.
    sElement leaf;
    leaf.fit_members();
    EXPECT_EQ(leaf.get_n_members(), 0);
    EXPECT_EQ(leaf.get_member(0), nullptr);
    EXPECT_EQ(leaf.get_members(), nullptr);
}

// An element given room for a number of children takes that many in one block, which stays
// where it is while they come; one more makes room as before, and all stay in order.
TEST(sElementTest, ReservedRoomTakesItsChildrenWithoutMovingThem)
{
    Probe parent("parent");
    named(&parent, "first");
    // More than the first step of a growing list holds.
    parent.reserve_members(40);
    // The address is taken after the reserve, which may itself move the children to a new block.
    // From here on it must stay the same until the 40 places are used up.
    sElement* const* reserved = parent.get_members();
    ASSERT_NE(reserved, nullptr);
    EXPECT_EQ(name_of(reserved[0]), "first");
    std::vector<std::string> names{"first"};
    // "first" already fills one of the 40 places, so the loop adds 39 more, named c1 to c39, and
    // the block is then exactly full.
    for (int i = 1; i < 40; ++i) {
        names.emplace_back(1, 'c');
        names.back() += std::to_string(i);
        named(&parent, names.back().c_str());
        EXPECT_EQ(parent.get_members(), reserved) << i;
    }
    names.push_back("beyond");
    // The 41st child goes beyond the reserved room. The block may move now, so just the order is
    // checked and no longer the address.
    named(&parent, "beyond");
    EXPECT_EQ(names_of_children(parent), names);
    // Room for fewer than it holds changes nothing.
    sElement* const* grown = parent.get_members();
    parent.reserve_members(3);
    EXPECT_EQ(parent.get_members(), grown);
    EXPECT_EQ(names_of_children(parent), names);
}

TEST(sElementTest, SetParentAtBeyondTheCountLeavesTheElementWhereItWas)
{
    sElement old_parent, new_parent;
    sElement* x = named(&old_parent, "x");
    // The new parent has no children, so 0 is the one open place and 1 is refused before x leaves
    // its old parent.
    EXPECT_EQ(x->set_parent_at(&new_parent, 1), 1);
    EXPECT_EQ(x->get_parent(), &old_parent);
    EXPECT_EQ(old_parent.get_n_members(), 1);
    EXPECT_EQ(new_parent.get_n_members(), 0);

    EXPECT_EQ(x->set_parent_at(&new_parent, 0), 0);
    EXPECT_EQ(x->get_parent(), &new_parent);
    EXPECT_EQ(old_parent.get_n_members(), 0);
}

TEST(sElementTest, AnElementNeverBecomesItsOwnAncestor)
{
    // On the chain root > mid > leaf; -1 stands for set_parent, which gives no code.
    const struct
    {
        const char* what;
        std::function<int(Probe& root, Probe& mid, Probe& leaf)> act;
        int want_code;
    } cases[] = {
        {"insert of itself", [](Probe&, Probe& m, Probe&) { return m.insert(&m); }, 3},
        {"insert of its parent", [](Probe& r, Probe& m, Probe&) { return m.insert(&r); }, 3},
        {"insert of its grandparent", [](Probe& r, Probe&, Probe& l) { return l.insert(&r); }, 3},
        {"insert of a childless one into itself",
         [](Probe&, Probe&, Probe& l) { return l.insert(&l); }, 3},
        {"set_parent_at of a childless one to itself",
         [](Probe&, Probe&, Probe& l) { return l.set_parent_at(&l, 0); }, 3},
        {"set_parent of a childless one to itself",
         [](Probe&, Probe&, Probe& l) {
             l.set_parent(&l);
             return -1;
         },
         -1},
        {"insert_at of itself", [](Probe&, Probe& m, Probe&) { return m.insert_at(&m, 0); }, 3},
        {"insert_at of an ancestor", [](Probe& r, Probe&, Probe& l) { return l.insert_at(&r, 0); },
         3},
        {"set_parent_at to itself", [](Probe&, Probe& m, Probe&) { return m.set_parent_at(&m, 0); },
         3},
        {"set_parent_at to a descendant",
         [](Probe& r, Probe&, Probe& l) { return r.set_parent_at(&l, 0); }, 3},
        {"set_parent to itself",
         [](Probe&, Probe& m, Probe&) {
             m.set_parent(&m);
             return -1;
         },
         -1},
        {"set_parent to a descendant",
         [](Probe& r, Probe&, Probe& l) {
             r.set_parent(&l);
             return -1;
         },
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made on the heap and not as locals: if a change did build a cycle, the test can then
        // leave the elements alone, while locals would be destroyed at the end of the round in any
        // case.
        auto* root = new Probe("root");
        auto* mid = new Probe("mid");
        auto* leaf = new Probe("leaf");
        ASSERT_EQ(root->insert(mid), 0);
        ASSERT_EQ(mid->insert(leaf), 0);
        // Building the chain has asked root and mid once each, so the counters start again from
        // zero before the change under test.
        root->asked = mid->asked = leaf->asked = 0;

        EXPECT_EQ(c.act(*root, *mid, *leaf), c.want_code);
        EXPECT_EQ(root->asked + mid->asked + leaf->asked, 0) << "a refused change asks nobody";
        const bool unchanged = root->get_parent() == nullptr && mid->get_parent() == root &&
                               leaf->get_parent() == mid && root->get_n_members() == 1 &&
                               mid->get_n_members() == 1 && leaf->get_n_members() == 0;
        EXPECT_TRUE(unchanged);
        if (!unchanged)
            continue; // a cycle cannot be destroyed: leaked rather than hung
        // The chain is whole: the leaf has two ancestors. Deleting root then frees all three
        // elements.
        EXPECT_EQ(leaf->get_level(), 2);
        delete root;
    }
}

namespace {

// Asked to take a child, first puts itself into that child: a hook may rearrange the tree.
class MovesIntoTheChild : public sElement
{
public:
    // Moves this element under the child before answering, and then lets the base class agree. A
    // check for cycles made before the hook is out of date by then, so the insert has to look at
    // the ancestors again after the answer. The cast is needed because the hook receives the child
    // as const.
    int signal_element_change(const sElement* child, sChangeCode::mode mode) override
    {
        if (mode == sChangeCode::mode::add && child)
            set_parent(const_cast<sElement*>(child));
        return sElement::signal_element_change(child, mode);
    }
};

} // namespace

TEST(sElementTest, AChildAHookMadeAnAncestorOfTheParentIsNotPutUnderIt)
{
    // The hook said yes, but the parent now lies under the child: the child stays where it was.
    auto* parent = new MovesIntoTheChild();
    auto* child = new sElement(sType("child"));
    // The code is 0 although the child was not placed, so the place of the child is read from
    // get_parent and not from the code.
    EXPECT_EQ(parent->insert(child), 0);
    EXPECT_EQ(parent->get_parent(), child);
    EXPECT_EQ(child->get_parent(), nullptr);
    EXPECT_EQ(parent->get_n_members(), 0);
    if (child->get_parent() != nullptr)
        return; // a cycle cannot be destroyed: leaked rather than hung
    // The parent now hangs under the child, so this one delete frees both.
    delete child;
}

TEST(sElementTest, PlacingAChildAlreadyHereRefusesAnIndexBeyondTheCountAndKeepsItsPlace)
{
    // The parent holds p, x and q, so 0 to 3 are accepted and 4, 99 and -1 are refused. An
    // accepted index does not reorder either: x stays between p and q even for 0 and 3.
    const struct
    {
        bool through_insert_at; // else set_parent_at
        int index;
        int want_code;
    } cases[] = {
        {true, 99, 1},  {true, 4, 1},  {true, -1, 1},  {true, 3, 0},  {true, 0, 0},
        {false, 99, 1}, {false, 4, 1}, {false, -1, 1}, {false, 3, 0}, {false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.through_insert_at ? "insert_at " : "set_parent_at ") +
                     std::to_string(c.index));
        Probe parent("parent");
        named(&parent, "p");
        sElement* x = named(&parent, "x");
        named(&parent, "q");
        // The three inserts asked the hook, and the check at the end counts just the question of
        // the change under test.
        parent.asked = 0;

        const int code = c.through_insert_at ? parent.insert_at(x, c.index)
                                             : x->set_parent_at(&parent, c.index);
        EXPECT_EQ(code, c.want_code);
        EXPECT_EQ(names_of_children(parent), (std::vector<std::string>{"p", "x", "q"}));
        EXPECT_EQ(x->get_parent(), &parent);
        // Only an insert_at that is not refused asks the hook; set_parent_at asks nobody.
        EXPECT_EQ(parent.asked, c.through_insert_at && c.want_code == 0 ? 1 : 0);
    }
}

TEST(sElementTest, DestroyingAllChildrenEndsDespiteAVetoOfRemoval)
{
    // Both ways take the last child first and do not let the veto stop them. The destructor also
    // tells the children that the parent dies before it destroys the first of them; destroy_all
    // gives no such notice to the children themselves.
    const struct
    {
        const char* how;
        std::function<void(Probe*)> destroy;
        std::vector<std::string> want_log; // the children go last first
    } cases[] = {
        {"destroy_all", [](Probe* p) { p->destroy_all(); }, {"~b", "~a"}},
        {"destructor", [](Probe* p) { delete p; }, {"invalidate a", "invalidate b", "~b", "~a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        std::vector<std::string> log;
        auto* parent = new Probe("parent");
        ASSERT_EQ(parent->insert(new Probe("a", &log)), 0);
        ASSERT_EQ(parent->insert(new Probe("b", &log)), 0);
        parent->veto_remove = true;
        const long before = sElement::get_count();

        c.destroy(parent);
        EXPECT_EQ(log, c.want_log);
        // Both ways lose the two children, and the destructor row loses the parent as well: before
        // - 2 for destroy_all, before - 3 for the destructor.
        EXPECT_EQ(sElement::get_count(), before - 2 - (c.how == std::string("destructor")));
        // After destroy_all the parent is still alive and belongs to the test, so it is deleted
        // here; the other row has deleted it already.
        if (c.how == std::string("destroy_all")) {
            EXPECT_EQ(parent->get_n_members(), 0);
            delete parent;
        }
    }
}

// A child may take a sibling with it as it goes (its own destructor deletes it) while their
// parent dies: each still leaves the parent as it goes, and every one goes once.
TEST(sElementTest, ChildrenThatTakeASiblingWithThemLeaveTheDyingParentEachOnce)
{
    struct TakesTheFirst : Probe
    {
        using Probe::Probe;
        // Runs while the parent is being destroyed. The children go last first, so c is gone, b is
        // dying and a is the first child. Deleting a from here changes the parent's list in the
        // middle of its own clearing, so the parent must read the list afresh after each child
        // instead of counting down a fixed number. b itself is still linked to the parent at this
        // point, which the log entry checks.
        ~TakesTheFirst() override
        {
            delete get_parent()->get_member(0);
            // Its parent holds it alone now.
            if (log)
                log->push_back(get_parent()->get_n_members() == 1 &&
                                       get_parent()->get_member(0) == this
                                   ? "b alone"
                                   : "b not alone");
        }
    };
    std::vector<std::string> log;
    auto* parent = new Probe("parent");
    ASSERT_EQ(parent->insert(new Probe("a", &log)), 0);
    ASSERT_EQ(parent->insert(new TakesTheFirst("b", &log)), 0);
    ASSERT_EQ(parent->insert(new Probe("c", &log)), 0);
    const long before = sElement::get_count();
    delete parent;
    // a is deleted from inside the destructor of b, so "~a" comes before "b alone", and b's own
    // "~b" follows when its base class is destroyed.
    EXPECT_EQ(log, (std::vector<std::string>{"invalidate a", "invalidate b", "invalidate c",
                                             "~c", "~a", "b alone", "~b"}));
    // Four elements are gone, the parent and its three children. A second destruction of a would
    // take the count lower still.
    EXPECT_EQ(sElement::get_count(), before - 4);
}

TEST(sElementTest, DestructorInvalidatesThenDestroysChildrenLastFirstThenSignsOff)
{
    std::vector<std::string> log;
    {
        // Lives in its own block and is there before the elements are made, so that it knows them
        // while they live. The block ends before the last check, which expects no manager to be
        // set any more.
        LoggingManager manager(&log);
        auto* root = new sElement;
        auto* a = new Probe("a", &log);
        auto* b = new Probe("b", &log);
        ASSERT_EQ(root->insert(a), 0);
        ASSERT_EQ(root->insert(b), 0);
        manager.names = {{root, "root"}, {a, "a"}, {b, "b"}};
        EXPECT_TRUE(manager.is_valid(root));

        delete root;
        // Both elements are deleted by now; their old addresses are passed just to ask whether the
        // manager still counts them as valid.
        EXPECT_FALSE(manager.is_valid(root));
        EXPECT_FALSE(manager.is_valid(a));
    }
    // First all children are told, then each child goes completely, destructor and sign-off,
    // before the next one starts. The root signs off last, when it has no children left.
    EXPECT_EQ(log, (std::vector<std::string>{"invalidate a", "invalidate b", "~b", "signoff b",
                                             "~a", "signoff a", "signoff root"}));
    EXPECT_EQ(sElement::mgr, nullptr);
}

TEST(sElementTest, CountFollowsTheLiveElements)
{
    const long before = sElement::get_count();
    {
        sElement root;
        named(named(&root, "a"), "a1");
        EXPECT_EQ(sElement::get_count(), before + 3);
        // Copying the root copies its whole subtree: root, a and a1 are 3 elements, and their
        // copies bring the count to 6 above the start.
        sElement copy(root);
        EXPECT_EQ(sElement::get_count(), before + 6);
    }
    EXPECT_EQ(sElement::get_count(), before);
}

TEST(sElementTest, LevelAndNearestParentOfAType)
{
    const sType folder("sElementTest.folder");
    const sType subfolder("sElementTest.subfolder");
    ASSERT_EQ(sElement::register_type(subfolder, folder), 0);
    sElement root(folder);
    sElement* mid = named(&root, "mid", subfolder);
    sElement* leaf = named(mid, "leaf", folder);

    EXPECT_EQ(root.get_level(), 0);
    EXPECT_EQ(leaf->get_level(), 2);
    EXPECT_EQ(leaf->find_parent(folder), mid) << "a derived type counts";
    EXPECT_EQ(leaf->find_parent(subfolder), mid);
    EXPECT_EQ(mid->find_parent(subfolder), nullptr) << "the element itself does not count";
    EXPECT_EQ(root.find_parent(sType()), nullptr);
    // An empty type fits every ancestor, so the search ends at the parent.
    EXPECT_EQ(leaf->find_parent(sType()), mid);
}

TEST(sElementTest, FindMemberSearchesFromTheLastChildAndEachSubtreeAfterItsChild)
{
    const sKey k("k");
    // Each row: the tree's elements as (name, parent index or -1 for the root's children, k),
    // then the deep flag and the expected hit.
    struct Node
    {
        const char* name;
        int parent;
        int k;
    };
    // The search goes from the last child to the first and, when deep, looks through a child's
    // subtree right after the child. With a(k=1), b(k=0) and b1(k=1) under b, it tries b, then b1,
    // and hits before it comes to a. In a tree of a(k=1) over a1(k=1), a is tried first and wins.
    const struct
    {
        const char* what;
        std::vector<Node> nodes;
        int deep;
        const char* want;
    } cases[] = {
        {"two matches: the later one", {{"a", -1, 1}, {"b", -1, 1}}, 0, "b"},
        {"shallow ignores grandchildren", {{"a", -1, 0}, {"a1", 0, 1}}, 0, "(null)"},
        {"deep finds a grandchild", {{"a", -1, 0}, {"a1", 0, 1}}, 1, "a1"},
        {"a later child's subtree comes before an earlier child",
         {{"a", -1, 1}, {"b", -1, 0}, {"b1", 1, 1}},
         1,
         "b1"},
        {"a child comes before its own subtree", {{"a", -1, 1}, {"a1", 0, 1}}, 1, "a"},
        {"no match", {{"a", -1, 0}}, 1, "(null)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sElement root;
        std::vector<sElement*> made;
        // A parent index points into the elements made so far, so in a row a parent must be listed
        // before its children.
        for (const Node& n : c.nodes) {
            sElement* e = named(n.parent < 0 ? &root : made[n.parent], n.name);
            EXPECT_EQ(e->set_value(k, sValue(n.k)), 0);
            made.push_back(e);
        }
        EXPECT_EQ(name_of(root.find_member(k, sValue(1), c.deep)), c.want);
        // The attributes hold the number 1 and the search is for the text "1". The same call also
        // shows that an empty type does not narrow the search.
        EXPECT_EQ(name_of(root.find_member(k, sValue("1"), sType(), c.deep)), c.want)
            << "values compare as numbers";
    }
}

TEST(sElementTest, FindMemberWithATypeSkipsOtherTypes)
{
    const sType wanted("sElementTest.wanted");
    const sKey k("k");
    sElement root;
    sElement* a = named(&root, "a", wanted);
    sElement* b = named(&root, "b");
    ASSERT_EQ(a->set_value(k, sValue(5)), 0);
    ASSERT_EQ(b->set_value(k, sValue(5)), 0);
    // b is the last child and has the same value, so it would win if the type were ignored, as it
    // does in the search without a type.
    EXPECT_EQ(root.find_member(k, sValue(5), wanted, 0), a);
    EXPECT_EQ(root.find_member(k, sValue(5), 0), b);
}

TEST(sElementTest, GetMemberCountsDerivedTypesUnlessExact)
{
    const sType t("sElementTest.t");
    const sType derived("sElementTest.derived");
    const sType other("sElementTest.other");
    ASSERT_EQ(sElement::register_type(derived, t), 0);
    sElement root;
    named(&root, "t0", t);
    named(&root, "d", derived);
    named(&root, "o", other);
    named(&root, "t1", t);

    // The children are t0, d, o and t1, with d's type derived from t. Counted exactly, t gives t0
    // and t1, so number 1 is t1. Counted with derived types it gives t0, d and t1, so number 1 is
    // d and number 2 is t1. An empty type counts all four. A number below zero or past the last
    // match gives null.
    const struct
    {
        int n;
        sType type;
        int exact;
        const char* want;
    } cases[] = {
        {0, t, 1, "t0"},     {1, t, 1, "t1"},      {1, t, 0, "d"},       {2, t, 0, "t1"},
        {3, t, 0, "(null)"}, {0, derived, 1, "d"}, {1, sType(), 0, "d"}, {-1, t, 0, "(null)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " " + static_cast<const char*>(c.type) + " " +
                     std::to_string(c.exact));
        EXPECT_EQ(name_of(root.get_member(c.n, c.type, c.exact)), c.want);
        // The second form takes the same arguments with type and number exchanged and must find
        // the same child.
        EXPECT_EQ(name_of(root.get_member(c.type, c.n, c.exact)), c.want);
    }
    EXPECT_EQ(root.get_n_members(t), 3);
    EXPECT_EQ(root.get_n_members(other), 1);
    EXPECT_EQ(root.get_n_members(sType()), 4);
    EXPECT_EQ(name_of(root.get_member(derived)), "d");
    EXPECT_EQ(root.get_member(4), nullptr);
    EXPECT_EQ(root.get_member(-1), nullptr);
}

TEST(sElementTest, TypedAliasResolvesFromTheNearestStrictAncestorOfTheType)
{
    const sType folder("folder");
    const sType subfolder("sElementTest.alias_subfolder");
    const sType other("sElementTest.alias_other");
    ASSERT_EQ(sElement::register_type(subfolder, folder), 0);
    const sKey width("width");
    // The leaf is itself a folder with width 3, which must not be taken: the search starts at its
    // parent. If mid is a folder or derived from one, its 2 is the answer. If mid has an unrelated
    // type, its width is passed over and the 1 of top is found.
    const struct
    {
        const char* what;
        sType mid_type;
        const char* want;
    } cases[] = {
        {"the parent is a folder", folder, "2"},
        {"the parent's type derives from folder", subfolder, "2"},
        {"only the grandparent is a folder", other, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sElement top(folder);
        sElement* mid = named(&top, "mid", c.mid_type);
        sElement* leaf = named(mid, "leaf", folder);
        ASSERT_EQ(top.set_value(width, sValue(1)), 0);
        ASSERT_EQ(mid->set_value(width, sValue(2)), 0);
        ASSERT_EQ(leaf->set_value(width, sValue(3)), 0);
        auto* aliased = new sAttribute(sKey("w"), sValue(), 0);
        // The part before the colon names the type of the ancestor to look for, the part after it
        // the key to read there.
        aliased->set_alias(sKey("folder:width"));
        leaf->add(*aliased);

        EXPECT_STREQ(leaf->get_value(sKey("w")).get_string(), c.want);
        // get_parent_value follows the same rule without an alias, so both must agree in each row.
        EXPECT_STREQ(leaf->get_parent_value(width, folder).get_string(), c.want);
    }
    sElement root(folder);
    // A root has no ancestor to ask, and its own type does not help it; the answer is then the nil
    // value.
    EXPECT_TRUE(root.get_parent_value(width, folder).is_nill());
}

TEST(sElementTest, CopyOfAChildBecomesTheLastChildOfTheOriginalsParent)
{
    sElement parent;
    sElement* x = named(&parent, "x");
    named(&parent, "y");
    named(x, "x1");

    // The copy joins the original's parent by itself, without an insert here. It therefore belongs
    // to that parent and is destroyed with it, so it is made on the heap and the test does not
    // delete it.
    auto* copied = new sElement(*x);
    EXPECT_EQ(copied->get_parent(), &parent);
    EXPECT_EQ(names_of_children(parent), (std::vector<std::string>{"x", "y", "x"}));
    EXPECT_EQ(parent.get_member(2), copied);
    EXPECT_EQ(names_of_children(*copied), (std::vector<std::string>{"x1"}));
    // The subtree is copied and not shared: x1 exists twice, once under each x.
    EXPECT_NE(copied->get_member(0), x->get_member(0));
    EXPECT_EQ(names_of_children(*x), (std::vector<std::string>{"x1"}));
}

TEST(sElementTest, CopyOfARootStaysARootAndTakesTypePostFallbackAndAttributes)
{
    const sType t("sElementTest.copied");
    sElement pre, post;
    sElement original(t);
    original.set_pre_fallback(&pre);
    original.set_post_fallback(&post);
    auto* plain = new sAttribute(sKey("plain"), sValue(7), 4);
    auto* aliased = new sAttribute(sKey("aliased"), sValue("own"), 0);
    // In the original, "aliased" now refers to "plain". Its own value stays stored under the alias
    // and comes to light in the copy.
    aliased->set_alias(sKey("plain"));
    aliased->set_type(t);
    original.add(*plain);
    original.add(*aliased);
    sElement* child = named(&original, "child");

    // The copy takes the type, the post-fallback, the attributes with their values and views, and
    // copies of the children. The pre-fallback is not taken, nor are the alias and the type of an
    // attribute, so "aliased" answers with its own text "own" in the copy.
    sElement copied(original);
    EXPECT_EQ(copied.get_parent(), nullptr);
    EXPECT_EQ(copied.get_type(), t);
    EXPECT_EQ(copied.get_post_fallback(), &post);
    EXPECT_EQ(copied.get_pre_fallback(), nullptr);
    ASSERT_EQ(copied.get_n_attrs(), 2);
    const sAttribute* a = copied.find(sKey("aliased"), 0);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, aliased);
    EXPECT_EQ(a->get_alias(), sKey());
    EXPECT_EQ(a->get_type(), sType());
    EXPECT_STREQ(copied.get_value(sKey("aliased")).get_string(), "own");
    EXPECT_EQ(copied.find(sKey("plain"), 0)->get_view(), 4);
    ASSERT_EQ(copied.get_n_members(), 1);
    EXPECT_NE(copied.get_member(0), child);
    // The original has no parent for the copy to join, and the copied child must go to the copy;
    // the original still has its one child.
    EXPECT_EQ(original.get_n_members(), 1);
}

TEST(sElementTest, AssignmentDestroysTheTargetsOldChildren)
{
    // A target that vetoes removal still loses its old children: they are replaced.
    for (bool vetoes_removal : {false, true}) {
        SCOPED_TRACE(vetoes_removal ? "vetoing target" : "plain target");
        std::vector<std::string> log;
        sElement source;
        named(&source, "new");
        Probe target("target");
        ASSERT_EQ(target.insert(new Probe("old2", &log)), 0);
        ASSERT_EQ(target.insert(new Probe("old1", &log)), 0);
        target.veto_remove = vetoes_removal;
        const long before = sElement::get_count();

        // The cast selects the assignment of sElement, which accepts a plain element. The one
        // Probe gets from the compiler hides it and takes another Probe.
        static_cast<sElement&>(target) = source;
        EXPECT_EQ(log, (std::vector<std::string>{"~old1", "~old2"}));
        EXPECT_EQ(names_of_children(target), (std::vector<std::string>{"new"}));
        // Two old children die and one copy is made, so the count falls by 1.
        EXPECT_EQ(sElement::get_count(), before - 1);
    }
}

TEST(sElementTest, SelfAssignmentChangesNothing)
{
    sElement e;
    sElement* child = named(&e, "child");
    const sElement& same = e;
    // An assignment that cleared the target before copying would destroy the very child it was
    // about to copy, so assigning an element to itself has to be noticed first.
    e = same;
    EXPECT_EQ(e.get_member(0), child);
    EXPECT_EQ(e.get_n_members(), 1);
}

TEST(sElementTest, PrintStringWritesTheTypeAndTheAddress)
{
    const struct
    {
        sType type;
        const char* prefix;
    } cases[] = {{sType(), ""}, {sType("sElementTest.printed"), "sElementTest.printed "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        sElement e(c.type);
        std::ostringstream want;
        // The address is written as a hexadecimal number without a "0x" prefix. Turning the
        // pointer into an integer fixes that form, because the text of a streamed pointer depends
        // on the platform. An element without a type has no type text and no blank in front.
        want << c.prefix << "Object @" << std::hex << reinterpret_cast<std::uintptr_t>(&e);
        std::ostringstream out;
        e.print_string(out);
        EXPECT_EQ(out.str(), want.str());
    }
}

TEST(sElementTest, ReadAndWriteSignalsRunTheSyncHooks)
{
    class Synced : public sElement
    {
    public:
        void sync_in() override { ++ins; }
        void sync_out() override { ++outs; }
        int ins = 0;
        int outs = 0;
    } e;
    e.signal_post_read();
    EXPECT_EQ(e.ins, 1);
    EXPECT_EQ(e.outs, 0);
    EXPECT_EQ(e.signal_pre_write(nullptr), nullptr);
    e.signal_post_write(nullptr);
    EXPECT_EQ(e.ins, 1);
    // The counter is read after both write signals, so the test asks for one sync_out per pair and
    // leaves open which of the two runs it.
    EXPECT_EQ(e.outs, 1);
}

TEST(sElementTest, InvalidatePassesOnOnlyWhenRecursing)
{
    std::vector<std::string> log;
    sElement root;
    auto* a = new Probe("a", &log);
    ASSERT_EQ(root.insert(a), 0);
    ASSERT_EQ(a->insert(new Probe("a1", &log)), 0);
    ASSERT_EQ(root.insert(new Probe("b", &log)), 0);
    sElement dying;

    // Without recursion the call ends at root. The Probes below would have logged it, so the log
    // must still be empty.
    root.invalidate(&dying, 0);
    EXPECT_TRUE(log.empty());
    root.invalidate(&dying, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"invalidate a", "invalidate a1", "invalidate b"}));
}

TEST(sElementTest, BaseHooksAndTypeTests)
{
    const sType base("sElementTest.hook_base");
    const sType derived("sElementTest.hook_derived");
    ASSERT_EQ(sElement::register_type(derived, base), 0);
    // derived already has a base, and a different one is refused with code 1.
    EXPECT_EQ(sElement::register_type(derived, sType("sElementTest.hook_other")), 1);
    EXPECT_EQ(sElement::name2type("sElementTest.hook_derived"), derived);
    EXPECT_TRUE(sElement::is_of_type(derived, base));
    EXPECT_FALSE(sElement::is_of_type(base, derived));

    sElement e(derived);
    EXPECT_TRUE(e.is_of_type(base));
    EXPECT_TRUE(e.is_of_type(sType()));
    EXPECT_FALSE(sElement().is_of_type(base));
    EXPECT_FALSE(e.knows_attribute("name"));
    // A null name counts as known, while this element answers no for "name".
    EXPECT_TRUE(e.knows_attribute(nullptr));
    EXPECT_EQ(e.signal_pre_write(nullptr), nullptr);
    EXPECT_TRUE(e == e);
    // The other element has the same type and is just as empty, yet the two are not equal, while e
    // equals itself.
    EXPECT_FALSE(e == sElement(derived));
}

namespace {

// Counts, per dying element, how often it was told to elements below it.
class Listener : public sElement
{
public:
    explicit Listener(std::map<const sElement*, long>* told) : told(told) {}
    // Counts under the address of the dying element, so the map tells apart one death told to many
    // elements and many deaths told to a few. A walk that started again at each level would leave
    // several keys behind.
    void invalidate(sElement* dying, int recurse) override
    {
        ++(*told)[dying];
        sElement::invalidate(dying, recurse);
    }

private:
    std::map<const sElement*, long>* told; // not owned
};

// Counts the whole subtree without e itself, going one call deeper per level.
long count_below(const sElement* e)
{
    long n = 0;
    for (int i = 0; i < e->get_n_members(); ++i)
        n += 1 + count_below(e->get_member(i));
    return n;
}

} // namespace

// Deleting a tree tells its subtree once, from the element whose deletion began it, and the
// subtrees of the children it destroys are not told again at every level: the work stays linear
// in the size of the tree, deep or wide. destroy_all tells each child's subtree that the child
// dies.
TEST(sElementTest, DestroyingATreeTellsEachElementOnce)
{
    const struct
    {
        const char* shape;
        int depth;
        int width;
    } cases[] = {{"deep chain", 3000, 1}, {"wide", 2, 20000}, {"bushy", 6, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        std::map<const sElement*, long> told;
        auto* root = new sElement(sType("root"));
        std::vector<sElement*> level{root};
        long below = 0;
        // The root is the first level, so a depth of 6 adds five more. With width 6 that makes 6 +
        // 36 + 216 + 1296 + 7776 = 9330 elements below the root; the chain has 2999 and the wide
        // tree 20000.
        for (int d = 1; d < c.depth; ++d) {
            std::vector<sElement*> next;
            for (sElement* parent : level)
                for (int w = 0; w < c.width; ++w) {
                    auto* e = new Listener(&told);
                    ASSERT_EQ(parent->insert(e), 0);
                    next.push_back(e);
                }
            below += long(next.size());
            level = std::move(next);
        }
        sElement* middle = root->get_member(0);
        const long before = sElement::get_count();

        // In the wide tree the first child has no children, so this part is left out and the count
        // from the loop stays valid.
        if (middle->get_n_members() > 0) {
            // The grandchildren hear of their own parent's death, once each, not of more.
            long grandchildren = 0;
            for (int i = 0; i < middle->get_n_members(); ++i)
                grandchildren += count_below(middle->get_member(i));
            // Each child of middle dies as the start of its own destruction and tells what lies
            // below it. In the bushy tree middle has 6 children with 6 + 36 + 216 = 258 elements
            // below each, so 1548 notices are expected, and none reaches middle's children
            // themselves.
            middle->destroy_all();
            long heard = 0;
            for (const auto& [dying, n] : told)
                heard += n;
            EXPECT_EQ(heard, grandchildren);
            told.clear();
            // The part below middle is gone, so the number expected for the root's death is
            // counted again. The notices so far are cleared first, or they would mix with those to
            // come.
            below = count_below(root);
        }
        delete root;
        // One notice per element below the root, all of the root's death.
        ASSERT_EQ(told.size(), 1u);
        // root is deleted already; its old address is just compared with the key and not followed.
        EXPECT_EQ(told.begin()->first, root);
        EXPECT_EQ(told.begin()->second, below);
        EXPECT_LT(sElement::get_count(), before);
    }
}

namespace {

// Elements of a class with `Extra` bytes of its own, filled with a pattern each can check.
template <std::size_t Extra, std::size_t Align = alignof(void*)> class Sized : public sElement
{
public:
    explicit Sized(char mark) { own.fill(mark); }
    // A single changed byte shows that some other object or the allocator has written into this
    // one's room.
    bool intact(char mark) const
    {
        for (char c : own)
            if (c != mark)
                return false;
        return true;
    }

private:
    // Align can ask for more than the alignment of a pointer, which moves the start of the array
    // and may enlarge the object.
    alignas(Align) std::array<char, Extra> own{};
};

// Makes elements of the class under a parent, lets some outlive it and checks each on the way:
// aligned as the general heap aligns, its own bytes untouched by its neighbours, counted.
template <class Element> void check_lifetimes()
{
    const long before = sElement::get_count();
    std::vector<Element*> kept;
    {
        auto* parent = new sElement();
        std::vector<Element*> made;
        for (int i = 0; i < 40; ++i) {
            // The marks run from a to z and start again, so elements made one after another carry
            // different bytes and an overlap of two of them would be noticed.
            auto* e = new Element(static_cast<char>('a' + i % 26));
            const auto address = reinterpret_cast<std::uintptr_t>(e);
            // Elements must be as strictly aligned as memory from the general heap, even where
            // their own class would need less; the next check covers the class's own need.
            EXPECT_EQ(address % alignof(std::max_align_t), 0u) << sizeof(Element);
            EXPECT_EQ(address % alignof(Element), 0u) << sizeof(Element);
            EXPECT_EQ(e->set_value(name_key, sValue(static_cast<long>(i))), 0);
            ASSERT_EQ(parent->insert(e), 0);
            made.push_back(e);
        }
        for (int i = 0; i < 40; ++i)
            EXPECT_TRUE(made[i]->intact(static_cast<char>('a' + i % 26))) << i;
        // Every fourth leaves the tree and outlives it; the rest die with their parent.
        for (int i = 0; i < 40; i += 4) {
            // Removing gives the element back to the test. The indexes 0, 4 and so on up to 36
            // make 10 survivors out of 40.
            ASSERT_EQ(parent->remove(made[i]), 0);
            kept.push_back(made[i]);
        }
        // Frees the 30 elements still in the tree, whose memory may lie between that of the
        // survivors. The checks that follow show that the survivors keep their bytes and values.
        delete parent;
    }
    EXPECT_EQ(sElement::get_count(), before + static_cast<long>(kept.size()));
    for (std::size_t k = 0; k < kept.size(); ++k) {
        // The survivor with number k was made with index 4 * k, and its mark comes from that
        // index: k = 7 gives 28, and 28 % 26 = 2 gives 'c'.
        const int i = static_cast<int>(4 * k);
        EXPECT_TRUE(kept[k]->intact(static_cast<char>('a' + i % 26))) << i;
        EXPECT_EQ(static_cast<long>(kept[k]->get_value(name_key)), i);
        EXPECT_EQ(kept[k]->get_parent(), nullptr);
    }
    // Elements made on this thread may die on another one, which then makes its own.
    std::thread other([&] {
        // The memory goes back on a thread that did not ask for it. The elements made next may be
        // given that same memory, so their bytes are checked as well.
        for (Element* e : kept)
            delete e;
        std::vector<Element*> there;
        for (int i = 0; i < 20; ++i)
            there.push_back(new Element('z'));
        for (Element* e : there) {
            EXPECT_TRUE(e->intact('z'));
            delete e;
        }
    });
    // The thread uses kept by reference, and the count is final once the thread has ended, so the
    // join has to come before the last check.
    other.join();
    EXPECT_EQ(sElement::get_count(), before);
}

} // namespace

TEST(sElementTest, ElementsOfEverySizeLiveAndDieAsTheOwnershipRulesSay)
{
    // The sizes go from one extra byte up to the limit. In the fourth call Extra is what sElement
    // itself leaves of largest_pooled_size, so the object comes up to the limit; in the last one
    // Extra alone is that large, so the whole object goes beyond it.
    check_lifetimes<Sized<1>>();
    check_lifetimes<Sized<24>>();
    check_lifetimes<Sized<40, 16>>();
    check_lifetimes<Sized<sElement::largest_pooled_size - sizeof(sElement)>>();
    // Larger than any pooled element: from the general heap, deleted as ever.
    check_lifetimes<Sized<sElement::largest_pooled_size>>();
}

// The search thread and the window's make and destroy elements at once: each is counted while it
// lives, and the ThreadSanitizer build sees no race.
TEST(sElementTest, ElementsMadeOnTwoThreadsAtOnceAreEachCounted)
{
    const long before = sElement::get_count();
    const int per_thread = 5000;
    const sType kind("thread_element"); // types are made on one thread
    std::vector<std::unique_ptr<sElement>> made[2];
    // Each thread fills a vector of its own, so no lock is needed here and the threads meet just
    // in what all elements share, such as the count.
    const auto make = [&](std::vector<std::unique_ptr<sElement>>& into) {
        for (int i = 0; i < per_thread; ++i) {
            into.push_back(std::make_unique<sElement>(kind));
            // One in four dies at once, while the other thread is still making its own.
            if (i % 4 == 3)
                into.pop_back();
        }
    };
    std::thread other(make, std::ref(made[1]));
    // Runs on this thread while the other one is at work. The second vector may be read once the
    // join below has returned.
    make(made[0]);
    other.join();
    const long kept = static_cast<long>(made[0].size() + made[1].size());
    // Of 5000 elements per thread every fourth dies at once, which is 1250. So 3750 remain on each
    // thread, 7500 together.
    EXPECT_EQ(kept, 2L * (per_thread - per_thread / 4));
    EXPECT_EQ(sElement::get_count(), before + kept);
    made[0].clear();
    // The elements made by the other thread are destroyed on this one, and the count must still
    // come back to where it began.
    made[1].clear();
    EXPECT_EQ(sElement::get_count(), before);
}

// Elements of one kind ask the same definitions for the same keys, one element after another;
// whatever changes in between, each lookup answers as the definitions stand at that moment.
TEST(sElementTest, LookupsThroughDefinitionsFollowEveryChangeOfThem)
{
    const sKey k("k");
    // Turns the nil value into a text of its own, so that a missing key can be told from an empty
    // value in the table.
    const auto text = [](const sElement& e, const sKey& key) {
        const sValue& v = e.get_value(key);
        return v.is_nill() ? std::string("(nil)") : std::string(v.get_string());
    };
    // Instances a and b of the definition d, whose own default is e; u is a spare definition.
    struct Tree
    {
        // Members are destroyed in reverse order, so the instances a and b go before the
        // definitions they point to.
        sElement e, d, u, a, b;
        // Builds the chain a or b, then d, then e. u stays outside until a row links it in.
        Tree()
        {
            d.set_post_fallback(&e);
            a.set_post_fallback(&d);
            b.set_post_fallback(&d);
        }
    };
    // Each row changes something other than the instances, so nothing in a or b itself hints at
    // the change. An answer kept from the first round would be out of date in the second. The last
    // row makes e fall back to d again: a lookup of a missing key then runs a, d, e and back to d,
    // and it must end there with nil instead of going round.
    const struct
    {
        const char* what;
        std::function<void(Tree&)> before; // run, then both instances are asked
        const char* want_before;
        std::function<void(Tree&)> change; // run, then both are asked again
        const char* want;
    } cases[] = {
        {"the definition gains the key", [](Tree&) {}, "(nil)",
         [&k](Tree& t) { static_cast<void>(t.d.set_value(k, sValue("d"))); }, "d"},
        {"its default gains it", [](Tree&) {}, "(nil)",
         [&k](Tree& t) { static_cast<void>(t.e.set_value(k, sValue("e"))); }, "e"},
        {"its default loses it",
         [&k](Tree& t) { static_cast<void>(t.e.set_value(k, sValue("e"))); }, "e",
         [&k](Tree& t) { static_cast<void>(t.e.remove_value(k)); }, "(nil)"},
        {"an attribute of the definition is renamed to it",
         [](Tree& t) { static_cast<void>(t.d.set_value(sKey("j"), sValue("renamed"))); }, "(nil)",
         [](Tree& t) { t.d.find(sKey("j"), 0)->set_key(sKey("k")); }, "renamed"},
        {"the definition takes another default",
         [&k](Tree& t) { static_cast<void>(t.u.set_value(k, sValue("u"))); }, "(nil)",
         [](Tree& t) { t.d.set_post_fallback(&t.u); }, "u"},
        {"the definition loses its default",
         [&k](Tree& t) { static_cast<void>(t.e.set_value(k, sValue("e"))); }, "e",
         [](Tree& t) { t.d.set_post_fallback(nullptr); }, "(nil)"},
        {"the definition takes a pre-fallback",
         [&k](Tree& t) {
             // d finds "e" through its post-fallback e at first. Once u is its pre-fallback, u is
             // asked before e and "u" is the answer.
             static_cast<void>(t.e.set_value(k, sValue("e")));
             static_cast<void>(t.u.set_value(k, sValue("u")));
         },
         "e", [](Tree& t) { t.d.set_pre_fallback(&t.u); }, "u"},
        {"the definition is made a copy of another",
         [&k](Tree& t) {
             static_cast<void>(t.u.set_value(k, sValue("u")));
             static_cast<void>(t.e.set_value(k, sValue("e")));
         },
         "e",
         [](Tree& t) {
             // The assignment gives d the post-fallback of source, which is u, and not a link to
             // source itself. So source may go at the end of this function.
             sElement source;
             source.set_post_fallback(&t.u);
             t.d = source;
         },
         "u"},
        {"the definitions run round a cycle that reaches the key",
         [](Tree& t) { t.e.set_post_fallback(&t.d); }, "(nil)",
         [&k](Tree& t) { static_cast<void>(t.e.set_value(k, sValue("e"))); }, "e"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new tree per row keeps the changes of one row out of the next.
        Tree t;
        c.before(t);
        // These lookups have to come before the change, and for both instances: the second asks
        // the same definitions for the same key right after the first, which is where an earlier
        // answer might be used again.
        EXPECT_EQ(text(t.a, k), c.want_before);
        EXPECT_EQ(text(t.b, k), c.want_before);
        c.change(t);
        EXPECT_EQ(text(t.a, k), c.want);
        EXPECT_EQ(text(t.b, k), c.want);
    }
}

// A new attribute takes the view of the attribute its element inherits for the key, as the
// definitions hold it when the attribute is set.
TEST(sElementTest, NewAttributesTakeTheViewTheDefinitionsHoldThen)
{
    const sKey k("k");
    // Three instances are needed because the view is chosen when an attribute is made. An instance
    // that holds k already would not take the view anew.
    sElement e, d, a, b, c;
    d.set_post_fallback(&e);
    for (sElement* instance : {&a, &b, &c})
        instance->set_post_fallback(&d);
    // Neither d nor e has k yet, so there is no view to inherit and the new attribute gets 0.
    ASSERT_EQ(a.set_value(k, sValue("a")), 0);
    EXPECT_EQ(a.find(k, 0)->get_view(), 0);

    auto* viewed = new sAttribute(k, sValue("e"), 5);
    // From now on e holds k with view 5, and b inherits it over d: b's new attribute takes the 5
    // but keeps its own value.
    e.add(*viewed);
    ASSERT_EQ(b.set_value(k, sValue("b")), 0);
    EXPECT_EQ(b.find(k, 0)->get_view(), 5);

    // With the attribute gone from e the chain has no k again, so c gets 0 and not the 5 that b
    // was given a moment ago.
    ASSERT_EQ(e.remove_value(k), 0);
    ASSERT_EQ(c.set_value(k, sValue("c")), 0);
    EXPECT_EQ(c.find(k, 0)->get_view(), 0);
}
