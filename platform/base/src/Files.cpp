#include <platform/Files.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>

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

// Where a write to `path` lands: a symbolic link is followed by hand to its final target (one that
// may not exist yet), so that the rename replaces the target in its own folder and the link stays.
// Empty for a loop of links or a target no file can be made at.
std::string final_target(const std::string& given)
{
    std::string path = given;
    struct stat status = {};
    for (int hops = 0; ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode); ++hops) {
        char target[4096];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        if (hops == 40 || n <= 0 || std::size_t(n) >= sizeof target)
            return {};
        const std::string link(target, std::size_t(n));
        const std::size_t slash = path.find_last_of('/');
        path = link.front() == '/' || slash == std::string::npos ? link
                                                                 : path.substr(0, slash + 1) + link;
    }
    return path;
}

} // namespace

AtomicFile::AtomicFile(const std::string& path, unsigned new_file_mode)
{
    if (path.empty())
        return;
    target = final_target(path);
    if (target.empty())
        return;
    clean_folder_once(target);
    struct stat status = {};
    const bool exists = ::stat(target.c_str(), &status) == 0;
    static std::atomic<unsigned> counter{0};
    temporary = target + ".tmp" + std::to_string(::getpid()) + "_" +
                std::to_string(counter.fetch_add(1));
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(new_file_mode));
    if (fd < 0)
        return;
    // The new version keeps the permissions of the one it replaces (a file may hold a password).
    failed = exists && ::fchmod(fd, status.st_mode & 07777) != 0;
}

AtomicFile::~AtomicFile()
{
    if (file)
        std::fclose(file);
    else if (fd >= 0)
        ::close(fd);
    if (!temporary.empty() && !committed)
        ::unlink(temporary.c_str());
}

bool AtomicFile::write(const void* data, std::size_t size)
{
    if (fd < 0 || failed)
        return false;
    if (file) {
        failed = std::fwrite(data, 1, size, file) != size;
        return !failed;
    }
    const char* bytes = static_cast<const char*>(data);
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failed = true;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

std::FILE* AtomicFile::stream()
{
    if (!file && fd >= 0 && !failed)
        file = ::fdopen(fd, "wb");
    return file;
}

bool AtomicFile::commit()
{
    if (fd < 0 || committed)
        return false;
    bool written = !failed && (!file || (std::fflush(file) == 0 && !std::ferror(file)));
    written = ::fsync(fd) == 0 && written;
    written = (file ? std::fclose(file) == 0 : ::close(fd) == 0) && written;
    file = nullptr;
    fd = -1;
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0)
        return false;
    committed = true;
    return true;
}

bool WriteStringToFile(const std::string& text, const std::string& path, unsigned new_file_mode)
{
    AtomicFile file(path, new_file_mode);
    return file.write(text.data(), text.size()) && file.commit();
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
    // "%" and two hex digits, with "%" itself escaped, keep two names apart; a name with none of
    // these characters keeps the name it always had, so its cached files stay found.
    if (name.empty())
        return "%"; // a lone "%" is no escape of anything
    if (name == "." || name == "..")
        return name == "." ? "%2E" : "%2E%2E";
    static const char hex[] = "0123456789ABCDEF";
    std::string safe;
    safe.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == '%' || byte < 0x20 || byte == 0x7f) {
            safe += '%';
            safe += hex[byte >> 4];
            safe += hex[byte & 15];
        } else {
            safe += c;
        }
    }
    return safe;
}
