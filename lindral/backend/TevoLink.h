#pragma once

#include <backend/TevoRequest.h>
#include <model/bus/sPublisher.h>

#include <com/Guid.h>

#include <string>

class TevoAutomationError;

// The connection of one workplace document to the back end's automation server: connects by
// ProgID (diagnosing the server's class registration into the diagnostic log), executes calls of
// back-end library functions with one reconnect-and-retry, turns result codes into log entries
// and starts back-end sessions. The dispatch interface itself is the release subclasses' part
// (Tevo4Link, Tevo5Link), whose destructors disconnect.
//
// Result codes: 0 success; from connect 1 (ProgID not registered), 2 (no memory for the
// connection), 3 (server object neither running nor creatable); from the server -1 (library not
// found), -2 (function not found), -3 (wrong syntax), -10 (time-out), any other non-zero value an
// unknown failure; from execute -20 (the link could not be connected for the call).
//
// The release operations raise TevoAutomationError on a failed call; the operations of this
// class catch it, so none leaves them. UI thread only: calls block it until the server answers.
class TevoLink : public sPublisher
{
public:
    enum : int {
        prog_id_not_registered = 1,
        no_memory = 2,
        no_server = 3,
        library_not_found = -1,
        function_not_found = -2,
        wrong_syntax = -3,
        timed_out = -10,
        not_connected = -20,
    };
    static constexpr const char* default_prog_id = "Tevo.Application";

    TevoLink() = default;
    ~TevoLink() override = default;
    TevoLink(const TevoLink&) = delete;
    TevoLink& operator=(const TevoLink&) = delete;

    // The release's dispatch interface.
    // A connection object exists.
    virtual bool is_connected() = 0;
    // The server still answers a read of its time-out. A failed read drops the connection, but
    // for a server that holds the call (see is_stalled).
    virtual bool is_alive() = 0;
    // Binds to the running server object of the class, else creates one: 0, 2 or 3.
    virtual int attach(const CLSID& class_id) = 0;
    // Asks the server to quit and forgets the connection.
    virtual void quit() = 0;
    virtual int call_function(const std::string& library, const std::string& function_text) = 0;
    virtual int get_error_code() = 0;
    virtual std::string get_reply() = 0;
    virtual std::string get_return_value() = 0;
    virtual void set_server_timeout(int n) = 0;
    virtual int get_server_timeout() = 0;
    // The three answers of the last call_function, in the order get_error_code, get_reply,
    // get_return_value; a release may ask them of the server at once.
    virtual void get_answers(int& error_code, std::string& reply, std::string& return_value)
    {
        error_code = get_error_code();
        reply = get_reply();
        return_value = get_return_value();
    }
    // Forgets the connection without asking the server to quit.
    virtual void release() = 0;
    // True when this program started the connected server and no other link uses it.
    virtual bool owns_server() = 0;

    // Connects by ProgID; an empty one takes the last connected ProgID, else "Tevo.Application".
    // 0 when already connected and alive; otherwise 0, 1, 2 or 3. A new connection gets the
    // server time-out 1000. Only a named ProgID starts a server again whose start failed before.
    [[nodiscard]] int connect(const std::string& prog_id);
    // 1 when not connected, else 0. Quits the server only when this program started it and no
    // other link uses it; a failed quit is logged.
    int disconnect();
    // Runs the request's call (see TevoRequest) and answers its result; -20, with the request
    // left as it was, when the link cannot be connected, and -20 as its result when the
    // connection was lost on every attempt, was lost after the server had answered the call (a
    // call that may have run is never sent again), or the user cancelled the wait. A server
    // that holds the call longer than the request's time-out (plus a grace second) ends it with
    // -10. One log entry per failed call: 7 for a time-out, else 10.
    int execute(TevoRequest& request);
    // Connects, then sets the server's time-out; nothing when the link cannot connect.
    void set_timeout(int n);
    // Connects, then reads the server's time-out; -1 when the link cannot connect.
    int get_timeout();
    // Starts a back-end session window through the "oqzstpextstart" library. Texts holding a
    // double quote or a control character would change the call: it is logged, not sent.
    void start_session(const std::string& session, int mode, const std::string& arguments);
    // The diagnostic log's entry for a result code (1 to 9); 0 for 0.
    static int log_entry_of(int code);
    // Writes the log entry of a result code; nothing for 0.
    static void report_error(int code);
    // Writes what is wrong with the class registration of `prog_id` into the log.
    void check_registration(const std::string& prog_id);

    const std::string& get_last_prog_id() const { return last_prog_id; }
    // The connected server holds its calls: the user stopped waiting for one, or it kept one
    // past its time-out. Until it answers again the link makes no new connection; each call
    // asks the held server once more, under the not-responding prompt.
    bool is_stalled() const { return stalled; }

protected:
    // The server still lives but did not answer: the call was cancelled by the user or ran out
    // of its time-out.
    static bool holds_calls(const TevoAutomationError& error);
    // After a failed call: a server that holds its calls is marked stalled, any other
    // connection is forgotten.
    void forget_unless_held(const TevoAutomationError& error);

    std::string last_prog_id; // the ProgID of the last successful connection
    bool stalled = false;

private:
    // Counts the connections made, so that a call can tell whether the server it was sent to
    // is still the link's: a call made while this one waited may have connected anew.
    unsigned connections = 0;
    bool attaching = false; // a connection of this link is being made
};
