/*
 * Hands out the installed factory of core objects, or a plain one while the slot is empty.
 */
#include <model/core/CoreObjectClasses.h>

#include <model/core/CoreObject.h>

#include <kesto/sElementFactory.h>

namespace {

class PlainCoreObjectFactory : public sElementFactory
{
public:
    sElement* do_create_element(const sType&) override { return new CoreObject(); }
};

} // namespace

Service<sElementFactory*>& core_object_factory()
{
    static Service<sElementFactory*> factory;
    return factory;
}

sElementFactory& get_core_object_factory()
{
    // Being static, the fallback outlives the call that returns a reference to it.
    static PlainCoreObjectFactory plain;
    sElementFactory* installed = core_object_factory().get();
    return installed ? *installed : plain;
}
