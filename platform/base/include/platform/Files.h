#pragma once

#include <string>

// The file helpers of the whole program: existence checks, whole-file reads, atomic replacement
// and safe file names. Standard C++ and POSIX only, so that every layer above the object store
// may call them, the Qt-free image code and the fuzz targets included.

// True when the file system has an entry (file or folder) at `path`.
bool FileExists(const std::string& path);
// True when `path` names a folder.
bool DirectoryExists(const std::string& path);
// Replaces the file with the text, unchanged, atomically (a temporary file beside it,
// "<name>.tmp<process id>_<n>", flushed and renamed over it): a failed write leaves the old file
// whole. False when the text could not be written. The first write of this process into a
// folder also removes the temporary files of this kind that a process killed before its rename
// left there.
[[nodiscard]] bool WriteStringToFile(const std::string& text, const std::string& path);
// The file's bytes, unchanged; empty when the file does not exist or cannot be read.
std::string ReadFileToString(const std::string& path);
// A name that stays inside the folder it is joined to: every "/", "\", control character and NUL
// becomes "_", and a name that is empty, "." or ".." becomes all underscores ("_" when empty).
// For names that come from the back end or from files (user names, ids, folder names).
std::string SafeFileName(const std::string& name);
