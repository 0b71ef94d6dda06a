#include <model/core/DocumentCore.h>

namespace {

constinit DocumentCore* in_use = nullptr; // not owned

} // namespace

DocumentCore::~DocumentCore()
{
    if (in_use == this)
        in_use = nullptr;
}

void DocumentCore::install(DocumentCore* core)
{
    in_use = core;
}

DocumentCore* DocumentCore::installed()
{
    return in_use;
}
