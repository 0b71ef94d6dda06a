#pragma once

#include <string>

// The back-end questions whose answers a document record caches: the ERP link's company, user
// name and desktop-link server, and the process-model link's date. The record's own query links
// answer them while it has an automation link; in tests an implementation given to
// OC_Document::set_links stands in. A record without either behaves as an offline document:
// nothing is known and nothing is asked.
class DocumentLinks
{
public:
    virtual ~DocumentLinks() = default;

    // The current company number; -1 when the call did not complete.
    virtual int get_company() = 0;
    // Makes `company` current; the number now in effect, -1 when the call did not complete.
    virtual int change_company(int company) = 0;
    // The company's description without trailing blanks; empty when none came back.
    virtual std::string get_company_description(int company) = 0;
    // "host:port" of the desktop-link server; always empty for a release-4 client.
    virtual std::string get_tdnp_server() = 0;
    // The back end's name for the user id (the local user's own name for an empty id).
    virtual std::string get_user_name(const std::string& id) = 0;
    // The back end's current day number.
    virtual int get_current_date() = 0;
    // Lets the process-model link accept the result -41 as success (command-line sign-on).
    virtual void set_lenient() = 0;
};
