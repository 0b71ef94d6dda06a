#pragma once

#include <string>

class TevoLink;

// What the query links need of the workplace document they serve: its automation link, whether
// it is or can be connected, the document's "ERP menu library unavailable" flag, the user's
// start-up profile value, the client's release, and the request context and cache folders of
// process-model calls. The document implements it; tests give their
// own.
class lxLinkHost
{
public:
    virtual ~lxLinkHost() = default;
    // True when the document is connected to the back end or could be connected now.
    virtual bool connect_back_end() = 0;
    // The document's automation link (not owned); null when it has none.
    virtual TevoLink* get_tevo_link() = 0;
    // Set once the ERP menu library did not answer; reset with the connection state.
    virtual bool is_erp_menu_unavailable() const = 0;
    virtual void set_erp_menu_unavailable(bool unavailable) = 0;
    // The user's "UserStartup" profile value; empty when none is set.
    virtual std::string get_user_startup() = 0;
    // True when the document's client is of release 4, which serves no navigator server.
    virtual bool is_release4() { return false; }
    // The request context of process-model calls: the "dataset" settings element as tagged text.
    virtual std::string get_dataset_text() { return {}; }
    // The "user" of the "dataset" settings element.
    virtual std::string get_dataset_user() { return {}; }
    // The document's cache folder for a place kind ("pxb_nodes_directory" ...), created; empty
    // when it cannot be had.
    virtual std::string get_cache_directory(const char* kind)
    {
        static_cast<void>(kind);
        return {};
    }
};
