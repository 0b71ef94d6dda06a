/*
 * Carries one call from its library name and text to an outcome. The library and function are
 * looked up first, then the text is parsed and its arguments checked against the function's
 * letters, and only then does the handler run. The handler answers through the BackendCall, whose
 * fields are gathered into the outcome once it returns.
 */
#include "FunctionTable.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace {

// Checks the form, not the range: -5 passes, while a lone "-", "+5" and an empty word do not.
bool is_number(std::string_view word)
{
    if (!word.empty() && word.front() == '-')
        word.remove_prefix(1);
    if (word.empty())
        return false;
    for (const char c : word)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool arguments_match(const CallText& call, std::string_view kinds)
{
    // Equal counts let the loop index both sequences with one position.
    if (call.arguments.size() != kinds.size())
        return false;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const CallText::Argument& argument = call.arguments[i];
        if (kinds[i] == 's' ? !argument.quoted : (argument.quoted || !is_number(argument.value)))
            return false;
    }
    return true;
}

} // namespace

int BackendCall::number(std::size_t index) const
{
    const std::string& text = argument(index);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed and fit an int; 12a and 99999999999 both give 0. An index
    // past the last argument throws from at().
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

bool BackendCall::read_fixture(std::string_view name, std::string& text) const
{
    // With an empty folder the path below would start at the file system's root.
    if (fixtures.empty())
        return false;
    std::ifstream in(fixtures + "/" + std::string(name), std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return true;
}

bool BackendCall::write_file(const std::string& path, std::string_view content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Closing flushes the buffer, so a late write error still shows in the check and the path is
    // not recorded.
    out.close();
    if (!out)
        return false;
    files.push_back(path);
    return true;
}

FunctionTable::FunctionTable(std::vector<BackendLibrary> libraries)
    : libraries(std::move(libraries))
{
}

FunctionTable FunctionTable::standard()
{
    return FunctionTable({readmenu_library(), pmx_library(), session_library(), linkdsp_library()});
}

ExecuteOutcome FunctionTable::execute(std::string_view library, std::string_view text,
                                      const std::string& fixtures) const
{
    ExecuteOutcome outcome;
    // Set before any check, so every early return echoes the text as sent.
    outcome.reply = std::string(text);
    const BackendLibrary* found_library = nullptr;
    for (const BackendLibrary& entry : libraries)
        if (library == entry.name)
            found_library = &entry;
    if (!found_library) {
        outcome.result = LibraryNotFound;
        return outcome;
    }
    // The name is looked up before parsing, so an unknown function with a malformed text gives -2,
    // not -3.
    const std::string name = CallText::function_name(text);
    const BackendFunction* function = nullptr;
    for (const BackendFunction& entry : found_library->functions)
        if (name == entry.name)
            function = &entry;
    if (!function) {
        outcome.result = FunctionNotFound;
        return outcome;
    }
    CallText call;
    if (!CallText::parse(text, call) || !arguments_match(call, function->arguments)) {
        outcome.result = WrongSyntax;
        return outcome;
    }
    // Holds a reference to the parsed call, which must outlive it.
    BackendCall running(call, fixtures);
    function->handler(running);
    outcome.result = running.result;
    // Outputs are merged after the handler ends; an index without an argument is ignored.
    outcome.reply = call.with_outputs(running.outputs);
    outcome.return_value = std::move(running.return_value);
    outcome.files = std::move(running.files);
    return outcome;
}

// Sets no outputs, so the reply equals the text sent.
void started_outside(BackendCall& call)
{
    // GCC 12 warns falsely here (its bug 105329): a one-character literal assigned to a
    // std::string, once inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    call.return_value = "0";
#pragma GCC diagnostic pop
}
