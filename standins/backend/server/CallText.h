#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// One back-end call text as the program sends it: Name(argument,argument,...). A text argument
// stands in double quotes, every quote inside it doubled; any other argument is a bare word (a
// number). Blanks may stand around arguments, as some of the program's texts have them after a
// comma. An output argument is a quoted run of blanks that the back end overwrites in place.
class CallText
{
public:
    struct Argument
    {
        std::string value;     // a text without its quotes and with quotes undoubled; a bare word
        bool quoted = false;   // written in double quotes
        std::size_t begin = 0; // offset of the argument's content in the text (inside its quotes)
        std::size_t end = 0;   // offset just past its content (its closing quote, if quoted)
    };

    // The function's name: the text before the first "(" without surrounding blanks, or the
    // whole text trimmed when it has no "(". Found even in a text that does not parse, so that
    // an unknown function is told apart from a badly written one.
    static std::string function_name(std::string_view text);

    // Reads a call text. False when it is not a well-formed call: no name, an unterminated
    // quote, an empty or quoted-and-bare argument, a missing ")" or anything but blanks after it.
    [[nodiscard]] static bool parse(std::string_view text, CallText& out);

    // The text with `outputs` (argument index -> value) written into those arguments as the back
    // end writes its answers: quoted, with quotes doubled, and filled with blanks to the width
    // the argument had (a longer value widens it). Every other byte stays as it was sent.
    std::string with_outputs(const std::map<std::size_t, std::string>& outputs) const;

    std::string text; // the whole call text as sent
    std::string name;
    std::vector<Argument> arguments;
};
