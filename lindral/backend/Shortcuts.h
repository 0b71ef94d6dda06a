#pragma once

#include <kesto/sType.h>

#include <string>

class sElement;

// Small services that a central installation relies on: the desktop shortcut of a user's first
// start, the file names of a document's settings templates, the pruning of work-bar shortcuts
// whose target has gone and the administrator's message. UI thread only.

// Records the installation's program (the root + "/bin/lindral") among the user's recent files
// and has the shell put its shortcut, a launcher with the installation's icon, into the Recent
// folder as "Lindral_client.desktop", as the shell did for a used document.
void add_client_to_recent_documents();

// Moves the client's shortcut from the Recent folder ("Lindral_client.desktop", else
// "Lindral_client.exe.desktop") to the desktop as "Lindral.desktop", replacing an older one only
// by a move that succeeded. 1 when moved; else 0, with log entry 29.
int fix_desktop_shortcut();

// Shows the administrator's message file ("message.txt" in the "msg" place), its first 1024
// bytes, in a box that stays on top, once for each modification time newer than the user's
// "LastMessageDate", which takes the new time before the box shows. A file that cannot be read
// shows and logs nothing.
void show_administrator_message();

// The file name (without folder) under which a document's settings template of kind "sct" or
// "gct" is kept in the templates folder: "<computer>_<document name>.<kind>", the document name
// being its file name with every ".lxd" removed, and "_1", "_2", ... before the extension while
// a file or folder of that name exists there. Creates the templates folder when missing.
std::string make_template_file_name(const std::string& document_path, const sType& kind);

// With "AutoRemoveShortcuts" = 1 in the root settings file, destroys every item of the work
// bar's folders whose "external_application" names a target that exists neither as file nor as
// folder, also when the folder it lies in cannot be seen. Only a target on a share that is not
// mounted now stays, as it may come back (is_on_unmounted_share with /etc/fstab and
// /proc/self/mounts), as do items without a target or with an empty one. Nothing for a null bar.
void remove_dead_shortcuts(sElement* shortcut_bar);

// True when `target` lies at or below a mount point that the configured mount table (fstab
// form) names for a network file system (nfs, cifs, smb3, sshfs, ...) and the table of what is
// mounted now (/proc/self/mounts form) does not: a share that is not mounted at the moment. A
// deleted target, or one on a path that no table names as a share, is not on such a share.
bool is_on_unmounted_share(const std::string& target, const std::string& configured,
                           const std::string& mounted);
