// Feeds arbitrary bytes to the version record reader and to the version text order. The input is
// three texts, each ending at a NUL, then the "<file>.version" record.
//
// The record: a read that fails must leave the record it was given as it was; one that succeeds,
// written out again as the build writes records (the four numbers, then one "Name=value" a line),
// must read back the same. The texts: the order must be reflexive, antisymmetric and transitive,
// and the four numbers of the record as text must order as the numbers do.
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include <backend/EnvironmentCheck.h>

#include "FuzzKit.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

using fuzz::check;
using fuzz::take_text;

int sign(int order)
{
    return (order > 0) - (order < 0);
}

const std::string& file_path()
{
    static const std::string path = fuzz::scratch_file("version_fuzz", ".so");
    return path;
}

void write_file(const std::string& path, std::string_view contents)
{
    std::ofstream out(path + ".version", std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    check(static_cast<bool>(out), "the record could not be written");
}

std::string version_text(const FileVersion& version)
{
    return std::to_string(version.high >> 16) + '.' + std::to_string(version.high & 0xffff) + '.' +
           std::to_string(version.low >> 16) + '.' + std::to_string(version.low & 0xffff);
}

std::string FileVersionInfo::*const fields[] = {
    &FileVersionInfo::comments,          &FileVersionInfo::company_name,
    &FileVersionInfo::file_description,  &FileVersionInfo::file_version,
    &FileVersionInfo::internal_name,     &FileVersionInfo::legal_copyright,
    &FileVersionInfo::legal_trademarks,  &FileVersionInfo::original_filename,
    &FileVersionInfo::product_name,      &FileVersionInfo::product_version};
const char* const names[] = {"Comments",        "CompanyName",      "FileDescription",
                             "FileVersion",     "InternalName",     "LegalCopyright",
                             "LegalTrademarks", "OriginalFilename", "ProductName",
                             "ProductVersion"};

bool same(const FileVersionInfo& a, const FileVersionInfo& b)
{
    if (!(a.fixed == b.fixed))
        return false;
    for (const auto field : fields)
        if (a.*field != b.*field)
            return false;
    return true;
}

void check_order(const std::string& a, const std::string& b, const std::string& c)
{
    for (const std::string* text : {&a, &b, &c})
        check(compare_version_texts(*text, *text) == 0, "a text is not equal to itself");
    const int ab = sign(compare_version_texts(a, b));
    const int bc = sign(compare_version_texts(b, c));
    const int ac = sign(compare_version_texts(a, c));
    check(ab == -sign(compare_version_texts(b, a)), "the order is not antisymmetric");
    check(bc == -sign(compare_version_texts(c, b)), "the order is not antisymmetric");
    if (ab <= 0 && bc <= 0)
        check(ac <= 0 && (ac < 0) == (ab < 0 || bc < 0), "the order is not transitive");
    if (ab >= 0 && bc >= 0)
        check(ac >= 0 && (ac > 0) == (ab > 0 || bc > 0), "the order is not transitive");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string a = take_text(input);
    const std::string b = take_text(input);
    const std::string c = take_text(input);
    check_order(a, b, c);

    const std::string& path = file_path();
    write_file(path, input);
    FileVersionInfo kept;
    kept.fixed = {0x00020005, 0x00090009};
    for (const auto field : fields)
        kept.*field = "kept";
    FileVersionInfo record = kept;
    if (!ReadFileVersionInfo(path, record)) {
        check(same(record, kept), "a failed read changed the record");
    } else {
        std::string written = version_text(record.fixed) + '\n';
        bool writable = true;
        for (std::size_t i = 0; i < std::size(fields); ++i) {
            const std::string& value = record.*fields[i];
            // A value with a CR at its end would lose it to the line end's.
            writable = writable && (value.empty() || value.back() != '\r');
            written += std::string(names[i]) + '=' + value + '\n';
        }
        if (writable) {
            write_file(path, written);
            FileVersionInfo again;
            check(ReadFileVersionInfo(path, again), "the record written out does not read");
            check(same(again, record), "the record written out reads as another");
        }
        // The four numbers as text order as the numbers do.
        const int numbers = record.fixed.high != kept.fixed.high
                                ? (record.fixed.high < kept.fixed.high ? -1 : 1)
                                : (record.fixed.low != kept.fixed.low
                                       ? (record.fixed.low < kept.fixed.low ? -1 : 1)
                                       : 0);
        check(sign(compare_version_texts(version_text(record.fixed), version_text(kept.fixed))) ==
                  numbers,
              "version texts order otherwise than their numbers");
    }
    ::unlink((path + ".version").c_str());
    return 0;
}
