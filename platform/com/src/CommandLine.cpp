/*
 * Splits a command line into the program name and its arguments, moving one index through the
 * text. The program name is read by simpler rules than the arguments, and a blank line gives an
 * empty vector.
 */
#include <com/ComApi.h>

namespace {
bool blank(char c)
{
    return c == ' ' || c == '\t';
}
} // namespace

std::vector<std::string> SplitCommandLine(std::string_view line)
{
    std::vector<std::string> args;
    std::size_t i = 0;
    while (i < line.size() && blank(line[i]))
        ++i;
    if (i == line.size())
        return args;

    // The program name knows no escapes: a path may end in a backslash.
    std::string program;
    if (line[i] == '"') {
        ++i;
        while (i < line.size() && line[i] != '"')
            program += line[i++];
        if (i < line.size())
            ++i;
    }
    // Text right after the closing quote still belongs to the name: "a b"c gives a bc.
    while (i < line.size() && !blank(line[i]))
        program += line[i++];
    args.push_back(std::move(program));

    for (;;) {
        while (i < line.size() && blank(line[i]))
            ++i;
        if (i == line.size())
            break;
        std::string arg;
        bool quoted = false;
        while (i < line.size()) {
            std::size_t slashes = 0;
            while (i < line.size() && line[i] == '\\') {
                ++slashes;
                ++i;
            }
            // Backslashes are special only before a quote. Each pair gives one, and an odd one
            // left over makes the quote literal: three and a quote give \".
            if (i < line.size() && line[i] == '"') {
                arg.append(slashes / 2, '\\');
                if (slashes % 2 == 1) {
                    arg += '"';
                    ++i;
                } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
                continue;
            }
            arg.append(slashes, '\\');
            // An unclosed quote runs to the end of the line, and "" gives an empty argument.
            if (i == line.size() || (blank(line[i]) && !quoted))
                break;
            arg += line[i++];
        }
        args.push_back(std::move(arg));
    }
    return args;
}
