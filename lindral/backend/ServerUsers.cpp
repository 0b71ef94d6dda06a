#include <backend/ServerUsers.h>

#include <model/status/UserNotice.h>

#include <platform/Folders.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <set>
#include <sstream>
#include <thread>

namespace {

// The file stays small: a copy is one line.
constexpr std::size_t MaxFileBytes = 64 * 1024;
// Each copy holds the lock for one read and one write of that file.
constexpr int lock_wait_ms = 2000;

// Every character but a letter or a digit as "_", so the text stays one plain file name.
std::string plain_name(const std::string& text)
{
    std::string name;
    for (const char c : text)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

std::string users_folder(const std::string& bus)
{
    const std::string data = Folders::user_data_folder();
    if (data.empty())
        return {};
    std::string computer;
    for (const char c : Folders::computer_name())
        computer += std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_';
    return data + "/servers/" + (computer.empty() ? std::string("local") : computer) + "/" +
           plain_name(bus);
}

// The file of the server: its unique bus name (":1.42") as a plain name, in its bus's folder.
std::string users_file(const std::string& bus, const std::string& server)
{
    if (server.empty() || server.size() > 255 || bus.empty() || bus.size() > 255)
        return {};
    const std::string folder = users_folder(bus);
    if (folder.empty() || !Folders::create_folders(folder))
        return {};
    return folder + "/" + plain_name(server) + ".users";
}

bool alive(long pid)
{
    if (pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

struct Users
{
    std::set<long> pids;
    bool created = false;
};

// The file opened and locked for the life of the object; `ok` false when it cannot be.
class LockedFile
{
public:
    explicit LockedFile(const std::string& path)
    {
        if (path.empty())
            return;
        file = path;
        // A copy that removed the file while this one waited for the lock leaves this one a
        // file nobody else sees: then the file is opened again.
        for (int attempt = 0; attempt < 8; ++attempt) {
            fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
            if (fd < 0)
                return;
            struct stat held
            {
            };
            struct stat named
            {
            };
            if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || !lock_within(lock_wait_ms)) {
                close_file();
                return;
            }
            if (::stat(path.c_str(), &named) == 0 && named.st_ino == held.st_ino &&
                named.st_dev == held.st_dev)
                return;
            close_file();
        }
    }
    ~LockedFile() { close_file(); }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    bool ok() const { return fd >= 0; }

    Users read() const
    {
        Users users;
        std::string text;
        char buffer[4096];
        ::lseek(fd, 0, SEEK_SET);
        for (ssize_t n; text.size() < MaxFileBytes && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        std::istringstream lines(text);
        std::string word;
        while (lines >> word) {
            if (word == "created") {
                users.created = true;
            } else if (word == "pid") {
                long pid = 0;
                if (lines >> pid && alive(pid))
                    users.pids.insert(pid);
                lines.clear();
            }
        }
        // A file that no live copy uses is left from an earlier session, whose bus gave out the
        // same unique names: what it says of its server is not about this one.
        if (users.pids.empty())
            users.created = false;
        return users;
    }

    void write(const Users& users) const
    {
        if (users.pids.empty()) {
            ::unlink(file.c_str());
            return;
        }
        std::string text = users.created ? "created\n" : "";
        for (const long pid : users.pids)
            text += "pid " + std::to_string(pid) + "\n";
        if (::ftruncate(fd, 0) != 0)
            return;
        ::lseek(fd, 0, SEEK_SET);
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0)
                return;
            done += static_cast<std::size_t>(n);
        }
    }

private:
    // Takes the lock, waiting at most `ms`: a copy stopped while it holds the lock, or a home on
    // a server that does not answer, must not hold this copy's window. A lock not had is told.
    bool lock_within(int ms)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (auto pause = std::chrono::milliseconds(1);; pause = std::min(pause * 2, max_pause)) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
                return true;
            if (errno != EWOULDBLOCK && errno != EINTR)
                break;
            if (std::chrono::steady_clock::now() + pause > until) {
                notify_user(file + " stays locked by another program. Which copies of the program "
                                   "use the back end's server is not recorded.");
                break;
            }
            std::this_thread::sleep_for(pause);
        }
        return false;
    }
    static constexpr auto max_pause = std::chrono::milliseconds(50);

    void close_file()
    {
        if (fd >= 0)
            ::close(fd); // the lock goes with it
        fd = -1;
    }

    int fd = -1;
    std::string file;
};

} // namespace

namespace server_users {

void enter(const std::string& bus, const std::string& server, bool created)
{
    const LockedFile file(users_file(bus, server));
    if (!file.ok())
        return;
    Users users = file.read();
    users.pids.insert(static_cast<long>(::getpid()));
    users.created = users.created || created;
    file.write(users);
}

void leave(const std::string& bus, const std::string& server)
{
    const LockedFile file(users_file(bus, server));
    if (!file.ok())
        return;
    Users users = file.read();
    users.pids.erase(static_cast<long>(::getpid()));
    file.write(users);
}

bool may_quit(const std::string& bus, const std::string& server, bool created, bool only_user)
{
    if (!only_user)
        return false;
    const LockedFile file(users_file(bus, server));
    if (!file.ok())
        return created;
    const Users users = file.read();
    for (const long pid : users.pids)
        if (pid != static_cast<long>(::getpid()))
            return false;
    return users.created || created;
}

} // namespace server_users
