#include <kesto/sKey.h>

#include <ostream>

void sStringKey::write(std::ostream& out) const
{
    if (str)
        str->write(out);
}

std::ostream& operator<<(std::ostream& out, const sStringKey& key)
{
    key.write(out);
    return out;
}

sString* StringSet::xlate(const sString& text, int create)
{
    if (sString* stored = find(text))
        return stored;
    if (!create)
        return nullptr;
    insert(text);
    return find(text);
}

void sStringTable::remove(sStringKey key)
{
    if (const sString* text = key)
        StringSet::remove(*text);
}

sKey::sKey(const char* text)
{
    if (text)
        str = keys().xlate(sString(text), 1);
}

sStringTable& sKey::keys()
{
    // Never destroyed: keys must stay valid during every other global's destructor. The table
    // stays reachable from here, so a leak check does not count it.
    static sStringTable* const table = new sStringTable;
    return *table;
}
