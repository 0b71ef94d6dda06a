#pragma once

#include <string>
#include <utility>

// One call of a back-end library function, made on the caller's stack and handed to
// TevoLink::execute, which fills in the answer.
struct TevoRequest
{
    TevoRequest(std::string function_text, std::string library, int timeout)
        : library(std::move(library)), function_text(std::move(function_text)), timeout(timeout)
    {
    }

    std::string library;       // the back-end library, e.g. "oqzdllreadmenu"
    std::string function_text; // the call text, e.g. "getCompany()"
    int timeout = -1;          // time-out to set on the server for this call; -1 keeps its own
    int retries = 1;           // reconnect-and-retry attempts execute may make

    // Set by execute; result and error_code only from a call that completed.
    int result = 0;           // the server's answer to the call, or a link code
    std::string return_value; // the function's result as text
    std::string reply;        // the call text with the output arguments filled in
    int error_code = 0;       // the server's error code after the call
};
