// What the application core offers the diagram objects while it lives, and that documents it
// opens for them go to the desktop through the shell service.
#include <support/ObjectCoreTestKit.h>
#include <support/RecordingDesktop.h>

#include <model/bus/Vocabulary.h>
#include <model/core/ObjectContainer.h>
#include <model/process/DiagramHost.h>
#include <model/process/lxObjectFactory.h>
#include <model/process/lxProperty.h>

#include <platform/Shell.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace core_test;

namespace {

// Records what would be handed to the desktop.
using Desktop = RecordingDesktop;

class DocumentDiagramHostTest : public CoreFixture
{
protected:
    // Makes a file below the scratch tree's media folder and returns its full path.
    std::string file(const char* name, std::filesystem::perms perms) const
    {
        const std::string path = top + "/media/" + name;
        std::filesystem::create_directories(top + "/media");
        std::ofstream(path) << "content\n";
        // The permissions come last: a file that its owner may only read could not be opened for
        // writing afterwards.
        std::filesystem::permissions(path, perms);
        return path;
    }

    Desktop desktop;
    // Declared after desktop, so it is destroyed first and the shell service never points at a
    // dead desktop.
    ScopedService<ShellService*> replaced{shell_service(), &desktop};
};

TEST_F(DocumentDiagramHostTest, TheCoreOffersTheActiveRecordsTreeAndIconsWhileItLives)
{
    // Starts without a core, so the host found next is the one that core() brings with it.
    ObjectCore::release();
    ASSERT_EQ(diagram_host().get(), nullptr);
    static_cast<void>(core());
    DiagramHost* host = diagram_host().get();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->get_active_container(), nullptr);
    EXPECT_EQ(host->get_component_icons(), nullptr);

    OC_Document* first = open_record(0);
    OC_Document* second = open_record(1);
    core().set_active_document(second);
    Frame frame;
    frame.active_child = doc(1);
    // The active record is found through the frame's active child, so the tree can be answered
    // from here on.
    ObjectCore::frame_link().install(&frame);
    EXPECT_EQ(host->get_active_container(), core().get_active_container());
    EXPECT_NE(host->get_active_container(), nullptr);
    sElement* icons = host->get_component_icons();
    ASSERT_NE(icons, nullptr);
    // Both records have such an element; comparing addresses shows that the host answers with the
    // active record's own.
    EXPECT_EQ(icons, second->get_settings(types::gct, {types::pmx, types::component_icons}));
    EXPECT_NE(icons, first->get_settings(types::gct, {types::pmx, types::component_icons}));
    EXPECT_EQ(icons->get_type(), types::component_icons);

    ObjectCore::release();
    EXPECT_EQ(diagram_host().get(), nullptr);
    // frame is a local, so the link must not keep its address after the test.
    ObjectCore::frame_link().install(nullptr);
}

TEST_F(DocumentDiagramHostTest, MultimediaDocumentsReachTheShellServiceAndProgramsNever)
{
    static_cast<void>(core());
    ASSERT_NE(diagram_host().get(), nullptr);
    namespace fs = std::filesystem;
    const std::string document = file("manual.pdf", fs::perms::owner_read | fs::perms::owner_write);
    const std::string program = file("tool.sh", fs::perms::owner_all);
    const std::string entry = file("start.desktop", fs::perms::owner_read);
    // Each refusal has a different cause: tool.sh may be executed, start.desktop is refused
    // although it may only be read, missing.pdf does not exist, and the file URL is refused
    // although the bare path to the same document opens.
    const struct
    {
        std::string value;
        bool opened;
    } cases[] = {
        {document, true}, {"https://example.org/manual.pdf", true}, {program, false},
        {entry, false},   {top + "/media/missing.pdf", false},      {"file://" + document, false},
    };
    lxObjectFactory factory;
    std::unique_ptr<sElement> owner(factory.create_element(sType("activity")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // One desktop serves all rounds, so what the previous one opened must not count here.
        desktop.opened.clear();
        static_cast<void>(owner->set_value(sKey("media.file"), sValue(c.value.c_str())));
        auto* media = dynamic_cast<lxMultimedia*>(factory.create_element(sType("lx_multimedia")));
        ASSERT_NE(media, nullptr);
        ASSERT_EQ(owner->insert(media), 0);
        // The link name holds a key, not the target: open() finds the path under media.file on
        // owner, so media has to be inserted there first.
        static_cast<void>(media->set_value(keys::link_name, sValue("media.file")));
        media->open();
        EXPECT_EQ(desktop.opened,
                  c.opened ? std::vector<std::string>{c.value} : std::vector<std::string>{});
    }
    // Checked once after all rounds, as started is never cleared: no case may have launched a
    // program.
    EXPECT_TRUE(desktop.started.empty());
}

} // namespace
