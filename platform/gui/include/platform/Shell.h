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

// Writes the freedesktop shortcut of a recently used file into the Recent folder
// (Folders::recent_folder(), created when missing) as "<file name>.desktop", replacing one of
// that name; true when it was written. The shortcut starts the file as a program.
bool ShellAddToRecentDocuments(const std::string& path);
