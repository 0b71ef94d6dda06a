/*
 * Hands each stage to the do_write() overload taking an sChangedContext.
 */
#include <kesto/sChangedContext.h>

void sChangedContext::dispatch_write(sElement* e, sElement::iostage stage, void* cookie)
{
    e->do_write(this, stage, cookie);
}
