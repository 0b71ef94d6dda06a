/*
 * Carries a document through its life: new, open, the save question, save and close. Saving runs
 * from SaveModified through DoFileSave to DoSave, which settles the target path, calls the
 * overridable OnSaveDocument and then adopts the path through SetPathName. A false result at any
 * step travels back up, so a cancelled file dialog also makes SaveModified return false.
 */
#include <app/CDocument.h>

#include <app/CDocTemplate.h>
#include <app/CLindralApp.h>

#include <platform/FileDialog.h>
#include <platform/Prompt.h>

#include <fstream>

void CDocument::SetPathName(const std::string& path, bool add_to_mru)
{
    path_name = path;
    // "/plans/a.lxd" gives the title "a.lxd"; a path without a slash becomes the title whole.
    const std::size_t slash = path.find_last_of('/');
    SetTitle(slash == std::string::npos ? path : path.substr(slash + 1));
    if (add_to_mru)
        if (CLindralApp* app = CLindralApp::instance())
            app->AddToRecentFileList(path);
}

void CDocument::SetTitle(const std::string& text)
{
    title = text;
    if (doc_template && doc_template->get_frame_host())
        doc_template->get_frame_host()->title_changed(this);
}

bool CDocument::OnNewDocument()
{
    path_name.clear();
    modified = false;
    return true;
}

bool CDocument::OnOpenDocument(const std::string& path)
{
    // Opened only to test that the file can be read; no content is read and the path is not stored
    // here.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    modified = false;
    return true;
}

bool CDocument::OnSaveDocument(const std::string& path)
{
    modified = false;
    return true;
}

void CDocument::OnCloseDocument()
{
    if (doc_template)
        doc_template->RemoveDocument(this); // deletes this
    else
        delete this;
}

bool CDocument::SaveModified()
{
    if (!modified)
        return true;
    const Prompt prompt = Prompt::YesNoCancel(
        "Lindral", "Save changes to " + (title.empty() ? path_name : title) + "?",
        Prompt::Icon::warning);
    switch (prompt.DoModal()) {
    case IDCANCEL:
        return false;
    case IDYES:
        return DoFileSave();
    // Any other answer, such as No, lets the caller go on with the modified flag still set.
    default:
        return true;
    }
}

bool CDocument::DoFileSave()
{
    return DoSave(path_name);
}

bool CDocument::DoSave(const std::string& path, bool replace)
{
    std::string target = path;
    if (target.empty()) {
        FileDialogRequest request;
        request.open = false;
        request.file_name = path_name.empty() ? title : path_name;
        if (doc_template) {
            request.filter = doc_template->GetDocString(CDocTemplate::filterName);
            request.default_extension = doc_template->GetDocString(CDocTemplate::filterExt);
            // A new document is offered under its title with the document extension.
            if (path_name.empty() && !request.file_name.empty() &&
                request.file_name.find('.') == std::string::npos)
                request.file_name += request.default_extension;
        }
        if (!PromptFileName(request, nullptr, target))
            return false;
    }
    if (!OnSaveDocument(target))
        return false;
    // Reached only after a successful save, so a failed one keeps the old path and title. With
    // `replace` false the document keeps its own path.
    if (replace && target != path_name)
        SetPathName(target);
    return true;
}
