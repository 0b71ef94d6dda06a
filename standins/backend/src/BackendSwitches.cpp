#include <standins/BackendSwitches.h>

#include <platform/Files.h>
#include <platform/IniFile.h>

#include <charconv>
#include <cstdio>
#include <fstream>

namespace {

constexpr const char* section = "Faults";
// Never a value of its own: values are trimmed of blanks, and this is no blank.
constexpr const char* missing = "\x7f";

// The marker serves as the default, so an absent key gives nullopt while a key with an empty value
// gives an empty text.
std::optional<std::string> text_of(const char* key, const std::string& file)
{
    std::string value = IniFile::GetPrivateProfileString(section, key, missing, 4096, file);
    if (value == missing)
        return std::nullopt;
    return value;
}

std::optional<int> number_of(const char* key, const std::string& file)
{
    const std::optional<std::string> text = text_of(key, file);
    if (!text)
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The whole text must be a number that fits an int: "12" is taken, while "12x", an empty text
    // or an overflowing number counts as not set.
    if (error != std::errc() || end != text->data() + text->size())
        return std::nullopt;
    return value;
}

} // namespace

BackendSwitches BackendSwitches::read(const std::string& file)
{
    BackendSwitches switches;
    if (file.empty())
        return switches;
    switches.result = number_of("result", file);
    switches.error_code = number_of("error_code", file);
    switches.return_value = text_of("return_value", file);
    const std::string transport = text_of("transport_failure", file).value_or("none");
    // Any other text, "none" included, leaves the default.
    if (transport == "once")
        switches.transport_failure = Transport::Once;
    else if (transport == "always")
        switches.transport_failure = Transport::Always;
    switches.delay_ms = number_of("delay", file).value_or(0);
    switches.answer_delay_ms = number_of("answer_delay", file).value_or(0);
    // -1 stands for "not set" here, because 0 is a value of its own.
    switches.die_after = number_of("die_after", file).value_or(-1);
    switches.refuse_creation = number_of("refuse_creation", file).value_or(0) != 0;
    return switches;
}

bool BackendSwitches::write(const std::string& file) const
{
    std::string text = std::string("[") + section + "]\n";
    if (result)
        text += "result=" + std::to_string(*result) + "\n";
    if (error_code)
        text += "error_code=" + std::to_string(*error_code) + "\n";
    if (return_value) {
        // A line break would end the value early in the INI file, so such a text is refused before
        // anything is written.
        if (return_value->find_first_of("\r\n") != std::string::npos)
            return false;
        // Quoted, so that its blanks survive the reader's trimming.
        text += "return_value=\"" + *return_value + "\"\n";
    }
    if (transport_failure != Transport::None)
        text += std::string("transport_failure=") +
                (transport_failure == Transport::Once ? "once" : "always") + "\n";
    // A delay of 0 is left out because read() gives 0 for an absent key.
    if (delay_ms > 0)
        text += "delay=" + std::to_string(delay_ms) + "\n";
    if (answer_delay_ms > 0)
        text += "answer_delay=" + std::to_string(answer_delay_ms) + "\n";
    if (die_after >= 0)
        text += "die_after=" + std::to_string(die_after) + "\n";
    if (refuse_creation)
        text += "refuse_creation=1\n";
    return WriteStringToFile(text, file);
}

// Later reads of the file then find no transport failure, while the other switches keep their
// values.
bool BackendSwitches::spend_transport_failure(const std::string& file)
{
    return IniFile::WritePrivateProfileString(section, "transport_failure", "none", file);
}
