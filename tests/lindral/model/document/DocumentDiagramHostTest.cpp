// What the application core offers the diagram objects while it lives.
#include <support/ObjectCoreTestKit.h>

#include <model/bus/Vocabulary.h>
#include <model/core/ObjectContainer.h>
#include <model/process/DiagramHost.h>

using namespace core_test;

namespace {

class DocumentDiagramHostTest : public CoreFixture
{
};

TEST_F(DocumentDiagramHostTest, TheCoreOffersTheActiveRecordsTreeAndIconsWhileItLives)
{
    // Released first, so that the test starts without a core and can see the host appear with it.
    ObjectCore::release();
    ASSERT_EQ(diagram_host().get(), nullptr);
    // The call is made only for its effect: it creates the core, which puts the host in place.
    static_cast<void>(core());
    DiagramHost* host = diagram_host().get();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->get_active_container(), nullptr);
    EXPECT_EQ(host->get_component_icons(), nullptr);

    OC_Document* first = open_record(0);
    OC_Document* second = open_record(1);
    // Two records are open and the second is made active, so icons taken from the first would be
    // noticed below.
    core().set_active_document(second);
    Frame frame;
    frame.active_child = doc(1);
    ObjectCore::frame_link().install(&frame);
    EXPECT_EQ(host->get_active_container(), core().get_active_container());
    EXPECT_NE(host->get_active_container(), nullptr);
    sElement* icons = host->get_component_icons();
    ASSERT_NE(icons, nullptr);
    EXPECT_EQ(icons, second->get_settings(types::gct, {types::pmx, types::component_icons}));
    EXPECT_NE(icons, first->get_settings(types::gct, {types::pmx, types::component_icons}));
    EXPECT_EQ(icons->get_type(), types::component_icons);

    // The host pointer must not be used from here on; only the service is asked.
    ObjectCore::release();
    EXPECT_EQ(diagram_host().get(), nullptr);
    // The frame is a local object, so the link to it is cleared before it goes out of scope.
    ObjectCore::frame_link().install(nullptr);
}

} // namespace
