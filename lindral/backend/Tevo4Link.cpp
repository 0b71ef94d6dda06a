/*
 * Forwards the calls of a release-4 link to a dispatch driver that exists only while the link is
 * connected. The driver is made by attach and reached through bound, which throws when there is
 * none. It is dropped by quit, release and a failed is_alive probe.
 */
#include <backend/Tevo4Link.h>

#include <new>

Tevo4Dispatch& Tevo4Link::bound()
{
    // A call on a link whose connection was dropped fails as a call on a dead server would.
    if (!dispatch)
        throw TevoAutomationError(E_POINTER);
    return *dispatch;
}

Tevo4Link::~Tevo4Link()
{
    disconnect();
}

bool Tevo4Link::is_connected()
{
    return dispatch != nullptr;
}

bool Tevo4Link::is_alive()
{
    if (!dispatch)
        return false;
    // The timeout's value is discarded: a read that fails counts as a dead server, and dropping
    // the driver makes later calls throw in bound.
    try {
        (void)dispatch->get_timeout();
        return true;
    } catch (const TevoAutomationError&) {
        dispatch.reset();
        return false;
    }
}

int Tevo4Link::attach(const CLSID& class_id)
{
    dispatch.reset(new (std::nothrow) Tevo4Dispatch);
    if (!dispatch)
        return no_memory;
    // A running server is tried first; the driver marks only one it had to create as created,
    // which may_quit later reads.
    if (dispatch->attach_running(class_id) || dispatch->create(class_id))
        return 0;
    dispatch.reset();
    return no_server;
}

void Tevo4Link::quit()
{
    bound().quit();
    // Not reached when the quit call throws, so the driver then stays bound.
    dispatch.reset();
}

int Tevo4Link::call_function(const std::string& library, const std::string& function_text)
{
    return bound().execute(library, function_text);
}

int Tevo4Link::get_error_code()
{
    return bound().get_error_code();
}

std::string Tevo4Link::get_reply()
{
    return bound().get_reply();
}

std::string Tevo4Link::get_return_value()
{
    return bound().get_return_value();
}

void Tevo4Link::set_server_timeout(int n)
{
    bound().set_timeout(n);
}

int Tevo4Link::get_server_timeout()
{
    return bound().get_timeout();
}

void Tevo4Link::release()
{
    dispatch.reset();
}

bool Tevo4Link::owns_server()
{
    return dispatch && dispatch->may_quit();
}
