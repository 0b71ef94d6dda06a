#pragma once

#include <shell/image/UniqueObject.h>

#include <string>

class CDocTemplate;

// The document of the document/view framework: a path, a title, a modified flag and the steps
// of its life that a document class overrides (new, open, save, close, the save question). The
// template makes documents, gives them their child frames and deletes them when they close.
// UI thread only.
class CDocument : public UniqueObject
{
public:
    const std::string& GetPathName() const { return path_name; }
    // Sets the path and titles the document with the path's file name; `add_to_mru` also puts
    // the path at the head of the application's recent files.
    virtual void SetPathName(const std::string& path, bool add_to_mru = true);
    const std::string& GetTitle() const { return title; }
    // Sets the title and retitles the document's child frame.
    void SetTitle(const std::string& text);
    bool IsModified() const { return modified; }
    void SetModifiedFlag(bool modified_now = true) { modified = modified_now; }
    CDocTemplate* GetDocTemplate() const { return doc_template; }

    // A new, empty document: clears the path and the modified flag. False refuses it.
    virtual bool OnNewDocument();
    // The file must exist and be readable; clears the modified flag. False refuses the open.
    virtual bool OnOpenDocument(const std::string& path);
    // Clears the modified flag; false when the document was not saved.
    virtual bool OnSaveDocument(const std::string& path);
    // Closes the document's frame and deletes the document: it must not be used afterwards.
    virtual void OnCloseDocument();
    // Asks whether a modified document is to be saved; false keeps it open.
    virtual bool SaveModified();

    // Saves under the path name, or under a path the user picks when the document has none;
    // false when nothing was saved.
    bool DoFileSave();
    // Saves under `path` (empty: the user picks one); false when nothing was saved.
    bool DoSave(const std::string& path, bool replace = true);

private:
    friend class CDocTemplate;

    std::string path_name;
    std::string title;
    bool modified = false;
    CDocTemplate* doc_template = nullptr; // not owned; set when the template adds the document
};
