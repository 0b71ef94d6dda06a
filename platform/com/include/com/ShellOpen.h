#pragma once

#include <functional>
#include <memory>
#include <string>

#include <sys/types.h>
#include <unistd.h>

// The shell's open command between two starts of one program: the first start owns a well-known
// name on the user's session bus, and a later start hands it the document it was given (and the
// desktop's startup id or activation token, so that the running copy may come to the front)
// instead of running a copy of its own.
//
// Protocol: the owner of `name` serves, at /org/lindral/shell, interface "org.lindral.Shell",
// Open(s path, s startup_id) -> (). The caller is asked of the bus daemon
// (GetConnectionUnixUser): a call from a process of another user is answered with the error
// "org.lindral.Shell.Error.Refused" and handed to no one. The path is data: an empty one asks for
// the front only. UI thread only.

// Serves the name while it lives; the name is given back with it.
class ShellOpenServer
{
public:
    // `open` receives each accepted path and startup id, from the event loop.
    using Handler = std::function<void(const std::string& path, const std::string& startup_id)>;

    // `user`: the one user whose processes are answered (this process's own by default).
    explicit ShellOpenServer(std::string name, uid_t user = ::geteuid());
    ~ShellOpenServer();
    ShellOpenServer(const ShellOpenServer&) = delete;
    ShellOpenServer& operator=(const ShellOpenServer&) = delete;

    // Takes the name: true when this process owns it now, false when another one does or the
    // bus cannot be reached (see reachable()).
    bool claim();
    // Whether the session bus could be reached at all.
    bool reachable() const;
    // Accepted calls wait until a handler is set, then go to it in order.
    void serve(Handler open);

private:
    struct Serving;
    std::unique_ptr<Serving> serving;
};

// Hands `path` and `startup_id` to the process that owns `name`.
enum class ShellOpenResult {
    handed_over, // the running copy took it
    no_owner,    // no process owns the name (or the bus cannot be reached)
    refused,     // the owner refused or did not answer within `timeout_ms`
};
ShellOpenResult ShellOpenHandOver(const std::string& name, const std::string& path,
                                  const std::string& startup_id, int timeout_ms = 25000);
