#pragma once

#include <kesto/sPtrArray.h>

#include <iosfwd>

class sElement;
class sSystemManager;

// The registry of live elements: every element signs on when made and off when it dies, while a
// manager exists. Making a manager makes it the current one (sElement::mgr). Refers to the
// elements, owns none.
class sElementManager
{
public:
    sElementManager();
    sElementManager(const sElementManager&) = delete;
    sElementManager& operator=(const sElementManager&) = delete;
    // Leaves no current manager behind.
    virtual ~sElementManager();

    // Registers the element, at the end.
    virtual void signon(sElement* element);
    // Deregisters the element; nothing when it is not registered.
    virtual void signoff(sElement* element);

    // Whether the pointer still names a registered (live) element.
    bool is_valid(const sElement* element) const { return elements.find(element) >= 0; }
    // Writes each registered element, in registration order, in tagged text, each followed by a
    // line end.
    void write(std::ostream& out) const;
    // The system manager holding this manager, null when none.
    sSystemManager* system() const { return system_manager; }

private:
    sPtrArray<sElement> elements;             // not owning; in registration order
    sSystemManager* system_manager = nullptr; // not owned; set by the system manager

    friend class sSystemManager;
};
