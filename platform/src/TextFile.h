#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

// Identity of one version of a file. The files of this layer are only ever replaced by a rename,
// so a new version is a new inode (mostly with a new time too): equal identities mean the version
// already read, and a cached copy may be used.
struct FileIdentity
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long mtime_ns = 0;

    bool operator==(const FileIdentity& other) const = default;
};

enum class ReadStatus { Read, Missing, Failed, TooLarge };

FileIdentity file_identity(const std::string& path);
// Reads the whole file; `identity` receives that of the version actually read, even when a writer
// replaces the file meanwhile. Only a regular file is read (a FIFO or a device fails at once, it
// does not block); TooLarge, with nothing read, when it holds more than `max_size` bytes.
ReadStatus read_whole_file(const std::string& path, std::string& content,
                           FileIdentity* identity = nullptr,
                           std::size_t max_size = static_cast<std::size_t>(-1));
// Lines of a text file; a line may end in LF or CR LF, and the CR is dropped.
std::vector<std::string> split_lines(const std::string& content);
// The folder part of a path ("." when it has none).
std::string folder_of(const std::string& path);
// True when `path` could be replaced: the file, when it exists, is writable, and so is its folder
// or, while that is missing, the nearest existing folder above it.
bool path_writable(const std::string& path);
// Creates the folder and its missing parents; true when it exists afterwards.
bool make_folders(const std::string& folder);
