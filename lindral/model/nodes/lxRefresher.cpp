#include <model/nodes/lxRefresher.h>

#include <model/bus/Vocabulary.h>
#include <model/core/DocumentCore.h>

lxRefresher::lxRefresher(OC_Document* document) : lxSubscriber(document), document(document)
{
    for (const sType* type :
         {&types::refresh_event, &types::refresh_all_event, &types::refresh_erp_event,
          &types::refresh_pxb_event, &types::refresh_just_opened_doc_event})
        subscribe(*type, nullptr);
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
