#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDocument;

// Where the template's documents are shown: the main frame makes, activates and closes the child
// frame of each document. Without a host documents have no frame (start-up before the frame, and
// tests).
class DocFrameHost
{
public:
    virtual ~DocFrameHost() = default;
    // Makes the document's child frame; false when it cannot be made.
    virtual bool create_frame(CDocument* doc) = 0;
    // Shows the frame and makes it the active child.
    virtual void activate_frame(CDocument* doc) = 0;
    // Closes and deletes the frame; nothing when the document has none.
    virtual void destroy_frame(CDocument* doc) = 0;
    // The document's title changed.
    virtual void title_changed(CDocument* doc) = 0;
};

// The one document template of the program: its strings (filter, extension, document type
// name), the open documents in the order they were made, and the making of a document with its
// child frame. Owns the documents. UI thread only.
class CDocTemplate
{
public:
    using Creator = std::function<CDocument*()>;

    // `strings`: the template's string, parts separated by line breaks (window title, document
    // name, file new name, filter name, filter extension, file type id, file type name).
    CDocTemplate(unsigned resource_id, std::string strings, Creator create);
    ~CDocTemplate();
    CDocTemplate(const CDocTemplate&) = delete;
    CDocTemplate& operator=(const CDocTemplate&) = delete;

    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName
    };
    // The part of the template's string; empty when it has none.
    std::string GetDocString(DocStringIndex index) const;

    void set_frame_host(DocFrameHost* host) { frame_host = host; }
    DocFrameHost* get_frame_host() const { return frame_host; }

    // The open document whose path equals `path` (exactly); null when none.
    CDocument* find_open_document(const std::string& path) const;
    // Makes a document and its frame; with an empty path a new one (OnNewDocument), else opened
    // from the file (OnOpenDocument). A refused document is closed (OnCloseDocument), which
    // deletes it with its frame, and null is answered; a made one is activated.
    CDocument* OpenDocumentFile(const std::string& path);
    // The open documents in creation order (not owned by the caller).
    const std::vector<CDocument*>& documents() const { return docs; }
    // Asks every modified document whether to save it; false (nothing closed) when one refused.
    bool SaveAllModified();
    // Closes every document (OnCloseDocument).
    void CloseAllDocuments();
    // Removes the document from the list and deletes it with its frame.
    void RemoveDocument(CDocument* doc);

private:
    unsigned resource_id;
    std::string strings;
    Creator create;
    DocFrameHost* frame_host = nullptr; // not owned
    std::vector<CDocument*> docs;       // owned, in creation order
};
