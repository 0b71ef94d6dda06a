#pragma once

#include <com/ComPtr.h>
#include <com/Guid.h>
#include <com/IDispatch.h>

#include <stdexcept>
#include <string>

// An automation failure of a call on the back end's server: the server died or left the bus, or
// it refused the call. The dispatch drivers raise it; TevoLink catches it, so it never leaves the
// back-end library.
class TevoAutomationError : public std::runtime_error
{
public:
    explicit TevoAutomationError(HRESULT code);
    HRESULT code() const { return hr; }

private:
    HRESULT hr;
};

// The dispatch ids of the server's members in one release of its interface.
struct TevoDispatchIds
{
    DISPID timeout;      // property, long: get and put
    DISPID error_code;   // property, long: get
    DISPID return_value; // property, text: get
    DISPID reply;        // property, text: get
    DISPID execute;      // method (text library, text function) -> long
    DISPID quit;         // method ()
};

// A thin driver of the server's IDispatch by dispatch id, without type information. It holds one
// reference on the interface and gives it back when it is dropped; every call that fails raises
// TevoAutomationError. Values are coerced to the member's type as automation does.
//
// The drivers keep count of which servers they use and whether a copy of the program created
// the server, in this copy and, through server_users, across the copies of the program that
// this user runs on this computer: a link quits only a server that a copy started and that no
// other link of any copy still uses. Every call that reaches the server, the activation and the
// look-up of a running server included, runs with the not-responding handling of the thread's
// message filter on. UI thread only.
class TevoDispatchDriver
{
public:
    explicit TevoDispatchDriver(const TevoDispatchIds& ids) : ids(ids) {}
    ~TevoDispatchDriver();
    TevoDispatchDriver(const TevoDispatchDriver&) = delete;
    TevoDispatchDriver& operator=(const TevoDispatchDriver&) = delete;

    // Binds to the running object of the class; false when none is registered or it has no
    // IDispatch.
    bool attach_running(const CLSID& clsid);
    // Creates a new object of the class and binds to its IDispatch; false when that fails.
    bool create(const CLSID& clsid);
    // True when a copy of the program created the server and this driver is its last user.
    bool may_quit() const;

    int get_timeout();
    void set_timeout(int n);
    int get_error_code();
    std::string get_return_value();
    std::string get_reply();
    // The three answers of the last execute, read together (see DispGetProperties): the
    // error code, the reply and the return value, asked in that order.
    void get_answers(int& error_code, std::string& reply, std::string& return_value);
    int execute(const std::string& library, const std::string& function_text);
    void quit();

private:
    void bind(ComPtr<IDispatch> object, bool created);
    int get_long(DISPID member);
    std::string get_text(DISPID member);

    const TevoDispatchIds& ids; // the release's table, a constant of its driver
    ComPtr<IDispatch> dispatch; // one reference, given back when the driver is dropped
    std::string server;         // the bound object's server, counted among its users
    std::string bus;            // the id of the bus the server is reached through
};
