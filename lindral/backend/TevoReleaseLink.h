#pragma once

#include <backend/TevoDispatchDriver.h>
#include <backend/TevoLink.h>

#include <memory>
#include <new>

// The dispatch driver of one release of the server's interface: the driver with the release's
// dispatch ids.
template <const TevoDispatchIds& release_ids>
class TevoReleaseDispatch final : public TevoDispatchDriver
{
public:
    TevoReleaseDispatch() : TevoDispatchDriver(release_ids) {}
};

// The body the release links share: they differ only in their dispatch driver, whose ids are
// the release's. The running object of the class is taken first, else a new one is made.
template <class Dispatch> class TevoReleaseLink : public TevoLink
{
public:
    // Disconnects first.
    ~TevoReleaseLink() override { disconnect(); }

    bool is_connected() override { return dispatch != nullptr; }

    bool is_alive() override
    {
        if (!dispatch)
            return false;
        try {
            (void)dispatch->get_timeout();
            stalled = false;
            return true;
        } catch (const TevoAutomationError& error) {
            // A server that holds the call is kept (see is_stalled); a gone one is dropped.
            forget_unless_held(error);
            return false;
        }
    }

    int attach(const CLSID& class_id) override
    {
        // The driver becomes the link's connection only once it is bound: the activation's
        // wait serves events, and a call made meanwhile must find no half-made connection to
        // drop under this one.
        std::unique_ptr<Dispatch> made(new (std::nothrow) Dispatch);
        if (!made)
            return no_memory;
        if (!made->attach_running(class_id) && !made->create(class_id))
            return no_server;
        dispatch = std::move(made);
        return 0;
    }

    void quit() override
    {
        bound().quit();
        dispatch.reset();
    }

    int call_function(const std::string& library, const std::string& function_text) override
    {
        return bound().execute(library, function_text);
    }

    int get_error_code() override { return bound().get_error_code(); }
    std::string get_reply() override { return bound().get_reply(); }
    std::string get_return_value() override { return bound().get_return_value(); }
    void get_answers(int& error_code, std::string& reply, std::string& return_value) override
    {
        bound().get_answers(error_code, reply, return_value);
    }
    void set_server_timeout(int n) override { bound().set_timeout(n); }
    int get_server_timeout() override { return bound().get_timeout(); }
    void release() override
    {
        dispatch.reset();
        stalled = false;
    }
    bool owns_server() override { return dispatch && dispatch->may_quit(); }

private:
    Dispatch& bound()
    {
        // A call on a link whose connection was dropped fails as a call on a dead server would.
        if (!dispatch)
            throw TevoAutomationError(E_POINTER);
        return *dispatch;
    }

    std::unique_ptr<Dispatch> dispatch; // the connection; null while unconnected
};
