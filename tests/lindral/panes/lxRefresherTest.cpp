#include "PaneTestKit.h"

#include <model/nodes/lxNode.h>
#include <model/nodes/lxRefresher.h>

#include <model/core/DocumentCore.h>

#include <kesto/TaggedElementReceiver.h>
#include <kesto/TaggedFileReader.h>
#include <kesto/sElementFactory.h>

#include <gtest/gtest.h>

using namespace pane_test;

namespace {

class Core : public DocumentCore
{
public:
    Core() { document_core().install(this); }
    OC_Document* find_document(CLindralDoc*) override { return nullptr; }
    void attach_tree(lxTree*) override {}
    sElement* get_user_node(OC_Document* r) override { return r == record ? &user : nullptr; }
    sElement* get_pxb_root(OC_Document* r) override { return r == record ? &pxb : nullptr; }
    sElement* get_erp_root(OC_Document* r) override { return r == record ? &erp : nullptr; }

    OC_Document* record = reinterpret_cast<OC_Document*>(0x40);
    lxNode user, pxb, erp;
};

TEST(lxRefresherTest, KeepsTheTopNodesOfTheRecordItIsAttachedTo)
{
    Core core;
    lxRefresher refresher(core.record);
    EXPECT_EQ(refresher.get_document(), core.record);
    EXPECT_EQ(refresher.get_user_node(), nullptr);
    refresher.attach_document(core.record);
    EXPECT_EQ(refresher.get_user_node(), &core.user);
    EXPECT_EQ(refresher.get_pxb_folder_node(), &core.pxb);
    EXPECT_EQ(refresher.get_erp_root_node(), &core.erp);
}

// Counts the refresh events it gets, so that the subscriptions can be seen.
class CountingRefresher : public lxRefresher
{
public:
    using lxRefresher::lxRefresher;
    void process(sEvent& event) override
    {
        seen.push_back(static_cast<const char*>(event.getType()));
    }
    std::vector<std::string> seen;
};

TEST(lxRefresherTest, HearsEachRefreshKindOnceFromEveryPublisher)
{
    // The refresh kinds are based on "refresh_event" as the metamodel declares them.
    sElement metamodel;
    sElementFactory factory;
    TaggedElementReceiver receiver(&factory, &metamodel, &metamodel, 0, nullptr);
    TaggedFileReader reader(&receiver);
    ASSERT_EQ(reader.read(LINDRAL_METAMODEL_FILE), TaggedDataReceiver::read_done);

    CountingRefresher refresher(nullptr);
    sPublisher frame;
    for (const sType& type :
         {types::refresh_event, types::refresh_all_event, types::refresh_erp_event,
          types::refresh_pxb_event, types::refresh_just_opened_doc_event, types::refresh_wf_event,
          types::node_selected_event})
        frame.publish_event(type);
    EXPECT_EQ(refresher.seen,
              (std::vector<std::string>{"refresh_event", "refresh_all_event", "refresh_erp_event",
                                        "refresh_pxb_event", "refresh_just_opened_doc_event",
                                        "refresh_wf_event"}));
}

} // namespace
