/*
 * Keeps the slot of the core in use, which a dying core clears only while it is still the one
 * there.
 */
#include <model/core/DocumentCore.h>

DocumentCore::~DocumentCore()
{
    if (document_core().get() == this)
        document_core().install(nullptr);
}

Service<DocumentCore*>& document_core()
{
    static Service<DocumentCore*> core;
    return core;
}
