#pragma once

#include <platform/Service.h>

#include <initializer_list>
#include <string>

class OC_Document;
class sAttributes;
class sElement;
class sType;

// What the refresher needs of the layers above the node model: the document record's back-end
// answers, settings and top nodes, the workplace document's connection state and the panes that
// show the record's trees. The program installs one; without one there are no documents and the
// refresher does nothing.
class lxRefresherHost
{
public:
    virtual ~lxRefresherHost() = default;

    // The workplace document's connection state: 0 offline, 1 connection requested or to be
    // retried, 2 online.
    virtual int get_connection_state(OC_Document* record) = 0;
    // Suspends (freeze) or resumes drawing of the record's navigation and list panes; resuming
    // draws them at once.
    virtual void freeze_redraw(OC_Document* record, bool freeze) = 0;
    // The record's list pane lets go of the element it shows, which is about to be destroyed.
    virtual void forget_list_element(OC_Document* record) = 0;

    // Empties the cache of the record's process-model query link.
    virtual void clear_query_cache(OC_Document* record) = 0;
    // The record's folder of cached back-end files of the place kind; empty when it has none.
    virtual std::string get_cache_directory(OC_Document* record, const char* kind) = 0;
    // The record's settings element of the kind at the path, made when missing; null without one.
    virtual sElement* get_settings(OC_Document* record, const sType& kind,
                                   std::initializer_list<sType> path) = 0;
    // The record's back-end user id, the display name the back end gives for it (empty when it
    // has none) and the user's start-up options.
    virtual std::string get_user_id(OC_Document* record) = 0;
    virtual std::string get_user_display_name(OC_Document* record, const std::string& id) = 0;
    virtual std::string get_startup_options(OC_Document* record) = 0;
    // The record stops keeping the node as its process-browser or ERP root.
    virtual void forget_root(OC_Document* record, const sElement* root) = 0;
    // For a process object: loads its children, fetches its diagram and answers its activation
    // event (a new element the caller owns; null when it has none). Null for any other object.
    virtual sAttributes* reopen_process(sAttributes* object) = 0;
};

// The host in use (not owned); null when none.
Service<lxRefresherHost*>& refresher_host();
