#include <app/SecondStart.h>

#include <com/ShellOpen.h>

#include <platform/Foreground.h>

#include <QtGlobal>

#include <filesystem>
#include <system_error>

namespace {

// The document as the running copy must find it: that copy's current directory is its
// documents folder, not this start's.
std::string absolute_path(const std::string& path)
{
    if (path.empty() || path.front() == '/')
        return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

} // namespace

bool SecondStart::Serves(const LXCommandLineInfo& command_line)
{
    return command_line.mode == LXCommandLineInfo::run_mode && !command_line.run_embedded &&
           !command_line.run_automated &&
           (command_line.shell_command == LXCommandLineInfo::FileNew ||
            command_line.shell_command == LXCommandLineInfo::FileNothing ||
            command_line.shell_command == LXCommandLineInfo::FileDDE);
}

bool SecondStart::HandsOver(const LXCommandLineInfo& command_line)
{
    if (!Serves(command_line))
        return false;
    // A sign-on, a client configuration or another installation is more than a document: the
    // running copy could not take it.
    for (const std::string* field :
         {&command_line.configuration, &command_line.user, &command_line.company,
          &command_line.version, &command_line.model, &command_line.phase, &command_line.root})
        if (!field->empty())
            return false;
    return true;
}

SecondStart::SecondStart() = default;

SecondStart::~SecondStart() = default;

bool SecondStart::HandOverToRunningCopy(const LXCommandLineInfo& command_line)
{
    if (!Serves(command_line))
        return false;
    server = std::make_unique<ShellOpenServer>(bus_name);
    if (!HandsOver(command_line)) {
        // Runs on its own, and takes later starts' documents when no other copy does.
        static_cast<void>(server->claim());
        return false;
    }
    // The owner may end between the two steps: then this start takes the name after all.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (server->claim() || !server->reachable())
            return false;
        switch (ShellOpenHandOver(bus_name, absolute_path(command_line.file_name),
                                  DesktopStartupId())) {
        case ShellOpenResult::handed_over:
            server.reset();
            return true;
        case ShellOpenResult::no_owner:
            continue;
        case ShellOpenResult::refused:
            // A copy that does not answer (or is not the user's) holds the name: this start
            // runs on its own, as it would without the bus.
            qWarning("lindral: the running copy did not take the document; starting a copy of "
                     "its own");
            return false;
        }
    }
    return false;
}

void SecondStart::Serve(std::function<QWidget*()> window,
                        std::function<void(const std::string&)> open)
{
    if (!server)
        return;
    server->serve([window = std::move(window),
                   open = std::move(open)](const std::string& path, const std::string& startup_id) {
        BringWindowToFront(window ? window() : nullptr, startup_id);
        if (!path.empty())
            open(path);
    });
}
