/*
 * Passes the refresher's requests on to the record named in each call and holds no record itself.
 * With a null record these methods return an empty text or null, or do nothing. reopen_process
 * takes a process object instead, and construction and destruction switch the installed refresher
 * host.
 */
#include <document/DocumentRefresherHost.h>

#include <backend/lxLink_ERP.h>
#include <backend/lxLink_PMX.h>
#include <model/bus/Vocabulary.h>
#include <document/DocumentLinks.h>
#include <document/OC_Document.h>
#include <document/pxbProcessObject.h>

DocumentRefresherHost::DocumentRefresherHost()
{
    // install hands back the host it displaced, which the destructor needs.
    previous = refresher_host().install(this);
}

DocumentRefresherHost::~DocumentRefresherHost()
{
    if (refresher_host().get() == this)
        refresher_host().install(previous);
}

void DocumentRefresherHost::clear_query_cache(OC_Document* record)
{
    if (record)
        record->get_pmx_link().clear_cache();
}

std::string DocumentRefresherHost::get_cache_directory(OC_Document* record, const char* kind)
{
    return record ? record->get_cache_directory(kind) : std::string();
}

sElement* DocumentRefresherHost::get_settings(OC_Document* record, const sType& kind,
                                              std::initializer_list<sType> path)
{
    return record ? record->get_settings(kind, path) : nullptr;
}

std::string DocumentRefresherHost::get_user_id(OC_Document* record)
{
    if (!record)
        return {};
    return record->get_settings(types::sct, {types::erp, types::TevoConnection})
        ->get_value(keys::tevo_user_name)
        .get_string();
}

std::string DocumentRefresherHost::get_user_display_name(OC_Document* record,
                                                         const std::string& id)
{
    if (!record)
        return {};
    // Links given to the record take precedence, and their answer is final: an empty name does not
    // lead on to the ERP link.
    if (DocumentLinks* links = record->get_links())
        return links->get_user_name(id);
    return record->get_erp_link().get_user_name(id);
}

std::string DocumentRefresherHost::get_startup_options(OC_Document* record)
{
    return record ? record->get_erp_link().get_startup_options() : std::string();
}

void DocumentRefresherHost::forget_root(OC_Document* record, const sElement* root)
{
    if (record)
        record->forget_root(root);
}

sAttributes* DocumentRefresherHost::reopen_process(sAttributes* object)
{
    // A null object or one of another type fails the cast and gives null.
    auto* process = dynamic_cast<pxbProcessObject*>(object);
    if (!process)
        return nullptr;
    // Both calls come before the event is made, so it is built from the process as they leave it.
    // Their results are dropped: an event is made whatever they return.
    static_cast<void>(process->expand());
    static_cast<void>(process->fetch_diagram());
    return process->make_activation_event();
}
