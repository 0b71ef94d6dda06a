#include <kesto/sKey.h>

#include <cstring>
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

sString* StringSet::xlate(const char* text, int create)
{
    if (!text)
        return xlate(sString(), create);
    // Orders as the set's own comparison: the key against the node's string, byte-wise.
    auto by_text = [](const void* key, const AvlNode* node) {
        return -item(node).compare(static_cast<const char*>(key));
    };
    if (AvlNode* node = getNode(text, by_text))
        return &item(node);
    if (!create)
        return nullptr;
    return xlate(sString(text), create);
}

unsigned sStringTable::slot_of(const char* text)
{
    unsigned hash = 0;
    for (const char* p = text; *p; ++p)
        hash = hash * 31 + static_cast<unsigned char>(*p);
    return hash % n_recent;
}

sStringKey sStringTable::xlate(const sString& text, int create)
{
    const std::lock_guard<std::mutex> guard(lock);
    return StringSet::xlate(text, create);
}

sStringKey sStringTable::xlate(const char* text, int create)
{
    const std::lock_guard<std::mutex> guard(lock);
    if (!text)
        return StringSet::xlate(text, create);
    sString*& slot = recent[slot_of(text)];
    if (slot && std::strcmp(*slot, text) == 0)
        return slot;
    sString* found = StringSet::xlate(text, create);
    if (found && !found->is_empty())
        slot = found;
    return found;
}

void sStringTable::deleteNode(AvlNode* node)
{
    // Only a text that is not null can stand in a slot.
    const sString& text = item(node);
    if (!text.is_empty()) {
        sString*& slot = recent[slot_of(text)];
        if (slot == &text)
            slot = nullptr;
    }
    StringSet::deleteNode(node);
}

void sStringTable::remove(sStringKey key)
{
    const sString* text = key;
    if (!text)
        return;
    const std::lock_guard<std::mutex> guard(lock);
    StringSet::remove(*text);
}

void sStringTable::cleanup()
{
    empty();
}

void sStringTable::empty()
{
    const std::lock_guard<std::mutex> guard(lock);
    StringSet::empty();
}

sKey::sKey(const char* text)
{
    if (text)
        str = keys().xlate(text, 1);
}

sStringTable& sKey::keys()
{
    // Never destroyed: keys must stay valid during every other global's destructor. The table
    // stays reachable from here, so a leak check does not count it.
    static sStringTable* const table = new sStringTable;
    return *table;
}
