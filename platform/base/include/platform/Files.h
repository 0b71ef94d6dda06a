#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// The file helpers of the whole program: existence checks, whole-file reads, atomic replacement
// and safe file names. Standard C++ and POSIX only, so that every layer above the object store
// may call them, the Qt-free image code and the fuzz targets included.

// True when the file system has an entry (file or folder) at `path`.
bool FileExists(const std::string& path);
// True when `path` names a folder.
bool DirectoryExists(const std::string& path);
// A new version of a file, written beside it ("<name>.tmp<process id>_<n>") and renamed over it
// by commit(), so that readers find the old version or the new one, whole, and a failed or killed
// write leaves the old file. A symbolic link is written through: its final target is replaced in
// the target's own folder and the link stays. The new version keeps the mode of the file it
// replaces; a new file gets `new_file_mode` less the umask. The first write of this process into
// a folder also removes the temporary files of this kind that killed processes left there.
// Without commit() the temporary file goes with the object. Bytes go through write() or through
// stream(), not both.
class AtomicFile
{
public:
    explicit AtomicFile(const std::string& path, unsigned new_file_mode = 0666);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False when the new version could not be started (no folder, a loop of links, ...).
    bool is_open() const { return fd >= 0; }
    // Appends the bytes; false once any write failed (commit() then fails too).
    bool write(const void* data, std::size_t size);
    // A stdio stream on the new version, for writers that stream; null when not open.
    std::FILE* stream();
    // Flushes the new version to disk and renames it over the file; false leaves the old file.
    [[nodiscard]] bool commit();

private:
    std::string target;          // the file replaced: the final target of any links
    std::string temporary;       // the new version until commit
    int fd = -1;                 // owned, unless `file` owns it
    std::FILE* file = nullptr;   // owned; made by stream()
    bool failed = false;
    bool committed = false;
};

// Replaces the file with the text, unchanged, through an AtomicFile: false when the text could
// not be written, and the old file is whole.
[[nodiscard]] bool WriteStringToFile(const std::string& text, const std::string& path,
                                     unsigned new_file_mode = 0666);
// The file's bytes, unchanged; empty when the file does not exist or cannot be read.
std::string ReadFileToString(const std::string& path);
// A name that stays inside the folder it is joined to, different for different names: every "/",
// "\", "%", control character and NUL becomes "%" and its two upper-case hex digits, "." and ".."
// become "%2E" and "%2E%2E", and the empty name "%". Other names stay as they are.
// For names that come from the back end or from files (user names, ids, folder names).
std::string SafeFileName(const std::string& name);
