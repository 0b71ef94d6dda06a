#pragma once

#include <string>

// The special folders, the program's own folder and the installation root, the computer name,
// and the file and folder helpers the program calls in place of the Windows ones. Folders are
// given without a trailing slash and are not created here; an empty text means "not available".
//
// Tests move every folder by environment: XDG_DATA_HOME, XDG_CONFIG_HOME, HOME (documents and
// desktop, through the XDG user folders), TMPDIR, LINDRAL_PROGRAM_DIR (the program's folder) and
// LINDRAL_ROOT (the installation root); the machine hive's folder also by LINDRAL_REGISTRY_DIR
// (see Registry).
class Folders
{
public:
    // Per-user application data: $XDG_DATA_HOME/lindral.
    static std::string user_data_folder();
    // Per-user settings (the per-user registry hive lives here): $XDG_CONFIG_HOME/lindral.
    static std::string user_settings_folder();
    static std::string documents_folder();
    static std::string desktop_folder();
    // Where our shell puts the shortcut of a program handed to it for the user to keep (the
    // first-start shortcut, before it moves to the desktop): the per-user data folder's "Recent".
    static std::string recent_folder();
    // The desktop's list of recently used files: $XDG_DATA_HOME/recently-used.xbel.
    static std::string recent_documents_file();
    static std::string temp_folder();
    // The folder of the running program file, or $LINDRAL_PROGRAM_DIR.
    static std::string program_folder();
    // $LINDRAL_ROOT, or else the parent of the program's folder.
    static std::string install_root();
    // The installation's writable machine files, kept out of an installed prefix's bin/ and
    // share/: the machine's settings (the machine ini file) and its state (the machine hive).
    // A system prefix (/usr, /usr/local) has them in /etc/lindral and /var/lib/lindral, any
    // other prefix laid out as installed (its read-only data in share/lindral) in
    // <root>/etc/lindral and <root>/var/lib/lindral. A root of any other layout (the build tree,
    // a folder named by $LINDRAL_ROOT or the command line) keeps them as the platform did: the
    // ini file in the root, the hive in its "registry" folder. Empty for an empty root.
    static std::string machine_settings_folder(const std::string& root);
    // True for a root laid out as an installed prefix (a system prefix, or any folder with the
    // read-only data in share/lindral): a folder the program's users may not write.
    static bool is_installed_prefix(const std::string& root);
    static std::string machine_state_folder(const std::string& root);
    // This computer's name: the host name up to its first dot.
    static std::string computer_name();

    // True when a file or folder exists at `path`.
    static bool exists(const std::string& path);
    static bool is_folder(const std::string& path);
    // Creates one folder; its parent must exist. An existing folder counts as success.
    static bool create_folder(const std::string& path);
    // Creates the folder and every missing folder above it.
    static bool create_folders(const std::string& path);
    // Copies a file; with `fail_if_exists` an existing target is left alone and the copy fails.
    static bool copy_file(const std::string& from, const std::string& to, bool fail_if_exists);
    // Deletes a file (not a folder).
    static bool delete_file(const std::string& path);
    // Removes an empty folder.
    static bool remove_folder(const std::string& path);
    // Moves or renames a file or folder; an existing target fails the move unless
    // `replace_existing`. A file moves across file systems by copy and delete.
    static bool move_file(const std::string& from, const std::string& to, bool replace_existing);
};
