#pragma once

#include "CallText.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Results of the server's execute method that the program knows.
constexpr int ExecuteDone = 0;
constexpr int LibraryNotFound = -1;
constexpr int FunctionNotFound = -2;
constexpr int WrongSyntax = -3;
constexpr int ExecuteTimedOut = -10;

// One call of a library function, handed to its handler: the parsed call text and the fixture
// data folder to answer from; the handler fills in what the call answers.
class BackendCall
{
public:
    BackendCall(const CallText& call, std::string fixtures)
        : call(call), fixtures(std::move(fixtures))
    {
    }

    // The value of argument `index` (a text without its quotes, or a bare word).
    const std::string& argument(std::size_t index) const { return call.arguments.at(index).value; }
    // Argument `index` read as a decimal number (0 when it is not one).
    int number(std::size_t index) const;

    // Writes `value` into output argument `index` of the reply.
    void set_output(std::size_t index, std::string value) { outputs[index] = std::move(value); }
    // The file `name` of the fixture folder; false when there is none.
    [[nodiscard]] bool read_fixture(std::string_view name, std::string& text) const;
    // Writes a file that the call names, as the back end does, and records it for the journal.
    [[nodiscard]] bool write_file(const std::string& path, std::string_view content);

    const CallText& call;
    const std::string fixtures; // the fixture data folder; empty when none was given
    int result = ExecuteDone;   // the execute method's result; a handler may set a failure
    std::string return_value;   // the function's result as text
    std::map<std::size_t, std::string> outputs;
    std::vector<std::string> files; // written by the call, in order
};

// One function of a back-end library. `arguments` has a letter per argument: 's' for a quoted
// text, 'n' for a bare decimal number; a call whose arguments differ is a wrong syntax (-3).
struct BackendFunction
{
    const char* name;
    const char* arguments;
    void (*handler)(BackendCall& call);
};

// The handler of a function whose effect lies outside the system (a session or a program the
// back end starts): it answers "0", and the journal is its only trace.
void started_outside(BackendCall& call);

struct BackendLibrary
{
    const char* name;
    std::vector<BackendFunction> functions;
};

// The libraries, each in a file of its own (Library*.cpp): its name and its function rows.
BackendLibrary readmenu_library(); // "oqzdllreadmenu"
BackendLibrary pmx_library();      // "oabrtlindral"
BackendLibrary session_library();  // "oqzstpextstart"
BackendLibrary linkdsp_library();  // "oabrtlnkdsp"

// What one execute answered.
struct ExecuteOutcome
{
    int result = ExecuteDone;
    std::string reply;        // the call text with the outputs filled in
    std::string return_value; // empty unless the function ran
    std::vector<std::string> files;
};

// From library name and function name (both compared exactly) to the handler.
class FunctionTable
{
public:
    explicit FunctionTable(std::vector<BackendLibrary> libraries);
    // The libraries of the back end that the program calls.
    static FunctionTable standard();

    // Runs one call: -1 for a library not in the table, -2 for a function not in the library,
    // -3 for a text that does not parse or does not match the function's arguments; else what
    // the handler answers. The reply is the text as sent unless the function ran.
    ExecuteOutcome execute(std::string_view library, std::string_view text,
                           const std::string& fixtures) const;

private:
    std::vector<BackendLibrary> libraries;
};
