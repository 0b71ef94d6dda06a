// The work bar's model: shortcut labels and targets, icons by name and by component, moving and
// removing shortcuts in step with the element members.

#include <shell/workbar/CBarFolder.h>
#include <shell/workbar/CBarItem.h>

#include "WorkBarTestKit.h"

#include <document/OC_Document.h>
#include <shell/lxImageList.h>

#include <platform/SystemImageList.h>

#include <filesystem>
#include <fstream>

using namespace workbar_test;

namespace {

// Reads the folder twice, through its items and through its element members, and reports a
// difference between the two orders. One-letter labels let the result be read as the order itself,
// such as "acbde". The cast relies on each member of the folder being a CBarItem.
std::string order_of(const CBarFolder& folder)
{
    std::string labels;
    for (int i = 0; i < folder.GetItemCount(); ++i)
        labels += folder.GetItem(i)->GetLabel();
    std::string members;
    for (int i = 0; i < folder.get_n_members(); ++i)
        members += static_cast<CBarItem*>(folder.get_member(i))->GetLabel();
    EXPECT_EQ(labels, members) << "items and element members differ";
    return labels;
}

} // namespace

class CBarFolderTest : public WorkBarFixture
{
};

// Adds one shortcut to a new folder for each case and checks the label it ends up with. A label
// wins over a description, and with neither the label is empty.
TEST_F(CBarFolderTest, LabelsComeFromTheTargetsLabelOrItsDescription)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, std::string>> values;
        const char* label;
    } cases[] = {
        {"description only", {{"description", "Orders"}}, "Orders"},
        {"label and description", {{"label", "Mine"}, {"description", "Orders"}}, "Mine"},
        {"neither", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBarFolder folder("F");
        const int index = folder.AddItem(target(types::open_erp_shortcut_event, c.values));
        CBarItem* item = folder.GetItem(index);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetLabel(), c.label);
        // The target carries the derived label too: in the first case it came with just a
        // description, yet its label reads "Orders" afterwards.
        EXPECT_EQ(text(item->GetTarget(), keys::label), c.label);
        EXPECT_EQ(item->get_type(), types::shortcut);
        // The one member is the target.
        EXPECT_EQ(item->get_n_members(), 1);
        EXPECT_FALSE(item->IsProgram());
        EXPECT_EQ(item->GetProgramPath(), "");
        int system_index = 0;
        // A shortcut that starts no program has no shell image, so the answer is null and the
        // caller has to use the folder's image list.
        EXPECT_EQ(item->GetSystemImage(false, system_index), nullptr);
        // The shortcut's own "label" is left for renames and pastes.
        EXPECT_FALSE(item->has_value(keys::label, 0));
    }
}

TEST_F(CBarFolderTest, AProgramKeepsItsLabelAndTakesTheShellsIcons)
{
    // The file has to exist before the shell icons are asked for; the end of this test shows that
    // a missing file yields none.
    const std::string program = top + "/program/tool.sh";
    std::ofstream(program) << "#!/bin/sh\n";
    CBarFolder folder("F");
    CBarItem* item = folder.GetItem(folder.AddItemWithDefaultIcon(
        target(types::external_application,
               {{"argument", program}, {"label", "Tool"}, {"description", "Other"}})));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsProgram());
    EXPECT_EQ(item->GetLabel(), "Tool");
    EXPECT_EQ(item->GetProgramPath(), program);
    // Starting from -1, the later checks for 0 or more prove that the calls wrote an index.
    int small_index = -1, large_index = -1;
    EXPECT_EQ(item->GetSystemImage(true, small_index), &SystemImageList::small_icons());
    EXPECT_EQ(item->GetSystemImage(false, large_index), &SystemImageList::large_icons());
    EXPECT_GE(small_index, 0);
    EXPECT_GE(large_index, 0);
    // Its folder image is the default program bitmap; no small image is resolved.
    EXPECT_EQ(item->GetSmallImageIndex(), -1);
    // The large image in the folder's own list is filled although the shell supplies an icon, so
    // that list still has something to show.
    EXPECT_EQ(folder.GetImageList(false)->GetImage(item->GetLargeImageIndex()),
              default_image(false));

    // A program file that is not there has no shell icon.
    item->SetTarget(target(types::external_application, {{"argument", top + "/gone.sh"}}));
    // Null for both sizes is the sign to fall back on the default program bitmap.
    EXPECT_EQ(item->GetSystemImage(true, small_index), nullptr);
    EXPECT_EQ(item->GetSystemImage(false, large_index), nullptr);
    // SetTarget replaces the old target; had it added the new one beside it, there would be two
    // members.
    EXPECT_EQ(item->get_n_members(), 1);
}

TEST_F(CBarFolderTest, MovingAndRemovingKeepItemsAndMembersInStep)
{
    // The second number is the place before which the shortcut goes, counted while it is still in
    // the list. Moving 1 to 3 puts "b" before "d" and gives "acbde"; 5, the count, means the end.
    // Moving 2 to 2 or 2 to 3 leaves the shortcut where it is, and a source of 5 or a destination
    // of 6 is out of range and changes nothing.
    const struct
    {
        int from, to;
        const char* order;
    } cases[] = {
        {1, 3, "acbde"}, {3, 1, "adbce"}, {0, 5, "bcdea"}, {4, 0, "eabcd"},
        {2, 2, "abcde"}, {2, 3, "abcde"}, {5, 0, "abcde"}, {0, 6, "abcde"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        CBarFolder folder("F");
        for (const char* label : {"a", "b", "c", "d", "e"})
            folder.AddItem(target(types::open_erp_shortcut_event, {{"label", label}}));
        folder.MoveItem(c.from, c.to);
        EXPECT_EQ(order_of(folder), c.order);
    }

    CBarFolder folder("F");
    for (const char* label : {"a", "b", "c"})
        folder.AddItem(target(types::open_erp_shortcut_event, {{"label", label}}));
    // Taken after the three shortcuts were added, so the difference below counts what RemoveItem
    // frees. Index 7 does not exist and must neither free nor move anything.
    const long before = sElement::get_count();
    folder.RemoveItem(1);
    folder.RemoveItem(7);
    EXPECT_EQ(order_of(folder), "ac");
    EXPECT_EQ(sElement::get_count(), before - 2); // the shortcut and its target
}

TEST_F(CBarFolderTest, IconsComeFromTheBitmapOrTheComponentsIconElseTheDefault)
{
    OC_Document* record = activate_document();
    ASSERT_NE(record, nullptr);
    // The settings map a component to an icon name: one with a file, one without, and one whose
    // name leads out of the icon folder.
    sElement* icons = record->get_settings(types::gct, {types::pmx, types::component_icons});
    ASSERT_TRUE(icons->set_value(sKey("LISTED"), sValue("comp icon")) == 0);
    ASSERT_TRUE(icons->set_value(sKey("GONE"), sValue("no such icon")) == 0);
    ASSERT_TRUE(icons->set_value(sKey("CLIMBS"), sValue("../../x")) == 0);
    lxPlace folder_place("", "component_icons_directory");
    const std::string icon_folder = folder_place.get_path();
    ASSERT_FALSE(icon_folder.empty());
    for (int size : {16, 32}) {
        // The setting says "comp icon" while the file is comp_icon16.bmp or comp_icon32.bmp: the
        // lookup has to turn the blank into an underscore and append the size.
        write_bitmap(icon_folder + "/comp_icon" + std::to_string(size) + ".bmp", size,
                     component_colour);
        // Where "../../x" would lead from the icon folder.
        write_bitmap(icon_folder + "/../../x" + std::to_string(size) + ".bmp", size,
                     outside_colour);
    }

    // An invalid colour marks the cases that must end at the default bitmap; the loop below tests
    // isValid to choose between comparing the centre pixel and comparing the whole image.
    const QColor none; // the default bitmap
    // The fallbacks differ. A listed icon without a file falls back to the shortcut's own bitmap,
    // "application", while one that climbs out of the icon folder gets the default even though
    // that bitmap exists. Bitmap names with a path in them also end at the default.
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, std::string>> values;
        QColor colour;
    } cases[] = {
        {"own bitmap", {{"bitmap", "proc"}}, proc_colour},
        {"listed component",
         {{"bitmap", "application"}, {"component", "LISTED"}},
         component_colour},
        {"unlisted component",
         {{"bitmap", "application"}, {"component", "OTHER"}},
         application_colour},
        {"no component", {{"bitmap", "application"}}, application_colour},
        {"listed icon missing",
         {{"bitmap", "application"}, {"component", "GONE"}},
         application_colour},
        {"listed icon outside", {{"bitmap", "application"}, {"component", "CLIMBS"}}, none},
        {"missing bitmap", {{"bitmap", "nothing"}}, none},
        {"no bitmap", {}, none},
        {"bitmap outside", {{"bitmap", "../x"}}, none},
        {"bitmap with a folder", {{"bitmap", "sub/proc"}}, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBarFolder folder("F");
        CBarItem* item =
            folder.GetItem(folder.AddItem(target(types::open_erp_shortcut_event, c.values)));
        // Each size has its own image list and its own index, so an index from one must not be
        // used in the other.
        for (bool small : {false, true}) {
            SCOPED_TRACE(small ? "small" : "large");
            const int index = small ? item->GetSmallImageIndex() : item->GetLargeImageIndex();
            const QImage image = folder.GetImageList(small)->GetImage(index);
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.width(), small ? 16 : 32);
            if (c.colour.isValid())
                EXPECT_EQ(centre(image), c.colour);
            else
                EXPECT_EQ(image, default_image(small));
        }
    }
}

TEST_F(CBarFolderTest, TheLabelFollowsTheAttributeAndTheDefaultIsGroup)
{
    CBarFolder folder;
    EXPECT_EQ(folder.GetLabel(), "Group");
    EXPECT_EQ(text(&folder, keys::label), "Group");
    EXPECT_EQ(folder.get_type(), types::group);
    // set_value changes the attribute; sync_in then carries it into the label that GetLabel
    // returns. SetLabel works the other way and writes the attribute as well.
    static_cast<void>(folder.set_value(keys::label, sValue("Read")));
    folder.sync_in();
    EXPECT_EQ(folder.GetLabel(), "Read");
    folder.SetLabel("Set");
    EXPECT_EQ(text(&folder, keys::label), "Set");
}

// A process's shortcut carries the bitmap name of its type in the program's metamodel; the
// program ships that icon in both sizes, and the shortcut shows it, not the blank page.
TEST_F(CBarFolderTest, AProcessShortcutShowsTheProcessIconInBothSizes)
{
    ASSERT_NE(activate_document(), nullptr);
    // The definition nests as the objects do: user, process folder, role, process.
    const sElement* process = ObjectCore::instance().get_metamodel();
    // A missing level leaves the pointer null for the remaining rounds, so a break anywhere in the
    // chain shows up in the one assertion after the loop.
    for (const char* type : {"user", "pxb_folder", "role", "process"})
        process = process ? process->get_member(0, sType(type), 1) : nullptr;
    ASSERT_NE(process, nullptr);
    const char* name = process->get_value(sKey("bitmap")).get_string();
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "process");
    // The icons as the build puts them in the program's bitmap place.
    for (const char* size : {"16", "32"}) {
        const std::string file = std::string("/") + name + size + ".bmp";
        ASSERT_TRUE(std::filesystem::exists(LINDRAL_BUILD_RESOURCES + file))
            << "the program ships no " << file;
        // Overwriting lets the copy succeed when the bitmap place already holds a file of that
        // name.
        std::filesystem::copy_file(LINDRAL_BUILD_RESOURCES + file, resources + file,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    CBarFolder folder("F");
    CBarItem* item = folder.GetItem(folder.AddItem(
        target(sType("view_process"), {{"bitmap", name}, {"description", "Payment run"}})));
    for (bool small : {false, true}) {
        SCOPED_TRACE(small ? "small" : "large");
        // Read straight from the file, so the comparison does not pass through the image list
        // under test.
        const QImage shipped(QString::fromStdString(resources + "/" + name +
                                                    (small ? "16" : "32") + ".bmp"));
        ASSERT_FALSE(shipped.isNull());
        const int index = small ? item->GetSmallImageIndex() : item->GetLargeImageIndex();
        const QImage image = folder.GetImageList(small)->GetImage(index);
        // The sizes have to agree before the loop, which reads both images at the same
        // coordinates.
        ASSERT_EQ(image.size(), shipped.size());
        EXPECT_NE(image, default_image(small));
        // Every pixel but the light-grey mask is the icon's own.
        int differing = 0;
        for (int y = 0; y < shipped.height(); ++y)
            for (int x = 0; x < shipped.width(); ++x) {
                // Pixels of exactly 192, 192, 192 are the mask and may look different once the
                // image is in the list.
                const QRgb own = shipped.pixel(x, y);
                if (qRed(own) == 192 && qGreen(own) == 192 && qBlue(own) == 192)
                    continue;
                // Masking with 0xffffff leaves out the alpha byte, so just red, green and blue are
                // compared.
                if ((image.pixel(x, y) & 0xffffff) != (own & 0xffffff))
                    ++differing;
            }
        EXPECT_EQ(differing, 0);
    }
}
