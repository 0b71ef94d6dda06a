#include <model/nodes/lxRefresher.h>

#include <model/bus/Vocabulary.h>
#include <model/core/DocumentCore.h>

lxRefresher::lxRefresher(OC_Document* document) : lxSubscriber(document), document(document)
{
    // The refresh kinds are based on "refresh_event" in the metamodel, so this one subscription
    // hears each of them once; subscribing to them as well would deliver each twice.
    subscribe(types::refresh_event, nullptr);
}

lxRefresher::~lxRefresher() = default;

void lxRefresher::attach_document(OC_Document* record)
{
    document = record;
    DocumentCore* core = document_core().get();
    user_node = core ? core->get_user_node(record) : nullptr;
    pxb_folder_node = core ? core->get_pxb_root(record) : nullptr;
    erp_root_node = core ? core->get_erp_root(record) : nullptr;
}
