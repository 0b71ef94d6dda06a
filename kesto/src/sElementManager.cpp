/*
 * Keeps a list of living elements, which sign on and off through sElement::mgr while it is set.
 */
#include <kesto/sElementManager.h>

#include <kesto/sElement.h>

sElementManager::sElementManager()
{
    sElement::mgr = this;
}

sElementManager::~sElementManager()
{
    sElement::mgr = nullptr;
}

void sElementManager::signon(sElement* element)
{
    elements.append(element);
}

void sElementManager::signoff(sElement* element)
{
    elements.remove(element);
}
