// Feeds arbitrary bytes to the process-model link's readers of the back end's replies: the input
// is a text (up to a NUL), then a reply as the back end's library sends it back,
// Name("argument",...) with the quotes inside an argument doubled.
//
// The reply itself: its error text, its day and its tagged answer are read as the link reads
// them, and find the answer of a query. The text, put into replies of the library's form: as the
// last argument it reads back as the error text (without its trailing blanks), as a day's digits
// it reads back as that day, and as the value of an attribute of an answer (written as the tagged
// writer writes values) it reads back as itself.
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include <backend/lxLink_PMX.h>

#include <kesto/sElement.h>

#include <cctype>
#include "FuzzKit.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using fuzz::check;
using fuzz::take_text;

// An argument as the library writes it: in quotes, each quote inside doubled.
std::string argument(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + '"';
}

std::string value_of(const sElement* element, const char* key)
{
    if (!element)
        return "<none>";
    const char* text = element->get_value(sKey(key)).get_string();
    return text ? text : "";
}

void read_reply(const std::string& reply)
{
    const std::string error = lxLink_PMX::error_text_of(reply);
    check(error.size() <= reply.size() || error == "Undefined Output", "an error text from nowhere");
    const int day = lxLink_PMX::day_of_reply(reply);
    check(day >= -1 && day < 1000000000, "a day out of the reply's digits");
    sElement parsed;
    if (lxLink_PMX::read_answer(reply, &parsed)) {
        (void)lxLink_PMX::find_answer(sType("companies_query"), sType("companies"), &parsed);
        (void)lxLink_PMX::find_answer(sType("dataset"), sType("dataset"), &parsed);
        (void)lxLink_PMX::find_answer(sType("input_query"), sType("process"), &parsed);
        (void)lxLink_PMX::find_answer(sType("properties_query"), sType("activity"), &parsed);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string text = take_text(input);
    read_reply(std::string(input));

    // The error output, the last argument.
    std::string trimmed = text;
    while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back())))
        trimmed.pop_back();
    const std::string failed = "GetCompanies(" + argument("<dataset/>") + "," + argument("") +
                               "," + argument(text) + ")";
    check(lxLink_PMX::error_text_of(failed) == trimmed,
          "the error output does not read back as the back end wrote it");

    // The day of a date reply.
    long day = 0;
    for (const char c : text.substr(0, 8))
        day = day * 10 + static_cast<unsigned char>(c) % 10;
    check(lxLink_PMX::day_of_reply("GetCurrentDate(\"  " + std::to_string(day) + "\",\"\")") ==
              day,
          "the day of a date reply reads otherwise");

    // An answer whose attribute holds the text. The tagged reader takes the value between the
    // tags without its surrounding white space, and the text is one line.
    bool plain = text.find_first_of("\r\n") == std::string::npos;
    for (const char c : text)
        plain = plain && (static_cast<unsigned char>(c) >= 0x20 || c == '\t');
    if (plain && !text.empty() && !std::isspace(static_cast<unsigned char>(text.front())) &&
        !std::isspace(static_cast<unsigned char>(text.back()))) {
        const std::string answer = "<companies><company><atr name=\"id\">100</atr>"
                                   "<atr name=\"description\">" +
                                   lxLink_PMX::escape_value(text) +
                                   "</atr></company></companies>";
        const std::string reply = "GetCompanies(" + argument("<dataset><atr name=\"user\">ann</atr></dataset>") +
                                  "," + argument(answer) + "," + argument("") + ")";
        sElement parsed;
        check(lxLink_PMX::read_answer(reply, &parsed), "a written answer does not read");
        const sElement* companies =
            lxLink_PMX::find_answer(sType("companies_query"), sType("companies"), &parsed);
        check(companies != nullptr, "the answer of a written reply is not found");
        const sElement* company = companies->get_member(sType("company"));
        check(value_of(company, "description") == text && value_of(company, "id") == "100",
              "a value of the answer reads back otherwise");
    }
    return 0;
}
