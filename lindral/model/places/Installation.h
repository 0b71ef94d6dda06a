#pragma once

#include <string>
#include <string_view>

// Installation-level facts and stores: the two "Lindral.ini" settings files, the per-user data
// folder, whether this copy is the local installation, the computer name and the network (UNC)
// form of local paths, and the registration of the back end's automation server for a central
// installation. Free functions over a few process-wide values, used on the UI thread only.

// Fixes the installation root for the whole process; start-up calls it before anything below.
// Setting another root forgets whether the installation is local, which depends on it.
void SetRootFolder(std::string_view root);
// A copy of the installation root; empty before SetRootFolder.
std::string get_install_root();

// The per-user data folder, or that folder + "/" + sub when sub is not empty, each level created.
// Empty, after log entry 30, when the user has no data folder that can be created.
std::string get_user_data_folder(std::string_view sub = {});

// "<folder>/Lindral.ini": the user file (in the per-user data folder) when `user`, else the root
// file (written by the installation: in the installation root, or in the machine settings folder
// of an installed prefix, Folders::machine_settings_folder). Empty when that folder is not known:
// there is no shared fallback file.
std::string get_settings_file_path(bool user);
// The value of `key` in `section`, at most 260 characters; empty when the file or key is missing.
std::string read_setting_string(bool user, std::string_view section, std::string_view key);
// The leading decimal number of the value (a sign is honoured); 0 for a missing key, an empty
// value or a value that does not start with a number.
int read_setting_int(bool user, std::string_view section, std::string_view key);
// Write one value, creating the file and section when missing; failures are ignored. Without a
// per-user data folder the user file's values are kept in memory for this run only, so that
// nothing lands in a file other users share.
void write_setting_string(bool user, std::string_view section, std::string_view key,
                          std::string_view value);
void write_setting_int(bool user, std::string_view section, std::string_view key, int value);

// True when the installation root is the folder the installation recorded as "Location" in the
// machine registry. Worked out on first use and kept.
bool is_local_installation();

// This computer's name; read again on every call while it is still empty.
std::string get_computer_name();

// The network form of a local path: a path below a folder this computer shares becomes
// "//<computer>/<share>/<rest>" (the longest shared folder wins), keeping the case of the rest.
// A path already in network form, or below no shared folder, is given back unchanged.
std::string to_unc_path(std::string_view path);
// to_unc_path of the installation root.
std::string get_root_unc_path();

// The network form of the client program that the automation class `class_id` is registered to
// start ("LocalServer32" up to its "/Automation" switch); empty when not registered so.
std::string get_registered_client_path(std::string_view class_id);

// True when both files have a version and the four parts of the two versions are equal.
bool same_file_version(const std::string& path_a, const std::string& path_b);
// The client program of the last installed environment whose version equals that of
// `client_path`; `client_path` itself when none does.
std::string find_matching_client(const std::string& client_path);

// Registers, for a central installation, the automation server of one client configuration:
// the ProgID `prog_id` with the class `class_id`, started as the client program of the
// installed environment that holds `configuration_file`. Only a configuration of an installed
// environment whose own "Automation" entries name this ProgID and class is registered, and a
// class id registered for another server is left alone. `client_path` is the client the settings
// name; the environment's own program is registered instead. Failures go to the diagnostic log.
void register_automation_server(std::string_view prog_id, std::string_view client_path,
                                std::string_view configuration_file, std::string_view class_id);

// For tests: forgets what was worked out lazily (local-installation state, computer name, share
// table, the in-memory user settings), as a new process would start.
void forget_installation_facts();
