/*
 * Checks how keys and values reach the hive files on disk: where those files lie, when a write is
 * refused, and what survives when several processes share one hive. The tests act through RegKey
 * and Registry, then compare the file's text or query again to see what was really saved. Work
 * that needs a second process, fewer rights or a time limit runs in a forked child. Such a child
 * leaves through _exit and reports by exit status or pipe, since a gtest failure recorded in its
 * own memory would not reach the parent.
 */
#include <platform/RegKey.h>
#include <platform/Registry.h>

#include <support/PlatformFixture.h>

#include "RegHive.h"
#include "RegistryState.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs a step that an ordinary user must be refused. The superuser may read and write any file,
// so under root (as in CI) the step runs in a child that gives the test's folder to "nobody" and
// becomes that user. Answers the numbers the step gave back, or nothing when the child failed.
std::vector<long> as_ordinary_user(const std::string& top, const std::function<std::vector<long>()>& step)
{
    // An ordinary user is refused already, so the step runs in this process and no handover of the
    // folder takes place.
    if (::geteuid() != 0)
        return step();
    int answer[2];
    if (::pipe(answer) != 0)
        return {};
    // Empties the stdio buffers before the fork, or the child would inherit unwritten output and
    // could print it a second time.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == -1)
        return {};
    if (child == 0) {
        ::close(answer[0]);
        const uid_t nobody = 65534;
        std::error_code ignored;
        // The chained ok stops the handover at the first failure, and the step then never runs.
        // lchown changes a symbolic link itself, not the file it points to.
        bool ok = ::chown(top.c_str(), nobody, nobody) == 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(top, ignored))
            ok = ok && ::lchown(entry.path().c_str(), nobody, nobody) == 0;
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups, so the group list and group id go first.
        ok = ok && ::setgroups(0, nullptr) == 0 && ::setgid(nobody) == 0 && ::setuid(nobody) == 0;
        if (ok) {
            const std::vector<long> seen = step();
            const auto bytes = static_cast<ssize_t>(seen.size() * sizeof(long));
            // A short write counts as failure, so the parent never takes part of the answer for
            // the whole.
            ok = ::write(answer[1], seen.data(), static_cast<std::size_t>(bytes)) == bytes;
        }
        ::_exit(ok ? 0 : 1);
    }
    ::close(answer[1]);
    std::vector<long> seen;
    long value = 0;
    // Reads one long at a time until end of file, which comes only because the parent closed its
    // own write end above. Two numbers mean two full reads, then a read of 0 bytes that ends the
    // loop.
    while (::read(answer[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value))
        seen.push_back(value);
    ::close(answer[0]);
    int status = 0;
    // The exit status decides whether the numbers count: a child that was killed or could not
    // change user yields an empty vector, which no caller here expects.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return seen;
}

class RegistryTest : public PlatformFixture
{
};

// The user hive has a file of its own, while HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT share
// machine.reg. The variable is set after the first lookups and must still take effect, so the path
// may not be fixed at first use.
TEST_F(RegistryTest, HiveFilesFollowTheEnvironment)
{
    EXPECT_EQ(Registry::hive_file(HKEY_CURRENT_USER), top + "/config/lindral/user.reg");
    EXPECT_EQ(Registry::hive_file(HKEY_LOCAL_MACHINE), top + "/install/registry/machine.reg");
    EXPECT_EQ(Registry::hive_file(HKEY_CLASSES_ROOT), top + "/install/registry/machine.reg");
    ::setenv("LINDRAL_REGISTRY_DIR", (top + "/etc").c_str(), 1);
    EXPECT_EQ(Registry::hive_file(HKEY_LOCAL_MACHINE), top + "/etc/machine.reg");

    RegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tevo\\Lindral"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetString("Location", top + "/install"), ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::exists(top + "/etc/machine.reg"));
    // The lock file must be gone once the write is over, and the former default folder must not
    // have been created on the way.
    EXPECT_FALSE(std::filesystem::exists(top + "/etc/machine.reg.lock"));
    EXPECT_FALSE(std::filesystem::exists(top + "/install/registry"));
}

// Read-only must bind keys opened earlier as well as new ones, so one key is opened for all access
// before the flag is set and used again afterwards.
TEST_F(RegistryTest, ReadOnlyMachineHiveRefusesEveryWriteWithAccessDenied)
{
    RegKey setup;
    ASSERT_EQ(setup.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tevo\\Lindral"), ERROR_SUCCESS);
    ASSERT_EQ(setup.SetDword("LastCacheID", 7), ERROR_SUCCESS);
    ASSERT_EQ(setup.SetKeyValue("Old", "x"), ERROR_SUCCESS);
    RegKey held;
    ASSERT_EQ(held.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tevo\\Lindral", RegAccess::All),
              ERROR_SUCCESS);
    const std::string file = Registry::hive_file(HKEY_LOCAL_MACHINE);
    const std::string before = read_file(file);

    Registry::set_read_only(HKEY_LOCAL_MACHINE, true);
    EXPECT_TRUE(Registry::is_read_only(HKEY_LOCAL_MACHINE));
    // The flag belongs to one hive; marking the machine hive leaves the user hive writable.
    EXPECT_FALSE(Registry::is_read_only(HKEY_CURRENT_USER));

    RegKey key;
    // The calls run while the table is being filled, in the order listed, so all eight results are
    // in before the first check. Creating a new key is refused even when only read access is asked
    // for, because the key itself would have to be stored.
    const struct
    {
        const char* what;
        long code;
    } cases[] = {
        {"open existing for all access",
         key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tevo\\Lindral", RegAccess::All)},
        {"open existing for writing",
         key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tevo\\Lindral", RegAccess::Write)},
        {"create existing", key.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tevo\\Lindral")},
        {"create new for reading",
         key.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes", RegAccess::Read)},
        {"write through a key opened before", held.SetDword("LastCacheID", 8)},
        {"new key through a key opened before", held.SetKeyValue("Sub", "x")},
        {"delete value through a key opened before", held.DeleteValue("LastCacheID")},
        {"delete key through a key opened before", held.DeleteKey("Old")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.code, ERROR_ACCESS_DENIED);
    }
    // Reading goes on, and the file is untouched.
    RegKey reader;
    std::uint32_t number = 0;
    ASSERT_EQ(reader.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tevo\\Lindral"), ERROR_SUCCESS);
    ASSERT_EQ(reader.QueryDword("LastCacheID", number), ERROR_SUCCESS);
    // Still 7: the refused SetDword of 8 and the refused DeleteValue must not have altered the
    // copy in memory either.
    EXPECT_EQ(number, 7u);
    EXPECT_EQ(read_file(file), before);
}

// Here nobody calls set_read_only; the hive must find out from the folder's permissions that it
// cannot be saved.
TEST_F(RegistryTest, MachineHiveInAFolderTheUserCannotWriteIsReadOnly)
{
    const std::string folder = top + "/install/registry";
    std::filesystem::create_directories(folder);
    // The step changes the mode itself because under root the folder belongs to "nobody" by then.
    // It sets 0755 again before returning, so the folder is left writable for its owner.
    const std::vector<long> seen = as_ordinary_user(top, [&] {
        ::chmod(folder.c_str(), 0555);
        RegKey key;
        const long read_only = Registry::is_read_only(HKEY_LOCAL_MACHINE);
        const long created = key.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tevo");
        ::chmod(folder.c_str(), 0755);
        // Results are handed back as numbers and checked outside, since the step may be running in
        // a child. The bool arrives as 1.
        return std::vector<long>{read_only, created};
    });
    EXPECT_EQ(seen, (std::vector<long>{1, ERROR_ACCESS_DENIED}));
}

// A write must start from what the file holds now, not from the copy read earlier; otherwise
// saving "Ours too" would drop "Theirs".
TEST_F(RegistryTest, AChangeSavedByAnotherProcessIsKeptByOurNextWrite)
{
    RegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, "Software\\Tevo\\Lindral"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetString("Ours", "1"), ERROR_SUCCESS);
    const std::string file = Registry::hive_file(HKEY_CURRENT_USER);
    // The other process read the file, added its value and saved, while ours still holds the
    // older copy in memory.
    replace_as_another_process(file, read_file(file) + "\"Theirs\"=\"2\"\n");

    ASSERT_EQ(key.SetString("Ours too", "3"), ERROR_SUCCESS);
    replace_as_another_process(file, read_file(file)); // make our copy stale: read the file again
    std::string text;
    // Both values are queried after the file was replaced once more, so the answers have to come
    // from the file and not from what this process remembers.
    ASSERT_EQ(key.QueryString("Theirs", text), ERROR_SUCCESS);
    EXPECT_EQ(text, "2");
    ASSERT_EQ(key.QueryString("Ours too", text), ERROR_SUCCESS);
    EXPECT_EQ(text, "3");
}

// Parent and child run the same loop on one key and differ only in the prefix of their value
// names. If either saved a stale copy of the hive, names written by the other would vanish.
TEST_F(RegistryTest, TwoProcessesWritingTheSameHiveLoseNothing)
{
    const int count = 40;
    RegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, "Software\\Tevo\\Lindral\\Race"), ERROR_SUCCESS);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    const char* prefix = child == 0 ? "child" : "parent";
    bool all_written = true;
    for (int i = 0; i < count; ++i) {
        RegKey writer;
        // The && chain skips further writes after the first failure, and the flag keeps that
        // failure for the check at the end.
        all_written = all_written &&
                      writer.Open(HKEY_CURRENT_USER, "Software\\Tevo\\Lindral\\Race",
                                  RegAccess::All) == ERROR_SUCCESS &&
                      writer.SetDword(prefix + std::to_string(i), static_cast<std::uint32_t>(i)) ==
                          ERROR_SUCCESS;
    }
    // The child must stop here: going on would run the checks below, the fixture's teardown and
    // the remaining tests a second time.
    if (child == 0)
        ::_exit(all_written ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(all_written);

    std::set<std::string> names;
    std::string name;
    RegValue value;
    // EnumValue counts from 0 and the first code other than success ends the loop. The key was
    // opened before the fork, yet it must list the child's values too.
    for (std::uint32_t i = 0; key.EnumValue(i, name, value) == ERROR_SUCCESS; ++i)
        names.insert(name);
    // 2 * 40 = 80 distinct names; the set would hide a name listed twice, and the loop below pins
    // down each name.
    EXPECT_EQ(names.size(), 2u * count);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(names.count("parent" + std::to_string(i)), 1u) << i;
        EXPECT_EQ(names.count("child" + std::to_string(i)), 1u) << i;
    }
}

TEST_F(RegistryTest, AnUnreadableHiveFileIsNeverOverwritten)
{
    const std::string file = Registry::hive_file(HKEY_CURRENT_USER);
    std::filesystem::create_directories(top + "/config/lindral");
    write_file(file, "[Software\\Kept]\n\"v\"=\"1\"\n");
    // Mode 0200 lets the owner write but not read, so a careless save could succeed and wipe the
    // file. The mode goes back to 0600 inside the step so that the text can be compared
    // afterwards.
    const std::vector<long> seen = as_ordinary_user(top, [&] {
        ::chmod(file.c_str(), 0200);
        RegKey key;
        const long created = key.Create(HKEY_CURRENT_USER, "Software\\New");
        ::chmod(file.c_str(), 0600);
        return std::vector<long>{created};
    });
    EXPECT_EQ(seen, (std::vector<long>{ERROR_REGISTRY_IO_FAILED}));
    EXPECT_EQ(read_file(file), "[Software\\Kept]\n\"v\"=\"1\"\n");
}

// The superuser may read and write any file, so these stand in for the permission tests above:
// what the hive cannot read as its own, it never overwrites, whoever runs it.
TEST_F(RegistryTest, AHiveFileThatCannotBeReadAsAHiveIsNeverOverwritten)
{
    const std::string file = Registry::hive_file(HKEY_CURRENT_USER);
    std::filesystem::create_directories(top + "/config/lindral");
    const struct
    {
        const char* what;
        // Puts the bad entry at the hive's path. The binary case passes the length 27 explicitly
        // (16 bytes for the key line, 8 for the value line, 3 control bytes), because a plain C
        // string would end at the \0.
        std::function<void()> make;
    } cases[] = {
        {"binary content",
         [&] { write_file(file, std::string("[Software\\Kept]\n\"v\"=\"1\"\n\0\x01\x02", 27)); }},
        {"a file over the size limit",
         [&] {
             write_file(file, "[Software\\Kept]\n");
             std::filesystem::resize_file(file, max_hive_file_size + 1); // sparse: cheap
         }},
        {"a folder", [&] { std::filesystem::create_directory(file); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The entry left by the previous case may be a file or a folder; remove_all clears both,
        // and nothing at all the first time.
        std::filesystem::remove_all(file);
        c.make();
        const auto before = std::filesystem::is_regular_file(file) ? read_file(file) : "";
        RegKey key;
        // Writing and reading answer differently: Create reports the I/O failure, while Open
        // treats the hive as having no keys, even where the text of "Kept" stands in the file.
        EXPECT_EQ(key.Create(HKEY_CURRENT_USER, "Software\\New"), ERROR_REGISTRY_IO_FAILED);
        EXPECT_EQ(key.Open(HKEY_CURRENT_USER, "Software\\Kept"), ERROR_FILE_NOT_FOUND);
        if (std::filesystem::is_regular_file(file))
            EXPECT_EQ(read_file(file), before);
        else
            EXPECT_TRUE(std::filesystem::is_directory(file));
    }
}

TEST_F(RegistryTest, EitherHiveMarkedReadOnlyRefusesWritesAndKeepsItsFile)
{
    for (const RegRoot root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        SCOPED_TRACE(root == HKEY_CURRENT_USER ? "user hive" : "machine hive");
        RegKey setup;
        ASSERT_EQ(setup.Create(root, "Software\\Tevo"), ERROR_SUCCESS);
        ASSERT_EQ(setup.SetString("Kept", "1"), ERROR_SUCCESS);
        const std::string file = Registry::hive_file(root);
        const std::string before = read_file(file);
        Registry::set_read_only(root, true);
        EXPECT_TRUE(Registry::is_read_only(root));
        // The key was opened while writing was still allowed, so the flag must be looked at on
        // each write and not only on opening.
        EXPECT_EQ(setup.SetString("Kept", "2"), ERROR_ACCESS_DENIED);
        RegKey key;
        EXPECT_EQ(key.Create(root, "Software\\Tevo\\New"), ERROR_ACCESS_DENIED);
        EXPECT_EQ(read_file(file), before);
        Registry::set_read_only(root, false);
    }
}

// Opening a FIFO for reading normally blocks until someone opens it for writing. The attempt is
// made in a child, so that a hang ends in SIGALRM there instead of stopping the test run.
TEST_F(RegistryTest, AFifoAsTheUserHiveIsRefusedWithoutWaitingForAWriter)
{
    const std::string file = Registry::hive_file(HKEY_CURRENT_USER);
    std::filesystem::create_directories(top + "/config/lindral");
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::alarm(10); // a read that waits for a writer ends here, as a failure
        RegKey key;
        const bool refused = key.Open(HKEY_CURRENT_USER, "Software") == ERROR_FILE_NOT_FOUND &&
                             key.Create(HKEY_CURRENT_USER, "Software") == ERROR_REGISTRY_IO_FAILED;
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by the alarm did not exit normally, so this check fails and names the signal.
    ASSERT_TRUE(WIFEXITED(status)) << "stopped by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(RegistryTest, AWriterIsNotStarvedByAnotherProcessWritingBackToBack)
{
    // Both processes append their letter to one value under the hive's lock, so the value
    // records the order in which they got it.
    const auto append = [](char letter) {
        // The whole read, append and store happens inside modify's callback, so no letter of the
        // other process can be lost between reading the old text and setting the new one. On the
        // first call old is null and the text starts empty: "" becomes "s", then "sc".
        return hive_of(HKEY_CURRENT_USER).modify([&](RegNode& tree, bool& changed) {
            RegNode& key = tree.subkey("Software").subkey("Order");
            const auto* old = key.find_value("order");
            key.set_value("order", RegValue::String((old ? old->value.text : "") + letter));
            changed = true;
            return ERROR_SUCCESS;
        });
    };
    ASSERT_EQ(append('s'), ERROR_SUCCESS);
    const std::string stop = top + "/stop";
    // The child reports through this pipe after its first save, so the parent's first append
    // already meets a busy writer.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::close(ready[0]);
        ::alarm(60);
        bool ok = append('c') == ERROR_SUCCESS;
        ok = ok && ::write(ready[1], "r", 1) == 1;
        // Bounded in count, should the other process never finish.
        for (int i = 0; ok && i < 3000 && !std::filesystem::exists(stop); ++i)
            ok = append('c') == ERROR_SUCCESS;
        ::_exit(ok ? 0 : 1);
    }
    ::close(ready[1]);
    char byte = 0;
    // Blocks until the child is writing. Should the child fail before that, its end of the pipe
    // closes, read returns 0 and the test fails instead of waiting.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    const int ours = 30;
    int written = 0;
    for (int i = 0; i < ours; ++i)
        written += append('p') == ERROR_SUCCESS;
    // The mere existence of this file ends the child's loop; it must come before waitpid, or the
    // parent would wait out the child's full 3000 rounds.
    write_file(stop, "");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(written, ours);

    RegKey key;
    std::string order;
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, "Software\\Order"), ERROR_SUCCESS);
    ASSERT_EQ(key.QueryString("order", order), ERROR_SUCCESS);
    // While we wait, the other process may save a few times, not for as long as it likes.
    const std::size_t first = order.find('p');
    const std::size_t last = order.rfind('p');
    // Needed before the loop: without a 'p' both positions would be npos and the loop would index
    // far past the end of the string.
    ASSERT_NE(first, std::string::npos);
    std::size_t longest = 0;
    std::size_t run = 0;
    // Finds the longest run of 'c' between the first and the last 'p'; saves outside that span
    // cost the parent no waiting. For "sccpccpcp" the span is 3 to 8, the runs are 2 and 1, and
    // longest is 2.
    for (std::size_t i = first; i <= last; ++i) {
        run = order[i] == 'c' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_LE(longest, 20u) << order;
}

} // namespace

// A hive that can be saved but not read back would be lost as a whole, so oversized values and
// overlong key paths must be refused at the write.
TEST_F(RegistryTest, AWriteThatWouldTakeTheHivePastWhatItsReaderTakesIsRefused)
{
    RegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, "Software\\Tevo\\Lindral\\Big"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetString("kept", "before"), ERROR_SUCCESS);
    // 65 << 20 is 68,157,440 bytes of text, or 65 MiB.
    const std::string huge((std::size_t(65) << 20), 'v');
    EXPECT_NE(key.SetString("huge", huge), ERROR_SUCCESS);
    std::string text;
    // The refused value must leave the copy in memory too; if it stayed there, the small write
    // that follows would be too large as well and fail.
    EXPECT_EQ(key.QueryString("huge", text), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key.SetString("after", "still written"), ERROR_SUCCESS);
    // Nor does a key 100,000 levels deep reach the file.
    std::string deep = "Software\\Tevo\\Lindral\\Big";
    // Each pass adds one level, giving 200,000 more characters of path.
    for (int i = 0; i < 100000; ++i)
        deep += "\\d";
    RegKey too_deep;
    EXPECT_EQ(too_deep.Create(HKEY_CURRENT_USER, deep), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(too_deep.is_open());

    // A new process still finds every key of the hive.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        RegKey reader;
        std::string kept, after;
        // The last condition asks for the first level of the deep path: a Create that stopped
        // halfway would have left "Big\d" behind.
        const bool ok =
            reader.Open(HKEY_CURRENT_USER, "Software\\Tevo\\Lindral\\Big", RegAccess::Read) ==
                ERROR_SUCCESS &&
            reader.QueryString("kept", kept) == ERROR_SUCCESS && kept == "before" &&
            reader.QueryString("after", after) == ERROR_SUCCESS && after == "still written" &&
            RegKey().Open(HKEY_CURRENT_USER, "Software\\Tevo\\Lindral\\Big\\d",
                          RegAccess::Read) == ERROR_FILE_NOT_FOUND;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
