#pragma once
// What the fuzz targets share: a check whose failure is a finding, the texts an input begins
// with, and a scratch file or folder of the process for the readers that read files.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

namespace fuzz {

// A failed check aborts, which libFuzzer reports as a finding with the input.
inline void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

// The text up to the input's first NUL (all of it without one), taken off the input with the NUL.
inline std::string take_text(std::string_view& input)
{
    const std::size_t end = input.find('\0');
    std::string text(input.substr(0, end));
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    return text;
}

// "<TMPDIR>/<stem>_<pid><extension>": the folder the fuzz script gives, else /tmp.
inline std::string scratch_file(const char* stem, const char* extension)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + stem + "_" +
           std::to_string(::getpid()) + extension;
}

// A fresh folder "<TMPDIR>/<stem>.XXXXXX" (else under /tmp), removed with all it holds when the
// process exits.
inline std::string scratch_folder(const char* stem)
{
    const char* dir = std::getenv("TMPDIR");
    static std::string top;
    check(top.empty(), "one scratch folder a process");
    top = std::string(dir && *dir ? dir : "/tmp") + "/" + stem + ".XXXXXX";
    check(::mkdtemp(top.data()) != nullptr, "no scratch folder");
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(top, ignored);
    });
    return top;
}

} // namespace fuzz
