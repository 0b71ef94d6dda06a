// Registers an in-process server library in the registry, or removes it again with "-u": calls
// the library's own DllRegisterServer or DllUnregisterServer, as an installer does. The exit code
// is 0 when the library answered S_OK; the result is written either way.
#include "UndoOption.h"

#include <com/HResult.h>
#include <com/InprocServer.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    bool unregister = false;
    const int first = path_after_undo_option(argc, argv, "<library>", unregister);
    if (first == 0)
        return 2;
    const std::string library = argv[first];
    const HRESULT hr =
        unregister ? UnregisterServerLibrary(library) : RegisterServerLibrary(library);
    std::printf("%s %s: 0x%08x\n", unregister ? "DllUnregisterServer" : "DllRegisterServer",
                library.c_str(), static_cast<unsigned>(hr));
    return hr == S_OK ? 0 : 1;
}
