/*
 * Finds the folders the program works with and wraps the basic file operations on them. User
 * folders come from Qt's standard locations, the installation root from the environment or the
 * running program's own path, and the machine folders from the root's layout, which is tested on
 * disk. Nothing is cached, so a changed environment or disk shows at the next call. Failure is
 * reported as an empty string or false, and callers must test for it before they append to a path.
 */
#include <platform/Folders.h>

#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <QSysInfo>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include <signal.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string without_trailing_slash(std::string path)
{
    // The size test keeps the root folder: "//" becomes "/", while "/opt/x//" becomes "/opt/x".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string standard_location(QStandardPaths::StandardLocation location)
{
    return without_trailing_slash(QStandardPaths::writableLocation(location).toStdString());
}

std::string env(const char* name)
{
    // An unset variable and an empty one both give an empty string, so setting one to nothing does
    // not override a folder.
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string parent_of(const std::string& folder)
{
    const std::size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    // "/opt/x" gives "/opt", but "/opt" gives "/" and not an empty string.
    return slash == 0 ? std::string("/") : folder.substr(0, slash);
}

#ifndef LINDRAL_DATA_SUBDIR
#define LINDRAL_DATA_SUBDIR "share/lindral"
#endif

// SystemPrefix keeps machine files in absolute folders, Prefix in the same folders below the root,
// and Platform directly in the root's own tree.
enum class RootLayout { SystemPrefix, Prefix, Platform };

RootLayout layout_of(const std::string& root)
{
    // The prefixes whose machine files the file-system hierarchy keeps in /etc and /var.
    if (root == "/usr" || root == "/usr/local")
        return RootLayout::SystemPrefix;
    // The data folder is what marks a prefix, so creating or removing it changes the layout of the
    // same root.
    return Folders::is_folder(root + "/" LINDRAL_DATA_SUBDIR) ? RootLayout::Prefix
                                                              : RootLayout::Platform;
}

std::string machine_folder(const std::string& root, const char* prefix_folder,
                           const char* platform_folder)
{
    // An empty root would otherwise turn into a folder at the top of the file system, such as
    // "/registry".
    if (root.empty())
        return {};
    switch (layout_of(root)) {
    case RootLayout::SystemPrefix:
        return prefix_folder;
    case RootLayout::Prefix:
        // `prefix_folder` starts with a slash, so the root "/" is dropped to avoid
        // "//etc/lindral"; "/opt/x" gives "/opt/x/etc/lindral".
        return (root == "/" ? std::string() : root) + prefix_folder;
    case RootLayout::Platform:
        break;
    }
    return root + platform_folder;
}

} // namespace

std::string Folders::user_data_folder()
{
    const std::string base = standard_location(QStandardPaths::GenericDataLocation);
    // Without this test a missing base would give "/lindral".
    return base.empty() ? std::string() : base + "/lindral";
}

std::string Folders::user_settings_folder()
{
    const std::string base = standard_location(QStandardPaths::GenericConfigLocation);
    return base.empty() ? std::string() : base + "/lindral";
}

std::string Folders::documents_folder()
{
    return standard_location(QStandardPaths::DocumentsLocation);
}

std::string Folders::desktop_folder()
{
    return standard_location(QStandardPaths::DesktopLocation);
}

std::string Folders::recent_folder()
{
    const std::string data = user_data_folder();
    return data.empty() ? std::string() : data + "/Recent";
}

std::string Folders::recent_documents_file()
{
    const std::string base = standard_location(QStandardPaths::GenericDataLocation);
    return base.empty() ? std::string() : base + "/recently-used.xbel";
}

std::string Folders::temp_folder()
{
    return without_trailing_slash(QDir::tempPath().toStdString());
}

std::string Folders::program_folder()
{
    const std::string moved = env("LINDRAL_PROGRAM_DIR");
    if (!moved.empty())
        return without_trailing_slash(moved);
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return program.parent_path().string();
}

std::string Folders::install_root()
{
    const std::string moved = env("LINDRAL_ROOT");
    if (!moved.empty())
        return without_trailing_slash(moved);
    // A program in "/opt/x/bin" has the root "/opt/x"; LINDRAL_PROGRAM_DIR therefore moves the
    // root too, unless LINDRAL_ROOT is set.
    return parent_of(program_folder());
}

std::string Folders::machine_settings_folder(const std::string& root)
{
    return machine_folder(without_trailing_slash(root), "/etc/lindral", "");
}

bool Folders::is_installed_prefix(const std::string& root)
{
    const std::string folder = without_trailing_slash(root);
    return !folder.empty() && layout_of(folder) != RootLayout::Platform;
}

std::string Folders::machine_state_folder(const std::string& root)
{
    return machine_folder(without_trailing_slash(root), "/var/lib/lindral", "/registry");
}

std::string Folders::computer_name()
{
    const std::string host = QSysInfo::machineHostName().toStdString();
    // Without a dot, find gives npos and substr keeps the whole name.
    return host.substr(0, host.find('.'));
}

bool Folders::exists(const std::string& path)
{
    struct stat st
    {
    };
    // stat follows links, so a link whose target is gone does not exist here.
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool Folders::is_folder(const std::string& path)
{
    struct stat st
    {
    };
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Folders::create_folder(const std::string& path)
{
    if (path.empty())
        return false;
    // Makes one level only, so the parent must exist. EEXIST is also reported for a plain file,
    // hence the folder test.
    return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && is_folder(path));
}

bool Folders::create_folders(const std::string& path)
{
    return !path.empty() && QDir().mkpath(QString::fromStdString(path));
}

bool Folders::copy_file(const std::string& from, const std::string& to, bool fail_if_exists)
{
    std::error_code error;
    const auto options = fail_if_exists ? std::filesystem::copy_options::none
                                        : std::filesystem::copy_options::overwrite_existing;
    return std::filesystem::copy_file(from, to, options, error) && !error;
}

bool Folders::delete_file(const std::string& path)
{
    struct stat st
    {
    };
    // lstat looks at a link itself: a link to a folder is removed as a link, while a real folder
    // is refused.
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return ::unlink(path.c_str()) == 0;
}

bool Folders::remove_folder(const std::string& path)
{
    // rmdir refuses a folder that still has entries.
    return !path.empty() && ::rmdir(path.c_str()) == 0;
}

bool Folders::move_file(const std::string& from, const std::string& to, bool replace_existing)
{
    if (from.empty() || to.empty())
        return false;
    // With RENAME_NOREPLACE the kernel tests and renames in one step, so no other process can
    // create the target in between.
    const unsigned flags = replace_existing ? 0u : RENAME_NOREPLACE;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) == 0)
        return true;
    if (errno == EINVAL && !replace_existing) {
        // A file system without the no-replace rename: test first, accepting the small race.
        if (exists(to))
            return false;
        if (::rename(from.c_str(), to.c_str()) == 0)
            return true;
    }
    if (errno != EXDEV)
        return false;
    // Another file system: a file is copied and then removed, as the Windows move did; a folder
    // does not move across.
    struct stat st
    {
    };
    // Links are refused as well as folders, since copy_file would copy what the link points to.
    if (::lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // The source goes only after a complete copy. If deleting it fails, both files remain and the
    // result is false.
    return copy_file(from, to, !replace_existing) && delete_file(from);
}
