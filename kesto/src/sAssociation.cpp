/*
 * Ties two anchors together with a dependency type and carries the loss of one end over to the
 * other. The main constructor connects the association to both anchors. Emptying or replacing an
 * end through invalidate() or the setters finishes in reality_check(), which may destroy the
 * remaining anchor and delete the association, while assignment and change_anchor() move ends
 * without that check.
 */
#include <kesto/sAssociation.h>

sAssociation::sAssociation(LifeLine<sAnchor> a1, sDependency::type t, LifeLine<sAnchor> a2)
    : anchor1(a1), anchor2(a2), type(t)
{
    if (sAnchor* a = anchor1.get_object())
        a->connect(this);
    if (sAnchor* a = anchor2.get_object())
        a->connect(this);
}

// The copy holds the same ends but is not connected to them, and move_end() keeps it that way.
sAssociation::sAssociation(const sAssociation& other)
    : anchor1(other.anchor1), anchor2(other.anchor2), type(other.type)
{
}

sAssociation& sAssociation::operator=(const sAssociation& other)
{
    if (this == &other)
        return *this;
    // An anchor must never list an association whose ends it is not: it would tell it of its
    // death after the association had gone.
    move_end(anchor1, other.anchor1.get_object());
    move_end(anchor2, other.anchor2.get_object());
    type = other.type;
    return *this;
}

// May end in "delete this", so the object must come from new and a caller must not touch it
// afterwards. With type dependant, losing anchor1 destroys anchor2; with depends_on, anchor2
// survives and only the association goes.
void sAssociation::reality_check()
{
    sAnchor* a1 = anchor1.get_object();
    sAnchor* a2 = anchor2.get_object();
    bool other_depends = type == sDependency::dependant || type == sDependency::mutual;
    bool this_depends = type == sDependency::depends_on || type == sDependency::mutual;
    // Unlisted before it dies, so that the dying end does not come back to this association.
    // A destroy() that is refused (the end is dying already) leaves the end set.
    if (!a1 && other_depends && a2) {
        a2->disconnect(this);
        anchor2.destroy();
    } else if (!a2 && this_depends && a1) {
        a1->disconnect(this);
        anchor1.destroy();
    }
    if (!anchor1.get_object() || !anchor2.get_object())
        delete this;
}

sAssociation::~sAssociation()
{
    if (sAnchor* a = anchor2.get_object())
        a->disconnect(this);
    if (sAnchor* a = anchor1.get_object())
        a->disconnect(this);
}

void sAssociation::invalidate(const sAnchor* a)
{
    // A null would match an end that is already empty.
    if (!a)
        return;
    bool emptied = false;
    if (anchor1.get_object() == a) {
        // Cleared without disconnect(), so the destructor no longer calls this anchor.
        anchor1.set_object(nullptr);
        emptied = true;
    }
    if (anchor2.get_object() == a) {
        anchor2.set_object(nullptr);
        emptied = true;
    }
    // Checked once, after both ends, since one anchor may hold both and the check may delete this.
    if (emptied)
        reality_check();
}

void sAssociation::set_anchor1(sAnchor* a)
{
    set_end(anchor1, a);
}

void sAssociation::set_anchor2(sAnchor* a)
{
    set_end(anchor2, a);
}

void sAssociation::set_end(LifeLine<sAnchor>& end, sAnchor* a)
{
    if (end.get_object() == a)
        return;
    if (sAnchor* old = end.get_object())
        old->disconnect(this);
    end.set_object(a);
    if (a)
        a->connect(this);
    reality_check();
}

bool sAssociation::has_anchor(const sAnchor* a) const
{
    return anchor1.get_object() == a || anchor2.get_object() == a;
}

// The type is stored as seen from anchor1, which a null also stands for; from anchor2 it is
// mirrored, so a stored depends_on answers to dependant.
bool sAssociation::has_type(sDependency::type t, const sAnchor* a) const
{
    if (!a || a == anchor1.get_object())
        return t == type || t == sDependency::any;
    if (a == anchor2.get_object())
        return (type == sDependency::depends_on && t == sDependency::dependant) ||
               (type == sDependency::dependant && t == sDependency::depends_on);
    return false;
}

sAnchor* sAssociation::get_anchor(sDependency::type t, const sAnchor* a) const
{
    if (!has_type(t, a))
        return nullptr;
    return !a || a == anchor1.get_object() ? anchor2.get_object() : anchor1.get_object();
}

// Returns 1 even when both ends were changed.
int sAssociation::change_anchor(sAnchor* old_anchor, sAnchor* new_anchor)
{
    int changed = 0;
    if (anchor1.get_object() == old_anchor) {
        move_end(anchor1, new_anchor);
        changed = 1;
    }
    if (anchor2.get_object() == old_anchor) {
        move_end(anchor2, new_anchor);
        changed = 1;
    }
    return changed;
}

sAssociation* sAssociation::deep_copy(const sAnchor*, sAnchor*) const
{
    return nullptr;
}

void sAssociation::move_end(LifeLine<sAnchor>& end, sAnchor* to)
{
    sAnchor* from = end.get_object();
    if (from == to)
        return;
    // Only a listed association is listed with the new anchor; from an empty end it moves
    // unlisted.
    bool listed = from && from->assocs.find(this) >= 0;
    if (listed)
        from->disconnect(this);
    end.set_object(to);
    if (listed && to)
        to->connect(this);
}
