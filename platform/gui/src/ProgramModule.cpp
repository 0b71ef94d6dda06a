/*
 * Finds a function in one of the program's own libraries by trying the program's folder, then the
 * private library folder, then the loader's search, and stops at the first that has it.
 */
#include <platform/ProgramModule.h>

#include <QCoreApplication>
#include <QLibrary>

#ifndef LINDRAL_BIN_TO_PRIVATE_LIBDIR
#define LINDRAL_BIN_TO_PRIVATE_LIBDIR "../lib/lindral"
#endif

void* ResolveProgramModule(const QString& file_name, const char* symbol, QString* reasons)
{
    const QString program_folder = QCoreApplication::applicationDirPath();
    const QString candidates[] = {
        program_folder + QLatin1Char('/') + file_name,
        program_folder + QStringLiteral("/" LINDRAL_BIN_TO_PRIVATE_LIBDIR "/") + file_name,
        // Elsewhere (a program outside the build's folder) the loader's own search decides.
        file_name,
    };
    // Destroying a QLibrary does not unload the library, so the returned address stays valid.
    QLibrary module;
    for (const QString& candidate : candidates) {
        module.setFileName(candidate);
        if (module.load()) {
            if (QFunctionPointer found = module.resolve(symbol))
                return reinterpret_cast<void*>(found);
        }
        // Also reached when a library loaded but lacks the symbol; the next candidate is then
        // tried.
        if (reasons)
            *reasons += QStringLiteral("\n  ") + module.errorString();
    }
    return nullptr;
}
