#include <kesto/sFactory.h>

#include <kesto/sElement.h>

bool sFactory::name_is(const char* name, const char* word)
{
    if (!name)
        return false;
    for (; *name && *word; ++name, ++word) {
        char c = *name;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != *word)
            return false;
    }
    return *name == *word;
}

bool sFactory::is_attribute(const char* name)
{
    return name_is(name, "atr");
}

sElement* sFactory::create_element(const sType& type)
{
    return new sElement(type);
}
