#pragma once

#include <kesto/RefCount.h>
#include <kesto/sDependency.h>
#include <kesto/sPtrArray.h>

class sAssociation;

// One end of typed associations. Anchors are made with new and counted by the handles that hold
// them (the associations' ends, or any LifeLine<sAnchor>): the last to let go deletes the anchor.
// When an anchor dies, each of its associations is told, and so every anchor that depends on it
// dies too. The anchor refers to its associations; they delete themselves once an end is gone.
class sAnchor : public SimpleRefCount
{
public:
    sAnchor() = default;
    // The copy is a new object with no associations but those that deep_copy makes for it.
    sAnchor(const sAnchor& other);
    // Keeps this anchor's own associations (they still hold it and must hear of its death) and
    // adds what deep_copy makes from the source's.
    sAnchor& operator=(const sAnchor& other);
    // Tells each association, the last first, that this end is gone.
    ~sAnchor() override;

    // Lists an association that has this anchor as an end; the new number listed.
    virtual int connect(sAssociation* assoc);
    // Unlists it (the last entry that is it); the new number listed.
    virtual int disconnect(sAssociation* assoc);

    // A new association from this anchor (its first end) to `other`; it lists itself with both.
    sAssociation* new_assoc(sDependency::type t, sAnchor* other);
    // Deletes what find_assoc(t, other) gives. The anchors lose a holder: either may die here,
    // this one included.
    void remove_assoc(sDependency::type t, sAnchor* other);
    // The last association that involves `other` and, unless t is 0, has type t from this side.
    sAssociation* find_assoc(sDependency::type t, const sAnchor* other) const;
    // The number of associations of type t from this side.
    int get_n_assocs(sDependency::type t) const;
    // The n-th of them (from 0, in list order), or null.
    sAssociation* get_assoc(int n, sDependency::type t) const;

protected:
    // Moves i to the next (or previous) association of type t from this side and gives it; at
    // the end i stands past the last (or before the first) entry and the result is null. Start
    // at -1 (or at the number listed).
    sAssociation* get_next_assoc(int& i, sDependency::type t) const;
    sAssociation* get_previous_assoc(int& i, sDependency::type t) const;

private:
    // An association moves its own entry when one of its ends changes.
    friend class sAssociation;

    sPtrArray<sAssociation> assocs; // not owned: the associations that have this anchor as an end
};
