#include <platform/Files.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <system_error>
#include <set>
#include <mutex>
#include <filesystem>
#include <sstream>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

bool FileExists(const std::string& path)
{
    struct stat st
    {
    };
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool DirectoryExists(const std::string& path)
{
    // A trailing slash makes the file system answer for folders only.
    return !path.empty() && FileExists(path + "/");
}

namespace {

// The writer's process id when `name` is a temporary file of WriteStringToFile, else 0.
pid_t writer_of_temporary(const std::string& name)
{
    const std::size_t tmp = name.rfind(".tmp");
    if (tmp == std::string::npos)
        return 0;
    const std::size_t underscore = name.find('_', tmp);
    const auto digits = [&](std::size_t from, std::size_t to) {
        if (from >= to)
            return false;
        for (std::size_t i = from; i < to; ++i)
            if (name[i] < '0' || name[i] > '9')
                return false;
        return true;
    };
    if (underscore == std::string::npos || !digits(tmp + 4, underscore) ||
        !digits(underscore + 1, name.size()) || underscore - (tmp + 4) > 9)
        return 0;
    return static_cast<pid_t>(std::stol(name.substr(tmp + 4, underscore - tmp - 4)));
}

// A temporary file is stale when its writer no longer runs: nobody will rename it. One whose id
// was taken by a new process stays, which costs a file, never a write.
void remove_stale_temporaries(const std::string& folder)
{
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error), end;
         !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const pid_t writer = writer_of_temporary(name);
        if (writer <= 0 || writer == ::getpid())
            continue;
        std::error_code ignored;
        if (it->is_regular_file(ignored) && ::kill(writer, 0) != 0 && errno == ESRCH)
            std::filesystem::remove(it->path(), ignored);
    }
}

// Once per folder and process: a folder of many files is written many times over (a cache),
// and a scan on every write would make filling it quadratic.
void clean_folder_once(const std::string& path)
{
    static std::mutex mutex;
    static std::set<std::string> cleaned;
    static pid_t cleaner = 0; // a forked child cleans again: it is another writer
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    {
        const std::lock_guard<std::mutex> guard(mutex);
        if (cleaner != ::getpid()) {
            cleaned.clear();
            cleaner = ::getpid();
        }
        if (!cleaned.insert(folder).second)
            return;
    }
    remove_stale_temporaries(folder);
}

} // namespace

bool WriteStringToFile(const std::string& text, const std::string& path)
{
    if (path.empty())
        return false;
    clean_folder_once(path);
    static std::atomic<unsigned> counter{0};
    const std::string temporary =
        path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool written = true;
    for (std::size_t done = 0; written && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        if (written)
            done += std::size_t(n);
    }
    written = written && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (written && ::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temporary.c_str());
    return false;
}

std::string ReadFileToString(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string SafeFileName(const std::string& name)
{
    std::string safe = name;
    for (char& c : safe)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '_';
    if (safe.empty())
        return "_";
    if (safe == "." || safe == "..")
        return std::string(safe.size(), '_');
    return safe;
}
