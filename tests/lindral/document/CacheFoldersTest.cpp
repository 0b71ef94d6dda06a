/*
 * Checks how a CacheFolders object makes folders on disk below a cache root: under temp for a
 * record without a name, and under the given name otherwise. Each test works in a temporary
 * directory of its own. The object remembers the folder it last gave, so the order of calls within
 * a test decides the answers.
 */
#include <document/CacheFolders.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Plays a run in which no other record holds a name, so a named folder keeps the name asked for.
bool no_other(const std::string&)
{
    return false;
}

class CacheFoldersTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Built from dir, which therefore has to be declared first.
    std::string root = dir.path().toStdString() + "/cache";
};

TEST_F(CacheFoldersTest, AnUnsavedRecordsFolderIsNewKeptAndRemovedWithIt)
{
    std::string folder;
    {
        CacheFolders first(3);
        CacheFolders second(3); // the same identity, as a record of another run has
        folder = first.unsaved_folder(root);
        EXPECT_EQ(folder.rfind(root + "/temp/3_", 0), 0u) << folder;
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        EXPECT_EQ(first.unsaved_folder(root), folder);
        EXPECT_EQ(first.last_folder(), folder);
        EXPECT_NE(second.unsaved_folder(root), folder);
    }
    // Leaving the scope destroyed both objects: the folder went with its owner, while temp stays.
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/temp"));
}

TEST_F(CacheFoldersTest, ANamedFolderIsMadeDistinctOnceAndKeptWhileItsNameIs)
{
    CacheFolders folders(5);
    bool taken = true;
    auto by_other = [&taken](const std::string& name) { return taken && name == "PC_0"; };
    EXPECT_EQ(folders.named_folder(root, "PC_0", by_other), root + "/PC_0_5");
    EXPECT_EQ(folders.last_folder_name(), "PC_0_5");
    EXPECT_TRUE(std::filesystem::is_directory(root + "/PC_0_5"));
    taken = false; // the other record has gone: the folder given stays
    EXPECT_EQ(folders.named_folder(root, "PC_0", by_other), root + "/PC_0_5");
    // Asking for PC_1 drops the remembered PC_0_5, so the next request for PC_0 is decided afresh.
    EXPECT_EQ(folders.named_folder(root, "PC_1", by_other), root + "/PC_1");
    EXPECT_EQ(folders.named_folder(root, "PC_0", by_other), root + "/PC_0");
}

TEST_F(CacheFoldersTest, AFolderThatCannotBeMadeIsNone)
{
    std::ofstream(dir.path().toStdString() + "/file") << "not a folder";
    // A regular file in place of the root makes creating a folder below it fail.
    const std::string blocked = dir.path().toStdString() + "/file";
    CacheFolders folders(1);
    EXPECT_EQ(folders.named_folder(root, "PC_0", no_other), root + "/PC_0");
    EXPECT_EQ(folders.named_folder(blocked, "PC_0", no_other), "");
    EXPECT_EQ(folders.last_folder(), ""); // forgotten, not the earlier one
    EXPECT_EQ(folders.unsaved_folder(blocked), "");
    EXPECT_EQ(folders.unsaved_folder(""), "");
    EXPECT_EQ(folders.named_folder("", "PC_0", no_other), "");
}

} // namespace
