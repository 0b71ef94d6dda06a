// Records an installed prefix as this machine's local installation, as the product's installer
// does: the folder goes into the machine registry as "Location" under "SOFTWARE\Tevo\Lindral",
// in the machine hive of that prefix (its machine state folder). With "-u" the value is removed
// again, which leaves the prefix a central installation (or an uninstalled one).
//
//   register-installation [-u] <prefix>
//
// The program compares the value with the folder it runs from exactly, and that folder is the
// one the kernel reports for the running program, without links: the value is written in the
// same form.
#include "UndoOption.h"

#include <platform/ErrorCodes.h>
#include <platform/RegKey.h>
#include <platform/Registry.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr const char* product_key = "SOFTWARE\\Tevo\\Lindral";

} // namespace

int main(int argc, char** argv)
{
    bool unregister = false;
    const int first = path_after_undo_option(argc, argv, "<prefix>", unregister);
    if (first == 0)
        return 2;
    std::error_code error;
    const std::filesystem::path prefix = std::filesystem::canonical(argv[first], error);
    if (error) {
        std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[first], error.message().c_str());
        return 1;
    }
    // The machine hive is the one of the prefix, wherever this tool lies.
    ::setenv("LINDRAL_ROOT", prefix.c_str(), 1);
    RegKey key;
    if (unregister) {
        if (key.Open(HKEY_LOCAL_MACHINE, product_key, RegAccess::All) != ERROR_SUCCESS)
            return 0;
        const long result = key.DeleteValue("Location");
        if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0],
                         Registry::hive_file(HKEY_LOCAL_MACHINE).c_str());
            return 1;
        }
        std::printf("Location removed: %s\n", prefix.c_str());
        return 0;
    }
    if (key.Create(HKEY_LOCAL_MACHINE, product_key, RegAccess::All) != ERROR_SUCCESS ||
        key.SetString("Location", prefix.string()) != ERROR_SUCCESS) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0],
                     Registry::hive_file(HKEY_LOCAL_MACHINE).c_str());
        return 1;
    }
    std::printf("Location: %s\n", prefix.c_str());
    return 0;
}
