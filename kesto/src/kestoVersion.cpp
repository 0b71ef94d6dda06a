/*
 * Gives C and C++ callers the version as a static string, never to be freed.
 */
#include <kesto/kestoVersion.h>

extern "C" const char* kesto_version()
{
    return "0.1.0";
}
