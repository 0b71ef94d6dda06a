// Feeds arbitrary bytes to the command line reader as the line the program was started with, then
// gives the arguments to the program's own command line parser.
//
// Splitting: the arguments written back as the Windows programs quote them (a program name in
// quotes, every other argument in quotes with its backslashes and quotes escaped) must split to
// the same list. Parsing: the sign-on switches take their values without quote characters, a
// switch given again at the end wins, the mode is one of the three, and the connection switches
// are complete exactly when the five are given.
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include <app/LXCommandLineInfo.h>
#include <com/ComApi.h>

#include "FuzzKit.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzz::check;

// One argument as a Windows program's command line holds it.
std::string quoted(const std::string& arg)
{
    std::string out = "\"";
    std::size_t slashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        if (c == '"') {
            out.append(slashes * 2 + 1, '\\');
        } else {
            out.append(slashes, '\\');
        }
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, '\\');
    return out + '"';
}

// The program name in quotes, or as it is when it holds a quote but no blank and does not begin
// with one. Others (a quoted name that went on behind its closing quote) have no written form:
// another stands in.
std::string joined(const std::vector<std::string>& args)
{
    const std::string& program = args[0];
    std::string line = program.find('"') == std::string::npos ? '"' + program + '"'
                       : program.find_first_of(" \t") == std::string::npos && program[0] != '"'
                           ? program
                           : "prog";
    for (std::size_t i = 1; i < args.size(); ++i)
        line += ' ' + quoted(args[i]);
    return line;
}

std::string without_quotes(std::string text)
{
    std::string out;
    for (const char c : text)
        if (c != '"')
            out += c;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> args = SplitCommandLine(line);
    if (args.empty()) {
        check(line.find_first_not_of(" \t") == std::string_view::npos,
              "a line with more than blanks gave no program name");
        return 0;
    }
    std::vector<std::string> split = SplitCommandLine(joined(args));
    if (split.size() == args.size() && split[0] == "prog")
        split[0] = args[0];
    check(split == args, "the arguments written back split otherwise");

    std::vector<std::string> rest(args.begin() + 1, args.end());
    LXCommandLineInfo info;
    info.ParseCommandLine(rest);
    check(info.mode == LXCommandLineInfo::register_mode ||
              info.mode == LXCommandLineInfo::unregister_mode ||
              info.mode == LXCommandLineInfo::run_mode,
          "an unknown mode");
    for (const std::string* field : {&info.configuration, &info.user, &info.company,
                                     &info.version, &info.model, &info.phase})
        check(field->find('"') == std::string::npos, "a switch's value keeps a quote");
    check(info.HasConnectionSwitches() ==
              (!info.configuration.empty() && !info.user.empty() && !info.company.empty() &&
               !info.version.empty() && !info.model.empty()),
          "the connection switches are complete otherwise than given");

    // The arguments' own values given again as switches at the end, "/" and "-" alike.
    const std::string value = rest.empty() ? std::string("x") : rest.back() + "\"q";
    rest.insert(rest.end(), {"/usr:" + value, "-com:" + value, "/ver:" + value,
                             "-prj:" + value, "/cfg:" + value, "-opt:" + value, "/dir:" + value});
    LXCommandLineInfo again;
    again.ParseCommandLine(rest);
    const std::string expected = without_quotes(value);
    check(again.user == expected && again.company == expected && again.model == expected &&
              again.version == expected && again.configuration == expected &&
              again.phase == expected,
          "the last switch does not win");
    return 0;
}
