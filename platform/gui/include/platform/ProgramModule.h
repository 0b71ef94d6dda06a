#pragma once

#include <QString>

// The program's modules: libraries beside the program in the build, among the private libraries
// (<prefix>/lib/lindral) when installed, that are loaded only when what they hold is first used,
// so that the program starts without the Qt libraries behind them.

// The address of `symbol` in the module file `file_name` (e.g. "liblindralprint.so"); null when
// the module or the symbol is missing, with the loader's reasons added to `reasons` when given.
// A loaded module stays loaded.
void* ResolveProgramModule(const QString& file_name, const char* symbol, QString* reasons = nullptr);
