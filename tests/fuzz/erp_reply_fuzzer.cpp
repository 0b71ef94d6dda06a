// Feeds arbitrary bytes to the ERP query link's readers of the back end's answers: the input is
// a text (up to a NUL), then an answer as the back end's library "oqzdllreadmenu" gives it back,
// read as each call reads its answer (a number, a company description reply, the start-up
// options).
//
// The text, put into answers of the library's form: a decimal number (with a sign, blanks after
// it) reads back as itself; a text the first non-blank character of which is no sign or digit
// reads as 0; a description without '"' and trailing blanks, written into the blank output of
// getCompanyDesc as the library fills it, reads back as itself; options without "WLH" read back
// as themselves after a leading or trailing "WLH".
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include <backend/lxLink_ERP.h>

#include "FuzzKit.h"

#include <platform/AsciiText.h>

#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using fuzz::check;
using fuzz::take_text;

void read_answer(const std::string& answer)
{
    const int number = lxLink_ERP::number_of_answer(answer);
    std::size_t at = 0;
    while (at < answer.size() && is_ascii_space(answer[at]))
        ++at;
    const bool sign = at < answer.size() && (answer[at] == '-' || answer[at] == '+');
    const std::size_t digit = sign ? at + 1 : at;
    if (digit >= answer.size() || !std::isdigit(static_cast<unsigned char>(answer[digit])))
        check(number == 0, "a number read from an answer without one");
    else if (answer[at] == '-')
        check(number <= 0, "a negative answer reads as a positive number");
    else
        check(number >= 0, "a positive answer reads as a negative number");

    const std::string description = lxLink_ERP::description_of_reply(answer);
    check(description.size() + 2 <= answer.size() || description.empty(),
          "a description longer than its reply");
    check(description.empty() || description.back() != ' ', "a description with trailing blanks");

    const std::string options = lxLink_ERP::options_of_answer(answer);
    const bool wlh = answer.find("WLH") != std::string::npos;
    check(options.size() == answer.size() - (wlh ? 3 : 0), "options lose more than one WLH");
}

// The digits of a number in the 32-bit range: "-"? digits, no leading zero beyond one.
bool is_number(const std::string& text, long long& value)
{
    std::size_t at = text.size() > 0 && text[0] == '-' ? 1 : 0;
    if (at == text.size() || text.size() - at > 10)
        return false;
    value = 0;
    for (std::size_t i = at; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
        value = value * 10 + (text[i] - '0');
    }
    if (at == 1)
        value = -value;
    return value >= INT_MIN && value <= INT_MAX;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string text = take_text(input);
    read_answer(std::string(input));
    read_answer(text);

    // A number answer, as getCompany, changeCompany and startSession give it.
    long long value = 0;
    if (is_number(text, value)) {
        check(lxLink_ERP::number_of_answer(text) == value, "a number answer reads otherwise");
        check(lxLink_ERP::number_of_answer("  " + text + "   ") == value,
              "a number answer between blanks reads otherwise");
    }

    // The description, written into the quoted blank output of the call as wide as it is.
    const bool plain = text.find('"') == std::string::npos && (text.empty() || text.back() != ' ');
    if (plain) {
        std::string output = text;
        if (output.size() < lxLink_ERP::description_width)
            output.append(lxLink_ERP::description_width - output.size(), ' ');
        const std::string reply = "getCompanyDesc(100, \"" + output + "\")";
        check(lxLink_ERP::description_of_reply(reply) == text,
              "a company description reads back otherwise");
    }

    // The start-up options.
    if (text.find("WLH") == std::string::npos) {
        check(lxLink_ERP::options_of_answer("WLH" + text) == text &&
                  lxLink_ERP::options_of_answer(text + "WLH") == text,
              "start-up options read back otherwise");
    }
    return 0;
}
