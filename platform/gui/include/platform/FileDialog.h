#pragma once

#include <platform/Service.h>

#include <string>

class QWidget;

// The file dialog of File Open and Save As as a plain request: whether a file is opened or
// saved, the caption, the starting file and a filter ("Lindral Documents (*.lxd)"). What shows
// it can be replaced (FileDialogPresenter), so tests answer without a modal loop.
struct FileDialogRequest
{
    bool open = true;      // false: a file to save
    std::string caption;   // empty: the dialog's own
    std::string file_name; // the file (or folder) to start from
    std::string filter;
    // A file to save that is named without an extension gets this one (".lxd"); empty: none.
    std::string default_extension;
};

class FileDialogPresenter
{
public:
    virtual ~FileDialogPresenter() = default;
    // Shows the request over `parent` (may be null); true with the chosen path in `path`, false
    // when the user cancelled.
    virtual bool present(const FileDialogRequest& request, QWidget* parent, std::string& path) = 0;
};

// The presenter in use (not owned); null: Qt's file dialog.
Service<FileDialogPresenter*>& file_dialog_presenter();

// Shows the request through the presenter in use. A file to save that the user named without an
// extension is given the request's default extension, as the system's file dialog does; when a
// file of that whole name exists, the user is asked whether to replace it, and No shows the
// dialog again. False when the user cancelled.
bool PromptFileName(const FileDialogRequest& request, QWidget* parent, std::string& path);
