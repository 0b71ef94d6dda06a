#include <kesto/sAnchor.h>

#include <kesto/LifeLine.h>
#include <kesto/sAssociation.h>

sAnchor::sAnchor(const sAnchor& other) : SimpleRefCount(other)
{
    for (int i = 0; i < other.assocs.get_count(); ++i)
        other.assocs.get_at(i)->deep_copy(&other, this);
}

sAnchor& sAnchor::operator=(const sAnchor& other)
{
    if (this == &other)
        return *this;
    SimpleRefCount::operator=(other);
    // Dropping our own entries here would leave associations that hold this anchor but would
    // never hear of its death, so the anchors that depend on it would outlive it.
    for (int i = 0; i < other.assocs.get_count(); ++i)
        other.assocs.get_at(i)->deep_copy(&other, this);
    return *this;
}

sAnchor::~sAnchor()
{
    // No association letting go of us may delete us a second time.
    disable();
    while (assocs.get_count() > 0) {
        sAssociation* assoc = assocs.get_at(assocs.get_count() - 1);
        // The cascade may unlist other entries, and the association usually deletes itself: only
        // its address is used afterwards. An association with both ends here is listed twice.
        assoc->invalidate(this);
        while (assocs.remove(assoc)) {
        }
    }
}

int sAnchor::connect(sAssociation* assoc)
{
    if (assoc)
        assocs.append(assoc);
    return assocs.get_count();
}

int sAnchor::disconnect(sAssociation* assoc)
{
    assocs.remove(assoc);
    return assocs.get_count();
}

sAssociation* sAnchor::new_assoc(sDependency::type t, sAnchor* other)
{
    return new sAssociation(LifeLine<sAnchor>(this), t, LifeLine<sAnchor>(other));
}

void sAnchor::remove_assoc(sDependency::type t, sAnchor* other)
{
    // Deleting it may delete this anchor: nothing of ours is touched afterwards.
    delete find_assoc(t, other);
}

sAssociation* sAnchor::find_assoc(sDependency::type t, const sAnchor* other) const
{
    for (int i = assocs.get_count() - 1; i >= 0; --i) {
        sAssociation* assoc = assocs.get_at(i);
        if (assoc->has_anchor(other) && (t == sDependency::any || assoc->has_type(t, this)))
            return assoc;
    }
    return nullptr;
}

int sAnchor::get_n_assocs(sDependency::type t) const
{
    int n = 0;
    for (int i = -1; get_next_assoc(i, t);)
        ++n;
    return n;
}

sAssociation* sAnchor::get_assoc(int n, sDependency::type t) const
{
    if (n < 0)
        return nullptr;
    int i = -1;
    sAssociation* assoc = get_next_assoc(i, t);
    for (; assoc && n > 0; --n)
        assoc = get_next_assoc(i, t);
    return assoc;
}

sAssociation* sAnchor::get_next_assoc(int& i, sDependency::type t) const
{
    int count = assocs.get_count();
    if (i < -1)
        i = -1;
    while (++i < count) {
        sAssociation* assoc = assocs.get_at(i);
        if (assoc->has_type(t, this))
            return assoc;
    }
    i = count;
    return nullptr;
}

sAssociation* sAnchor::get_previous_assoc(int& i, sDependency::type t) const
{
    int count = assocs.get_count();
    if (i > count)
        i = count;
    while (--i >= 0) {
        sAssociation* assoc = assocs.get_at(i);
        if (assoc->has_type(t, this))
            return assoc;
    }
    i = -1;
    return nullptr;
}
