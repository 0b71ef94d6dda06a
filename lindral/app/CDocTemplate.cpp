/*
 * Opens, finds, saves and closes documents, and keeps their frames in step through an optional
 * host. A new document enters the list before its frame is made and its content loaded, so a
 * document that closes itself during loading is noticed by its absence from the list.
 * CloseAllDocuments ends only because each OnCloseDocument takes its document off the list, which
 * is the work of RemoveDocument.
 */
#include <app/CDocTemplate.h>

#include <app/CDocument.h>

#include <algorithm>

CDocTemplate::CDocTemplate(unsigned resource_id, std::string strings, Creator create)
    : resource_id(resource_id), strings(std::move(strings)), create(std::move(create))
{
}

CDocTemplate::~CDocTemplate()
{
    // Documents still open at the end of the run go without being asked or saved.
    while (!docs.empty()) {
        CDocument* doc = docs.back();
        docs.pop_back();
        delete doc;
    }
}

std::string CDocTemplate::GetDocString(DocStringIndex index) const
{
    std::size_t begin = 0;
    // With strings "A\nB\nC", index 1 moves begin to 2 and returns "B"; index 3 finds no third
    // line break and returns an empty string.
    for (int part = 0; part < index; ++part) {
        begin = strings.find('\n', begin);
        if (begin == std::string::npos)
            return {};
        ++begin;
    }
    const std::size_t end = strings.find('\n', begin);
    return strings.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

CDocument* CDocTemplate::find_open_document(const std::string& path) const
{
    if (path.empty())
        return nullptr;
    for (CDocument* doc : docs)
        if (doc->GetPathName() == path)
            return doc;
    return nullptr;
}

CDocument* CDocTemplate::OpenDocumentFile(const std::string& path)
{
    if (CDocument* open = find_open_document(path)) {
        if (frame_host)
            frame_host->activate_frame(open);
        return open;
    }
    CDocument* doc = create();
    if (!doc)
        return nullptr;
    doc->doc_template = this;
    docs.push_back(doc);
    // A refused document closes as one whose last view went: it goes with its frame.
    if (frame_host && !frame_host->create_frame(doc)) {
        doc->OnCloseDocument();
        return nullptr;
    }
    const bool made = path.empty() ? doc->OnNewDocument() : doc->OnOpenDocument(path);
    // The document may have closed itself meanwhile.
    if (std::find(docs.begin(), docs.end(), doc) == docs.end())
        return nullptr;
    if (!made) {
        doc->OnCloseDocument();
        return nullptr;
    }
    if (frame_host) {
        frame_host->title_changed(doc);
        frame_host->activate_frame(doc);
    }
    return doc;
}

bool CDocTemplate::SaveAllModified()
{
    // A copy is walked because a change to docs during SaveModified would invalidate iterators
    // into the list itself.
    const std::vector<CDocument*> open = docs;
    for (CDocument* doc : open)
        if (!doc->SaveModified())
            return false;
    return true;
}

void CDocTemplate::CloseAllDocuments()
{
    while (!docs.empty())
        docs.back()->OnCloseDocument();
}

void CDocTemplate::RemoveDocument(CDocument* doc)
{
    const auto at = std::find(docs.begin(), docs.end(), doc);
    if (at == docs.end())
        return;
    // Erased first, so a nested call for the same document stops at the check above instead of
    // deleting it twice.
    docs.erase(at);
    if (frame_host)
        frame_host->destroy_frame(doc);
    delete doc;
}
