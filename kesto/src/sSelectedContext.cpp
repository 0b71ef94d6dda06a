/*
 * Passes a write on to the element's do_write, with itself as context.
 */
#include <kesto/sSelectedContext.h>

void sSelectedContext::dispatch_write(sElement* e, sElement::iostage stage, void* cookie)
{
    e->do_write(this, stage, cookie);
}
