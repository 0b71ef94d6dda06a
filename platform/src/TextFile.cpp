/*
 * Reads whole files within a size limit, splits text into lines, and answers questions about paths
 * and folders. A read can also return the identity of the version it read; comparing that with a
 * later file_identity() shows whether the file has been replaced.
 */
#include "TextFile.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileIdentity identity_from(const struct stat& st)
{
    FileIdentity id;
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    // Seconds and nanoseconds join in one number, 2 s and 5 ns giving 2000000005, so two versions
    // from the same second can still differ.
    id.mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return id;
}

} // namespace

FileIdentity file_identity(const std::string& path)
{
    struct stat st
    {
    };
    // Any failure of stat, not just a missing file, gives the default identity.
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return identity_from(st);
}

// Anything but ReadStatus::Read leaves `content` empty and the identity at its default.
ReadStatus read_whole_file(const std::string& path, std::string& content, FileIdentity* identity,
                           std::size_t max_size)
{
    content.clear();
    if (identity)
        *identity = {};
    // Read through one descriptor: its fstat names the very version whose bytes we get, since
    // writers never change a file in place.
    // Opening a FIFO for reading would wait for a writer: O_NONBLOCK returns at once, and a
    // regular file reads the same with or without it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // Missing is kept apart from Failed, so that a caller can take an absent file as a new one
    // without doing the same to a file it may not read.
    if (fd < 0)
        return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadStatus::Failed;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > max_size) {
        ::close(fd);
        return ReadStatus::TooLarge;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            content.clear();
            return ReadStatus::Failed;
        }
        // Subtracting avoids an overflow in the sum, and `content` never exceeds the limit. With a
        // limit of 10 and 8 bytes held, 3 more are refused.
        if (static_cast<std::size_t>(n) > max_size - content.size()) {
            ::close(fd); // it grew while we read
            content.clear();
            return ReadStatus::TooLarge;
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (identity)
        *identity = identity_from(st);
    return ReadStatus::Read;
}

// A final newline starts no extra line: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string> split_lines(const std::string& content)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool path_writable(const std::string& path)
{
    // An existing file must itself be writable, even though the folder's permissions are checked
    // below as well.
    if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0)
        return false;
    std::string folder = folder_of(path);
    // Climbs to the nearest folder that exists, since make_folders() can create the rest. "/" and
    // "." are their own parents, which ends the climb.
    while (::access(folder.c_str(), F_OK) != 0) {
        const std::string up = folder_of(folder);
        if (up == folder)
            return false;
        folder = up;
    }
    // Creating an entry in a folder takes both write and search permission.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool make_folders(const std::string& folder)
{
    // mkpath also succeeds when the folder already exists.
    return QDir().mkpath(QString::fromUtf8(folder));
}
