#pragma once

#include <string>

class OC_Document;
class sElement;

// What the sign-on wizard needs of the workplace document it configures, beside the document's
// record: the connection, whether this is the program's first start, and the recent-file list.
// The back-end questions go, by default, to the record's own query links; a document answers
// them itself only where it must.
class SignOnDocument
{
public:
    virtual ~SignOnDocument() = default;

    virtual void DisconnectBackEnd() = 0;
    virtual void ResetConnectionState() = 0;
    // Connects to the back end the record's connection settings name; false when the user
    // cancelled the connection-failure question.
    virtual bool ConnectBackEnd() = 0;
    // True on the program's first start (no per-user settings yet).
    virtual bool IsFirstStart() = 0;
    virtual void AddToRecentFileList(const std::string& path) = 0;

    // The user's start-up options ("PB", "WLH", ...); empty when nothing is granted.
    virtual std::string get_startup_options(OC_Document& record);
    // The process-model user of the connection.
    virtual std::string get_user(OC_Document& record);
    // Fill `target` from the back end; 0 on success.
    virtual int get_companies(OC_Document& record, sElement* target);
    // The models of the company in the record's data set.
    virtual int get_models(OC_Document& record, sElement* target);
    virtual int get_properties(OC_Document& record, sElement* object, sElement* target);
    // Makes the process-model link send the record's data set as it now is.
    virtual void refresh_dataset(OC_Document& record);
};
