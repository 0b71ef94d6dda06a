/*
 * Keeps one shared host slot, created empty on first call.
 */
#include <model/process/DiagramHost.h>

Service<DiagramHost*>& diagram_host()
{
    static Service<DiagramHost*> host(nullptr);
    return host;
}
