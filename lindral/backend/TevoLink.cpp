#include <backend/TevoLink.h>

#include <backend/TevoDispatchDriver.h>
#include <model/places/Installation.h>
#include <model/places/LogError.h>
#include <model/status/StatusPanes.h>
#include <model/status/cWaitCursor.h>
#include <model/text/StringIds.h>

#include <platform/AsciiText.h>
#include <platform/Folders.h>
#include <platform/RegKey.h>

#include <com/ComApi.h>

#include <climits>
#include <cstdio>
#include <utility>

namespace {

constexpr int NewConnectionTimeout = 1000;
constexpr std::size_t RegistryValueBuffer = 260;
constexpr const char* SessionLibrary = "oqzstpextstart";
// How much longer than the server's own time-out the link waits for its answer.
constexpr int AnswerGraceMs = 1000;

// Bounds the wait for the answer of one call by the request's time-out; no bound for -1.
class CallLimit
{
public:
    explicit CallLimit(int timeout) : saved(CoGetTimeouts())
    {
        if (timeout < 0)
            return;
        ComTimeouts bounded = saved;
        bounded.call_ms = timeout > INT_MAX - AnswerGraceMs ? INT_MAX : timeout + AnswerGraceMs;
        CoSetTimeouts(bounded);
    }
    ~CallLimit() { CoSetTimeouts(saved); }
    CallLimit(const CallLimit&) = delete;
    CallLimit& operator=(const CallLimit&) = delete;

private:
    const ComTimeouts saved;
};

// False for a text holding a double quote or a control character.
bool fits_in_quotes(const std::string& text)
{
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || u < 0x20 || u == 0x7f)
            return false;
    }
    return true;
}

// The text with its control characters written as \xNN, for one line of the log.
std::string printable(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", u);
            out += code;
        } else {
            out += c;
        }
    }
    return out;
}

// The default value of HKEY_CLASSES_ROOT\<path>, read-only; false when the key cannot be opened
// or its value cannot be read.
bool read_class_key(const std::string& path, std::string& value)
{
    RegKey key;
    if (key.Open(HKEY_CLASSES_ROOT, path, RegAccess::Read) != ERROR_SUCCESS)
        return false;
    return key.QueryString("", value, RegistryValueBuffer) == ERROR_SUCCESS;
}

void report_not_openable(const std::string& path)
{
    LogError(1, 1, "HKEY_CLASSES_ROOT\\" + path + " could not be opened");
}

void erase_all(std::string& text, const std::string& part)
{
    if (part.empty())
        return;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
}

void replace_all(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string hex_code(int code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(code));
    return text;
}

} // namespace

int TevoLink::connect(const std::string& prog_id)
{
    if (!prog_id.empty())
        check_registration(prog_id);
    const bool connected = is_connected();
    if (connected && is_alive())
        return 0;
    // The user stopped waiting for a server that holds its calls: it is not replaced by another
    // on every call (each activation would wait for the held server's bus name). The next call
    // asks it again, with the not-responding prompt, and a server that answers again is used.
    if (connected && stalled)
        return no_server;
    if (connected)
        SetStatusPaneTextId(status_pane::message, string_ids::Reconnecting);

    cWaitCursor wait;
    std::string id = prog_id;
    if (id.empty())
        id = last_prog_id.empty() ? default_prog_id : last_prog_id;
    CLSID class_id;
    if (FAILED(CLSIDFromProgID(id, class_id)))
        return prog_id_not_registered;
    // A connection asked for by name is the user's (or the document's) own attempt: a server
    // that failed to come up is started again. The link's own reconnections do not wait again.
    if (!prog_id.empty())
        CoRetryActivation(class_id);
    // The wait for a starting server serves events: a call made on this link meanwhile would
    // start a server of its own beside the one coming up, which it cannot have. It fails.
    if (attaching)
        return no_server;
    attaching = true;
    const int r = attach(class_id);
    attaching = false;
    if (r != 0)
        return r;
    ++connections;
    last_prog_id = id;
    // The time-out of every new connection is 1000, set after the liveness read that set_timeout
    // would make. A server that fails either is no server: asking set_timeout to connect again
    // would start the next one, and the next, without end.
    if (!is_alive())
        return no_server;
    try {
        set_server_timeout(NewConnectionTimeout);
    } catch (const TevoAutomationError&) {
        release();
        return no_server;
    }
    return 0;
}

int TevoLink::disconnect()
{
    if (!is_connected())
        return 1;
    // A dead server is simply forgotten (is_alive has already dropped the connection), and so is
    // one that the user stopped waiting for.
    if (!is_alive()) {
        release();
        stalled = false;
        return 0;
    }
    // The server may be the user's own client, or serve another document too: only the last
    // user of a server that this program started ends it.
    if (!owns_server()) {
        release();
        return 0;
    }
    try {
        quit();
    } catch (const TevoAutomationError&) {
        // Called from destructors too: a server that died meanwhile must not stop them.
        LogError(11, 0);
        release();
    }
    return 0;
}

int TevoLink::execute(TevoRequest& request)
{
    const int r = connect("");
    if (r != 0) {
        report_error(r);
        return not_connected;
    }
    int saved = -1;
    if (request.timeout >= 0) {
        saved = get_timeout();
        set_timeout(request.timeout);
    }

    bool completed = false;
    bool held = false; // the server kept the call past the request's time-out
    for (int failures = 0;;) {
        int result = 0;
        const unsigned sent_on = connections;
        try {
            const CallLimit limit(request.timeout);
            result = call_function(request.library, request.function_text);
        } catch (const TevoAutomationError& error) {
            // A server that still holds the call (past the time-out, or the user stopped
            // waiting) may yet run it: it is never sent again.
            if (error.code() == RPC_E_SERVERCALL_RETRYLATER) {
                stalled = true;
                held = true;
                break;
            }
            if (error.code() == RPC_E_CALL_CANCELED) {
                stalled = true;
                break;
            }
            // The server went without answering Execute: the caller never saw the call run, so
            // it goes once more to a new server. A call made while this one waited may already
            // have connected the link to one: that one is taken, not quit for yet another.
            ++failures;
            if (connections == sent_on)
                disconnect();
            if (failures > request.retries || connect("") != 0) {
                LogError(11, 0);
                break;
            }
            continue;
        }
        // Execute has answered, so the function ran: a failure from here on is reported, and
        // the call is not repeated on another server. Nor are its answers read from a server
        // that a call made meanwhile connected in its place: they would be that call's.
        if (connections != sent_on) {
            LogError(11, 0);
            break;
        }
        try {
            int error_code = 0;
            std::string reply;
            std::string return_value;
            get_answers(error_code, reply, return_value);
            request.result = result;
            request.error_code = error_code;
            request.reply = std::move(reply);
            request.return_value = std::move(return_value);
            completed = true;
        } catch (const TevoAutomationError& error) {
            if (holds_calls(error))
                stalled = true;
            else
                disconnect();
            LogError(11, 0);
        }
        break;
    }
    if (completed) {
        if (request.timeout >= 0)
            set_timeout(saved);
    } else {
        // A server that holds the call would hold the restoring call too: the time-out stays.
        request.result = held ? timed_out : not_connected;
    }

    // One entry per failed call: the time-out's own names the call as entry 10 would.
    if (request.result == timed_out)
        LogError(7, 2, printable(request.library), printable(request.function_text));
    else if (request.result != 0)
        LogError(10, 3, printable(request.library), printable(request.function_text),
                 hex_code(request.result));
    return request.result;
}

void TevoLink::set_timeout(int n)
{
    if (connect("") != 0)
        return;
    try {
        set_server_timeout(n);
    } catch (const TevoAutomationError& error) {
        forget_unless_held(error); // the next call reconnects
    }
}

int TevoLink::get_timeout()
{
    if (connect("") != 0)
        return -1;
    try {
        return get_server_timeout();
    } catch (const TevoAutomationError& error) {
        forget_unless_held(error);
        return -1;
    }
}

bool TevoLink::holds_calls(const TevoAutomationError& error)
{
    return error.code() == RPC_E_CALL_CANCELED || error.code() == RPC_E_SERVERCALL_RETRYLATER;
}

void TevoLink::forget_unless_held(const TevoAutomationError& error)
{
    if (holds_calls(error)) {
        stalled = true;
        return;
    }
    release();
}

void TevoLink::start_session(const std::string& session, int mode, const std::string& arguments)
{
    SetStatusPaneTextId(status_pane::message, string_ids::StartingApplication);
    // The texts go in as they are (the back end takes no doubled quotes), so a text that could
    // end its quotes or break the line would change the call itself: such a call is not sent.
    const std::string text = "tdnp.start.session(\"" + session + "\"," + std::to_string(mode) +
                             ",\"" + arguments + "\")";
    if (!fits_in_quotes(session) || !fits_in_quotes(arguments)) {
        LogError(10, 3, SessionLibrary, printable(text), hex_code(wrong_syntax));
        return;
    }
    TevoRequest request(text, SessionLibrary, -1);
    (void)execute(request); // failures are in the log
}

int TevoLink::log_entry_of(int code)
{
    switch (code) {
    case 0:
        return 0;
    case prog_id_not_registered:
        return 1;
    case no_memory:
        return 2;
    case no_server:
        return 3;
    case library_not_found:
        return 4;
    case function_not_found:
        return 5;
    case wrong_syntax:
        return 6;
    case timed_out:
        return 7;
    case not_connected:
        return 8;
    default:
        return 9;
    }
}

void TevoLink::report_error(int code)
{
    if (const int entry = log_entry_of(code))
        LogError(entry, 0);
}

void TevoLink::check_registration(const std::string& prog_id)
{
    std::string class_id;
    const std::string class_key = prog_id + "\\CLSID";
    if (!read_class_key(class_key, class_id)) {
        report_not_openable(class_key);
        return;
    }
    const std::string server_key = "CLSID\\" + class_id;

    std::string handler;
    if (!read_class_key(server_key + "\\InprocHandler32", handler))
        report_not_openable(server_key + "\\InprocHandler32");
    else if (handler != "ole32.dll")
        LogError(1, 1,
                 "HKEY_CLASSES_ROOT\\CLSID\\" + class_id +
                     "\\InprocHandler32 does not equal ole32.dll");

    std::string command;
    if (!read_class_key(server_key + "\\LocalServer32", command)) {
        report_not_openable(server_key + "\\LocalServer32");
    } else {
        // "<client program> /Automation "<configuration file>""
        const std::string automation = "/Automation";
        const std::size_t switch_at = command.find(automation);
        std::string client;
        if (switch_at != std::string::npos) {
            client = command.substr(0, switch_at);
            client.erase(client.find_last_not_of(" \t") + 1);
        }
        std::string configuration = command;
        erase_all(configuration, client);
        erase_all(configuration, automation);
        configuration = std::string(trim_blanks(configuration));
        erase_all(configuration, "\"");

        // Our own registration quotes the program, whose path may hold blanks.
        if (client.size() >= 2 && client.front() == '"' && client.back() == '"')
            client = client.substr(1, client.size() - 2);
        if (!Folders::exists(client))
            LogError(33, 1, client);
        if (!Folders::exists(configuration))
            LogError(34, 1, configuration);
        if (!is_local_installation()) {
            // A central installation runs the deployed client in place of the environment's own.
            std::string deployed = client;
            replace_all(deployed, "tw.exe", "rvw32.exe");
            if (!Folders::exists(deployed))
                LogError(35, 1, deployed);
        }
    }

    std::string registered_prog_id;
    if (!read_class_key(server_key + "\\ProgID", registered_prog_id))
        report_not_openable(server_key + "\\ProgID");
    else if (registered_prog_id != prog_id)
        LogError(1, 1, "HKEY_CLASSES_ROOT\\CLSID\\" + class_id + "\\ProgID is incorrect");
}
