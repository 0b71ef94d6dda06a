#pragma once

#include <model/bus/NonCopyable.h>

#include <kesto/sKey.h>
#include <kesto/sPtrArray.h>

class SearchCriteria;
class lxNode;
class lxSearchCriteria;
class sElement;

// How far a search has got: which match the next find returns. It keeps no position in the
// tree and no found nodes, only where every walk starts, so nothing needs releasing when a
// search ends and a node deleted between two finds is never reached through it.
class sSearchState : NonCopyable
{
public:
    virtual ~sSearchState() = default;

    // The next matching element, null when none; the base walks nothing.
    virtual sElement* find_next() { return nullptr; }
    // Whether a found element is to be reported; the base accepts every element.
    virtual bool accept(sElement* element) { return true; }

    int get_ordinal() const { return ordinal; }
    sElement* get_look_in() const { return look_in; }
    const sKey& get_key() const { return key; }

protected:
    const SearchCriteria* criteria = nullptr; // not owned; null until set up
    sElement* look_in = nullptr;              // not owned; where every walk starts
    sKey key;
    int ordinal = 1; // the match the next find_next returns, from 1
};

// Finds over trees of work-tree nodes, walking again from the look-in node on every call.
class cSearchState : public sSearchState
{
public:
    // The look-in node is tested first, then its subtree. A walk ended by Stop keeps the ordinal
    // of the match it was looking for, so that the next call finds that one.
    sElement* find_next() override;
    // Appends every match below the look-in node (never the node itself) from the ordinal on.
    // The ordinal stays as it was.
    virtual void collect_all(sPtrArray<sElement>* found);

    // find_next, null unless accept() takes the element.
    sElement* find_next_accepted();
    void adjust_ordinal(int delta) { ordinal += delta; }
};

// The search state of one document, made and destroyed with it.
class lxSearchState : public cSearchState
{
public:
    // Starts a new search from the criteria's look-in node, by its description or session code.
    // False, and the state as it was but for the criteria, when the look-in node is missing.
    bool setup(const lxSearchCriteria* criteria);
    // The next accepted match when it is a work-tree node; null otherwise.
    lxNode* next_node();
};
