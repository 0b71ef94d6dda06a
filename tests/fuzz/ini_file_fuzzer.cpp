// Feeds arbitrary bytes to the ini reader as a file: the first bytes choose a section and a key
// (and a second pair), the rest is the file. Reads must stay within the buffer; a write of a key
// must read back as written, and must not change what another key reads.
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include <platform/IniFile.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

// A name of up to 15 bytes from the input, ending at a NUL.
std::string take_name(std::string_view& input)
{
    const std::size_t end = std::min<std::size_t>(input.find('\0'), 15);
    std::string name(input.substr(0, std::min(end, input.size())));
    input.remove_prefix(std::min(input.size(), name.size() + 1));
    return name;
}

const std::string& file_path()
{
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/ini_fuzz_" + std::to_string(::getpid()) +
               ".ini";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string section = take_name(input);
    const std::string key = take_name(input);
    const std::string other_section = take_name(input);
    const std::string other_key = take_name(input);
    const std::string& file = file_path();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << input;

    const std::size_t buffer = 1 + size % 64;
    const std::string value = IniFile::GetPrivateProfileString(section, key, "dflt", buffer, file);
    check(value.size() < buffer, "a value fits the buffer less one");
    (void)IniFile::GetPrivateProfileInt(section, key, 7, file);

    const std::string before =
        IniFile::GetPrivateProfileString(other_section, other_key, "none", 4096, file);
    if (IniFile::WritePrivateProfileString(section, key, "written value", file)) {
        check(IniFile::GetPrivateProfileString(section, key, "", 4096, file) == "written value",
              "a written key reads back as written");
        // Names compare as the reader compares them: without their blanks, ignoring ASCII case.
        const auto fold = [](std::string_view text) {
            const std::string_view blanks(" \t\r\v\f");
            while (!text.empty() && blanks.find(text.front()) != std::string_view::npos)
                text.remove_prefix(1);
            while (!text.empty() && blanks.find(text.back()) != std::string_view::npos)
                text.remove_suffix(1);
            std::string folded(text);
            for (char& c : folded)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            return folded;
        };
        if (fold(section) != fold(other_section) || fold(key) != fold(other_key))
            check(IniFile::GetPrivateProfileString(other_section, other_key, "none", 4096, file) ==
                      before,
                  "a write changes no other key");
    }
    ::unlink(file.c_str());
    return 0;
}
