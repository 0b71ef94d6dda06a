#include <kesto/sTick.h>

unsigned long sTick::current_tick = 0;

unsigned long sTick::current()
{
    return current_tick;
}

unsigned long sTick::advance()
{
    return ++current_tick;
}
