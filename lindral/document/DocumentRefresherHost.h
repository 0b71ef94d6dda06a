#pragma once

#include <model/bus/NonCopyable.h>
#include <model/nodes/lxRefresherHost.h>

// What the document records offer the refresher: their query links, settings and top nodes.
// The connection state and the panes belong to the workplace document and its frame, which the
// records do not know: the program's host answers them. Here a record counts as online and has
// no panes.
class DocumentRefresherHost : public lxRefresherHost, NonCopyable
{
public:
    // Installs itself.
    DocumentRefresherHost();
    // Puts back the host it replaced, when it is still the one installed.
    ~DocumentRefresherHost() override;

    int get_connection_state(OC_Document* record) override { return 2; }
    void freeze_redraw(OC_Document* record, bool freeze) override {}
    void forget_list_element(OC_Document* record) override {}

    void clear_query_cache(OC_Document* record) override;
    std::string get_cache_directory(OC_Document* record, const char* kind) override;
    sElement* get_settings(OC_Document* record, const sType& kind,
                           std::initializer_list<sType> path) override;
    // The user name of the record's connection settings.
    std::string get_user_id(OC_Document* record) override;
    // Through the answers given in place of the record's links, else its ERP link.
    std::string get_user_display_name(OC_Document* record, const std::string& id) override;
    std::string get_startup_options(OC_Document* record) override;
    void forget_root(OC_Document* record, const sElement* root) override;
    sAttributes* reopen_process(sAttributes* object) override;

private:
    lxRefresherHost* previous = nullptr; // not owned
};
