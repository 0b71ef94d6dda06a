#pragma once

#include <platform/Service.h>

#include <model/nodes/CachedCast.h>
#include <model/nodes/lxSearchCriteria.h>

#include <kesto/sElementFunction.h>
#include <kesto/sKey.h>
#include <kesto/sPtrArray.h>

#include <atomic>
#include <functional>

class lxNode;
class sElement;

// Set by Stop and cleared by the run that notices it; one for every document. Written on the UI
// thread and read by the search thread between nodes.
extern std::atomic<bool> search_stop_requested;

// Runs the work of a search that changes the model or a tree (a node's object loading its
// children, the node's items being written). Empty runs it at once; the search thread installs
// a runner that hands the work to the UI thread and waits for it. The search walks only nodes
// whose children are loaded already, so the runner is asked only for nodes that need loading or
// writing.
using SearchWorkRunner = std::function<void(const std::function<void()>&)>;
Service<SearchWorkRunner>& search_work_runner();

// Loads a node as the search passes it: its object loads its children and the node and its
// direct children reach the tree control. Nothing, and no call through the runner, when the
// object is loaded and no item is to be written.
void load_searched_node(lxNode* node);

// Asks for a work-tree node's bytes ahead of their use, a hint that changes nothing: a walk reads
// more of a node than its attributes and members (its flags, its core object's pointer), and
// siblings lie apart in memory.
void prefetch_node(const sElement* element);

// Passes an element whose own attribute under the key (nothing inherited) matches the criteria.
class sStringTester : public sElementFunction
{
public:
    sStringTester(const sKey& key, const SearchCriteria* criteria)
        : key(key), criteria(criteria), matcher(criteria ? *criteria : SearchCriteria())
    {
    }

    int test(sElement* element) override;

protected:
    sKey key;
    const SearchCriteria* criteria; // not owned
    TextMatcher matcher; // the criteria's as they were when the walk began
};

// Counts the matches of a walk and passes the one numbered target (from 1), writing it into the
// caller's result slot.
class sStringFinder : public sStringTester
{
public:
    sStringFinder(const sKey& key, const SearchCriteria* criteria, sElement** result, int target)
        : sStringTester(key, criteria), result(result), target(target)
    {
    }

    int is_done() override;
    int test(sElement* element) override;
    void process(sElement* element) override;
    void start() override;

    int get_counter() const { return counter; }
    int get_target() const { return target; }

protected:
    sElement** result; // not owned; the caller's slot
    int target;
    int counter = 0;
};

// Finds over a work tree: only work-tree nodes match, a match whose object the view filters
// marked is passed over without using up the number wanted, and every node not returned is
// loaded so that the walk goes on into its children. A stop request ends the walk.
class cStringFinder : public sStringFinder
{
public:
    using sStringFinder::sStringFinder;

    int is_done() override;
    int test(sElement* element) override;

    // Whether the walk ended on a stop request rather than on a match or at its end.
    bool was_stopped() const { return stopped; }

protected:
    lxNode* current = nullptr; // the element under test as a work-tree node
    bool stopped = false;
    CachedCast<lxNode> as_node;
};

// Collects every match from the target on into the caller's array. A node is loaded before it
// is tested, unless it is an end node or hidden.
class cStringCollector final : public cStringFinder
{
public:
    cStringCollector(const sKey& key, const SearchCriteria* criteria, sPtrArray<sElement>* found,
                     int target)
        : cStringFinder(key, criteria, &slot, target), found(found)
    {
    }

    int is_done() override;
    int test(sElement* element) override;
    void process(sElement* element) override;

    // Visits the element's subtree (never the element itself) as element->recurse(*this) does,
    // in the same order and with the same calls.
    void collect_below(sElement* element);

protected:
    sPtrArray<sElement>* found; // not owned; may be null
    sElement* slot = nullptr;

private:
    void walk(sElement* parent);
    // Asks for the nodes the walk meets after the parent's member at the index.
    void look_ahead(const sElement* parent, int index);
};
