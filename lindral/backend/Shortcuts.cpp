#include <backend/Shortcuts.h>

#include <model/bus/Vocabulary.h>
#include <model/places/Installation.h>
#include <model/places/LogError.h>
#include <model/places/lxPlace.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <kesto/sElement.h>

#include <platform/Files.h>
#include <platform/Folders.h>
#include <platform/Prompt.h>
#include <platform/Shell.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace {

// The text after the last slash, with every ".lxd" taken out.
std::string document_name(const std::string& document_path)
{
    const std::size_t slash = document_path.find_last_of('/');
    std::string name = slash == std::string::npos ? document_path : document_path.substr(slash + 1);
    for (std::size_t at = name.find(".lxd"); at != std::string::npos; at = name.find(".lxd", at))
        name.erase(at, 4);
    return name;
}

// The folder part of a path: everything before its last slash ("/" for a path right below the
// root, "" for a bare name).
std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A target is gone only when the folder it lies in can be seen and it is not there; a target on
// a share that is not mounted now is only out of reach.
bool target_is_gone(const std::string& target)
{
    if (FileExists(target) || DirectoryExists(target))
        return false;
    const std::string folder = folder_of(target);
    return !folder.empty() && DirectoryExists(folder);
}

// Closes the descriptor when the scope ends.
struct FileHandle
{
    int fd = -1;
    ~FileHandle()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

constexpr std::size_t message_limit = 1024;

} // namespace

void add_client_to_recent_documents()
{
    static_cast<void>(ShellAddToRecentDocuments(get_root_unc_path() + "/bin/Lindral_client"));
}

int fix_desktop_shortcut()
{
    const std::string recent = Folders::recent_folder();
    const std::string desktop = Folders::desktop_folder();
    std::string source = recent + "/Lindral_client.desktop";
    std::string destination;
    if (!recent.empty() && !desktop.empty()) {
        if (Folders::exists(source)) {
            destination = desktop + "/Lindral.desktop";
        } else {
            source = recent + "/Lindral_client.exe.desktop";
            if (Folders::exists(source))
                destination = desktop + "/Lindral.desktop";
        }
    }
    // The move replaces an older shortcut in one step, so a move that fails leaves it in place.
    if (!destination.empty() && Folders::move_file(source, destination, true))
        return 1;
    LogError(29, 1,
             "source = " + source +
                 ", destination = " + (destination.empty() ? desktop : destination));
    return 0;
}

void show_administrator_message()
{
    // The "msg" place is a folder: it takes no file name.
    const std::string folder = lxPlace("", "msg").get_path();
    if (folder.empty())
        return;
    const std::string path = folder + "/message.txt";
    FileHandle file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0)
        return;
    struct stat status = {};
    if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode))
        return;
    // The setting is a 32-bit number; a time beyond it is kept at its largest value.
    const long long modified = std::min<long long>(status.st_mtime, INT_MAX);
    if (modified <= read_setting_int(true, "Settings", "LastMessageDate"))
        return;
    write_setting_int(true, "Settings", "LastMessageDate", int(modified));
    std::string text(message_limit, '\0');
    std::size_t got = 0;
    while (got < message_limit) {
        const ssize_t n = ::read(file.fd, text.data() + got, message_limit - got);
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    text.resize(got);
    Prompt prompt = Prompt::Message(cResString(string_ids::ApplicationTitle).get_text(), text,
                                    Prompt::Icon::information);
    prompt.SetKeepOnTop(true);
    static_cast<void>(prompt.DoModal());
}

std::string make_template_file_name(const std::string& document_path, const sType& kind)
{
    std::string extension;
    if (kind == types::gct)
        extension = ".gct";
    else if (kind == types::sct)
        extension = ".sct";
    // The computer name comes from the system: it must not lead out of the templates folder.
    const std::string stem = SafeFileName(get_computer_name()) + "_" + document_name(document_path);

    lxPlace place("", "templates");
    const std::string folder = place.get_path();
    if (folder.empty())
        return stem + extension; // no folder to look in: nothing can collide
    Folders::create_folders(folder);
    std::string name = stem + extension;
    for (int n = 1; Folders::exists(folder + "/" + name) && n > 0; ++n)
        name = stem + "_" + std::to_string(n) + extension;
    return name;
}

void remove_dead_shortcuts(sElement* shortcut_bar)
{
    if (!shortcut_bar || read_setting_int(false, "Settings", "AutoRemoveShortcuts") != 1)
        return;
    for (int f = 0; f < shortcut_bar->get_n_members(); ++f) {
        sElement* folder = shortcut_bar->get_member(f);
        for (int i = 0; i < folder->get_n_members();) {
            sElement* item = folder->get_member(i);
            const sElement* target = item->get_member(types::external_application);
            const std::string argument =
                target ? target->get_value(keys::argument).get_string() : std::string();
            // The item is deleted, not only taken out: nothing else holds it.
            if (!argument.empty() && target_is_gone(argument) && folder->destroy(item) == 0)
                continue; // the next item has taken this place
            ++i;
        }
    }
}
