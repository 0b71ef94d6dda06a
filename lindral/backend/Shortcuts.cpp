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
#include <fstream>
#include <set>
#include <sstream>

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

// A field of a mount table with its octal escapes ("\\040" for a blank) undone.
std::string mount_field(const std::string& field)
{
    std::string out;
    const auto octal = [&](std::size_t i) { return field[i] >= '0' && field[i] <= '7'; };
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) &&
            octal(i + 3)) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// A file system that a network share is mounted with.
bool is_share_type(const std::string& type)
{
    static const std::set<std::string> shares = {
        "nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "afs", "ceph",
        "davfs", "glusterfs", "ncpfs", "sshfs", "fuse.sshfs", "fuse.rclone"};
    return shares.count(type) != 0;
}

// The mount points of a mount table: the second field of each line that is not a comment,
// without a trailing slash; the root is left out (it is always mounted). With `shares_only`,
// only the lines whose file system (the third field) mounts a network share.
std::set<std::string> mount_points(const std::string& table, bool shares_only)
{
    std::set<std::string> points;
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string device;
        std::string point;
        std::string type;
        if (!(fields >> device >> point) || device.front() == '#')
            continue;
        fields >> type;
        if (shares_only && !is_share_type(type))
            continue;
        point = mount_field(point);
        while (point.size() > 1 && point.back() == '/')
            point.pop_back();
        if (point.size() > 1 && point.front() == '/')
            points.insert(point);
    }
    return points;
}

// The first `limit` bytes of a system table; empty when it cannot be read.
std::string read_table(const std::string& path, std::size_t limit = 256 * 1024)
{
    std::ifstream in(path, std::ios::binary);
    std::string text(limit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(limit));
    text.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return text;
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
    // The installation's program as this computer reaches it: the root the program runs from
    // is already the share's local mount, and a network name would start nothing.
    const std::string root = get_install_root();
    if (root.empty())
        return;
    const std::string client = root + "/bin/lindral";
    static_cast<void>(ShellAddToRecentDocuments(client));
    // The shell's shortcut of the client, which fix_desktop_shortcut moves to the desktop. Its
    // icon is the installation's own; a desktop that lacks the file shows the themed one.
    const std::string recent = Folders::recent_folder();
    if (recent.empty() || !Folders::create_folders(recent))
        return;
    const std::string icon_file = root + "/share/icons/hicolor/scalable/apps/lindral.svg";
    static_cast<void>(
        ShellWriteProgramShortcut(recent + "/Lindral_client.desktop", client,
                                  cResString(string_ids::ApplicationTitle).get_text(),
                                  Folders::exists(icon_file) ? icon_file : "lindral"));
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
    // Only a regular file is a message: a pipe, a device or a folder would hold the window's
    // thread in open or read. It is looked at before it is opened, opened without waiting, and
    // the file opened must be the one looked at.
    struct stat named = {};
    if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode))
        return;
    FileHandle file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0)
        return;
    struct stat status = {};
    if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_ino != named.st_ino || status.st_dev != named.st_dev)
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

bool is_on_unmounted_share(const std::string& target, const std::string& configured,
                           const std::string& mounted)
{
    const std::set<std::string> now = mount_points(mounted, false);
    for (const std::string& point : mount_points(configured, true)) {
        const bool below = target.compare(0, point.size(), point) == 0 &&
                           (target.size() == point.size() || target[point.size()] == '/');
        if (below && !now.count(point))
            return true;
    }
    return false;
}

void remove_dead_shortcuts(sElement* shortcut_bar)
{
    if (!shortcut_bar || read_setting_int(false, "Settings", "AutoRemoveShortcuts") != 1)
        return;
    const std::string configured = read_table("/etc/fstab");
    const std::string mounted = read_table("/proc/self/mounts");
    for (int f = 0; f < shortcut_bar->get_n_members(); ++f) {
        sElement* folder = shortcut_bar->get_member(f);
        for (int i = 0; i < folder->get_n_members();) {
            sElement* item = folder->get_member(i);
            const sElement* target = item->get_member(types::external_application);
            const std::string argument =
                target ? target->get_value(keys::argument).get_string() : std::string();
            // A target that is there, or that lies on a share that is not mounted now, stays.
            const bool gone = !argument.empty() && !FileExists(argument) &&
                              !DirectoryExists(argument) &&
                              !is_on_unmounted_share(argument, configured, mounted);
            // The item is deleted, not only taken out: nothing else holds it.
            if (gone && folder->destroy(item) == 0)
                continue; // the next item has taken this place
            ++i;
        }
    }
}
