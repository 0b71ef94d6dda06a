/*
 * Builds the message for an error code: text_for picks the wording and puts in the arguments, then
 * SitewalkerErrorText limits the length. Nothing is kept between calls.
 */
#include "ErrorText.h"

#include <cstdio>
#include <system_error>

namespace {

constexpr std::size_t text_width = 2047;

constexpr const char* single_program_text =
    "You are starting up the Zenlark Site Walker, but it is already running in adifferent "
    "program.\r Sorry, this is not allowed, and you may have troubleclicking links.\r\rThe "
    "correct way to work is to close the program you just started, then go to the "
    "previously\rrunning program and open additional windows with theFILE|NEW|WINDOW menu "
    "command.\r\rNote this problem will not occur if youupgrade to Micorosft Internet Explorer "
    "with Active Desktop,\rorNetscape Communicator 4.0 and up.";

std::string hex(long number)
{
    // Going through 32 bits first keeps a negative code at eight digits where long is wider:
    // -2147467259 gives "80004005", not sixteen digits, which would not fit the buffer with its
    // end mark.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%lx",
                  static_cast<unsigned long>(static_cast<std::uint32_t>(number)));
    return digits;
}

// The codes use the arguments differently: -1010 takes both, -1000 the number alone, -1015, -1055
// and -1060 the text alone, and the fixed messages neither.
std::string text_for(std::int16_t code, std::string_view text, long number)
{
    switch (code) {
    case -1000:
        return std::system_category().message(static_cast<int>(number));
    case -1010:
        return "Failed to get " + std::string(text) + " interface (0x" + hex(number) + ")";
    case -1015:
        return "The string universal unique identifier (UUID) '" + std::string(text) +
               "' is invalid.";
    case -1025:
        return "Cannot assign an empty name";
    case -1030:
        return "Component names cannot include the ampersand (&) character.";
    case -1035:
        return "Folder names cannot include the ampersand (&) character.";
    case -1040:
        return single_program_text;
    case -1050:
        return "Internal Error: Failed to perform external action, because of the invalid "
               "parameters's format.";
    case -1055:
        // The caller's text is the whole message here.
        return std::string(text);
    case -1060:
        return "Failed to create the toolbar with ActiveX control (" + std::string(text) + ").";
    default: // -1045 among them: a box without a text
        return {};
    }
}

} // namespace

std::string SitewalkerErrorText(std::int16_t code, std::string_view text, long number)
{
    std::string out = text_for(code, text, number);
    // The cut comes after the arguments are in, so a long one can cost the end of the message,
    // such as the failure code of -1010.
    if (out.size() > text_width)
        out.resize(text_width);
    return out;
}
