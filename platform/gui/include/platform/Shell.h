#pragma once

#include <platform/Service.h>

#include <string>

// Hands documents, web addresses and programs over to the desktop, as the Windows shell's
// "open" did. A program is started with its path as the program and no arguments, never through
// a command interpreter, so no part of the path is read as an argument or a command. Both calls
// return as soon as the desktop has taken the request; nothing waits for the program.
class ShellService
{
public:
    virtual ~ShellService() = default;
    // Opens a document file or a URL with the program the desktop associates with it; true
    // when the desktop took it.
    virtual bool open_document(const std::string& path_or_url) = 0;
    // Starts the program file; true when it was started.
    virtual bool start_program(const std::string& path) = 0;
};

// The service in use (not owned; it must outlive its use); null: the desktop's own
// (QDesktopServices for documents and URLs, a detached QProcess for programs).
Service<ShellService*>& shell_service();

// Through the service in use.
bool ShellOpenDocument(const std::string& path_or_url);
bool ShellStartProgram(const std::string& path);

// Records a recently used file where desktops read them: a bookmark of its file URI in the
// freedesktop "recently-used.xbel" of the user's data folder (Folders::recent_documents_file),
// with its MIME type and this program (name, command, use count) among the applications that
// used it. The bookmarks of other programs stay as they are; the file is replaced atomically. A
// file that does not read as such a list is left untouched (and said so on stderr), as is one
// that cannot be read. True when the file now holds the bookmark. `path` must be absolute.
bool ShellAddToRecentDocuments(const std::string& path);
// The same on a thread of its own, so that the caller goes on while the file is written and
// synced; the records asked for this way are made one after the other in the order asked, and
// never at the same time as a ShellAddToRecentDocuments of this process.
void ShellAddToRecentDocumentsSoon(const std::string& path);
// Waits until the records asked for through ShellAddToRecentDocumentsSoon are made.
void ShellFinishRecentDocuments();

// Writes a freedesktop launcher at `entry_path`: a desktop entry of Type=Application that starts
// the program file `program` with no arguments, named `name`, showing `icon` (an icon file's path
// or a themed icon's name; none when empty). It replaces one of that name and is made executable,
// as desktops want of a launcher they are to trust. True when it was written.
bool ShellWriteProgramShortcut(const std::string& entry_path, const std::string& program,
                               const std::string& name, const std::string& icon);

// A program path as the Exec key of a desktop entry takes it, so that it stays one program: as it
// is when it holds none of the characters the format reserves, else in double quotes with those
// characters escaped and "%" doubled.
std::string ShellExecArgument(const std::string& path);

// Registers a document type with this user's desktop, as a per-user installation does: the
// shared-MIME-info package `mime_package` becomes mime/packages/<name>.xml and `desktop_entry`
// applications/<name>.desktop in the user's data folder ($XDG_DATA_HOME), each written only when
// it differs from what is there; after a change the desktop's caches are refreshed with
// update-mime-database and update-desktop-database where those are installed. True when both
// files hold the texts.
bool ShellRegisterDocumentType(const std::string& name, const std::string& mime_package,
                               const std::string& desktop_entry);

// Takes a document type registered by ShellRegisterDocumentType out of the user's data folder
// again, refreshing the desktop's caches; true when neither file is left.
bool ShellUnregisterDocumentType(const std::string& name);
