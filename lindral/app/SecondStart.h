#pragma once

#include <app/LXCommandLineInfo.h>

#include <functional>
#include <memory>
#include <string>

class QWidget;
class ShellOpenServer;

// A start of the program while another copy runs for the same user: the first copy owns the
// program's name on the session bus, and a later start that would only open a document (or none)
// hands that document to it, which opens it as File/Open does and comes to the front; the later
// start then ends without running a copy of its own (and without touching the settings that
// the running copy keeps). Starts with a meaning of their own run as before and serve no one:
// the registration switches, the embedding and automation switches and printing. A start that
// names a sign-on, a client configuration or a root folder runs on its own too, and serves later
// starts when no other copy does. UI thread only.
class SecondStart
{
public:
    // The program's name on the session bus.
    static constexpr const char* bus_name = "org.lindral.Lindral";

    // Whether a start with this command line shows the workplace, and so serves later starts.
    static bool Serves(const LXCommandLineInfo& command_line);
    // Whether such a start hands its document to a running copy instead.
    static bool HandsOver(const LXCommandLineInfo& command_line);

    SecondStart();
    ~SecondStart();
    SecondStart(const SecondStart&) = delete;
    SecondStart& operator=(const SecondStart&) = delete;

    // True when a running copy took this start's document (or, with none, came to the front):
    // the start is to end now. Otherwise this copy owns the name from now on where the bus
    // allows, and later starts come to it once Serve is called.
    bool HandOverToRunningCopy(const LXCommandLineInfo& command_line);
    // Later starts' documents go to `open` (a path, as the command line gives it); each of
    // those starts brings `window` to the front first.
    void Serve(std::function<QWidget*()> window, std::function<void(const std::string&)> open);

private:
    std::unique_ptr<ShellOpenServer> server;
};
