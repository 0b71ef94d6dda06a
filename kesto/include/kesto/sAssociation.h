#pragma once

#include <kesto/LifeLine.h>
#include <kesto/sAnchor.h>
#include <kesto/sDependency.h>

// A typed relation between two anchors; it holds both ends (counted) and is listed by each.
// Associations are made with new: once an end is gone the association deletes itself, and where
// the type says the other end depends on the lost one, it destroys that end first.
class sAssociation
{
public:
    // No ends, type 1.
    sAssociation() = default;
    // Takes both ends and lists itself with each end that is set.
    sAssociation(LifeLine<sAnchor> a1, sDependency::type t, LifeLine<sAnchor> a2);
    // A copy holds the same ends and type but is listed by neither: the anchors are not told of
    // it and do not tell it (its ends are simply emptied when they die).
    sAssociation(const sAssociation& other);
    // Takes the source's ends and type. An end that listed this association now lists it no
    // longer; the new ends list it where the old ones did.
    sAssociation& operator=(const sAssociation& other);

    // Settles the association after an end changed or died (see the .cpp); may delete it.
    virtual void reality_check();
    // Unlists itself from the second end, then the first; the ends then lose a holder.
    virtual ~sAssociation();
    // The anchor `a` is dying: each end that is `a` is emptied, then reality_check().
    virtual void invalidate(const sAnchor* a);

    // Replace an end: the old one unlists it, the new one lists it, then reality_check(), which
    // deletes the association when an end is now missing. Nothing when the end is unchanged.
    void set_anchor1(sAnchor* a);
    void set_anchor2(sAnchor* a);
    sAnchor* get_anchor1() const { return anchor1.get_object(); }
    sAnchor* get_anchor2() const { return anchor2.get_object(); }
    bool has_anchor(const sAnchor* a) const;

    // Whether the association has type t seen from `a`. From the first end (or from null) that is
    // its type, and 0 matches any; the second end sees a dependency reversed (2 as 3, 3 as 2)
    // and nothing else.
    bool has_type(sDependency::type t, const sAnchor* a) const;
    // The end opposite `a` when has_type(t, a), else null.
    sAnchor* get_anchor(sDependency::type t, const sAnchor* a) const;
    // Replaces each end that is `old_anchor` by `new_anchor`; 1 when one was. An end that listed
    // this association hands its entry on to the new end; a copy that nobody lists stays so.
    int change_anchor(sAnchor* old_anchor, sAnchor* new_anchor);

    void set_type(sDependency::type t) { type = t; }
    sDependency::type get_type() const { return type; }
    // A copy of this association for the copy `to` of the anchor `from`; this one makes none.
    sAssociation* deep_copy(const sAnchor* from, sAnchor* to) const;

private:
    // Points `end` at `a`: the old end no longer lists this association, the new one does; then
    // reality_check(). Nothing when `end` already holds `a`.
    void set_end(LifeLine<sAnchor>& end, sAnchor* a);
    // Points `end` at `to`, moving this association's entry from the old end to the new one when
    // the old end listed it.
    void move_end(LifeLine<sAnchor>& end, sAnchor* to);

    LifeLine<sAnchor> anchor1; // holds the first end
    LifeLine<sAnchor> anchor2; // holds the second end
    sDependency::type type = sDependency::plain;
};
