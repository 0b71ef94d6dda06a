#pragma once

class sElementManager;
class sFactory;

// Bundles the current factory with an element manager. Making one makes it the current system
// manager (me) and its element manager the current one (sElement::mgr). Owns the manager, the
// default factory and the user factory.
class sSystemManager
{
public:
    sSystemManager();
    sSystemManager(const sSystemManager&) = delete;
    sSystemManager& operator=(const sSystemManager&) = delete;
    // Cleans up and deletes both factories and the element manager; leaves no current one.
    ~sSystemManager();

    // The user factory when set, else the default factory.
    sFactory* factory() const { return user_factory ? user_factory : default_factory; }
    // Takes f as the user factory (owned from now on); the previous one is cleaned up and deleted.
    void set_factory(sFactory* f);
    sElementManager* elements() const { return element_manager; }

    static sSystemManager* me; // not owned; the current system manager, null when none

private:
    sElementManager* element_manager = nullptr; // owned
    sFactory* default_factory = nullptr;        // owned; a plain sFactory
    sFactory* user_factory = nullptr;           // owned; null until set_factory
};
