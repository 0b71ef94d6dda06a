/*
 * Owns the element manager, a default factory and an optional user factory, and points me at the
 * newest instance.
 */
#include <kesto/sSystemManager.h>

#include <kesto/sElementManager.h>
#include <kesto/sFactory.h>

sSystemManager* sSystemManager::me = nullptr;

sSystemManager::sSystemManager()
    : element_manager(new sElementManager), default_factory(new sFactory)
{
    me = this;
    element_manager->system_manager = this;
    default_factory->system = this;
}

sSystemManager::~sSystemManager()
{
    // Both factories are cleaned up before either is deleted, and the element manager outlives
    // them.
    if (user_factory)
        user_factory->cleanup();
    default_factory->cleanup();
    delete user_factory;
    delete default_factory;
    delete element_manager;
    me = nullptr;
}

void sSystemManager::set_factory(sFactory* f)
{
    // Setting the same factory again must not delete it.
    if (f != user_factory && user_factory) {
        user_factory->cleanup();
        delete user_factory;
    }
    // Takes ownership of f; null leaves no user factory.
    user_factory = f;
    if (f)
        f->system = this;
}
