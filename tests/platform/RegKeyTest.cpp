/*
 * Checks the registry key interface by writing through one set of handles and reading back through
 * others, often with a forced reload of the hive files in between, so that a result has to come
 * from the file and not from memory. The tests compare names, values, order and return codes with
 * fixed expectations kept in small tables. User and machine data lie in separate hives, and the
 * classes root is a merged view of a branch in both, so its tests write to one hive and then look
 * in the other. Handles stay usable across a reload, and several tests count on that by querying a
 * key opened before it.
 */
#include <platform/RegKey.h>

#include <support/PlatformFixture.h>

#include <string>
#include <vector>

namespace {

// Holds the helpers the tests share: two list what a key contains, one forces a reload, and two
// read a default value straight from one hive, past the merged classes view.
class RegKeyTest : public PlatformFixture
{
protected:
    // The names of a key's subkeys and values in enumeration order.
    static std::vector<std::string> subkeys_of(const RegKey& key)
    {
        std::vector<std::string> names;
        std::string name;
        // Counts up from 0 until the call returns something other than success. A failure such as
        // a closed handle therefore gives a short or empty list, the same as a key without
        // subkeys.
        for (std::uint32_t i = 0; key.EnumKey(i, name) == ERROR_SUCCESS; ++i)
            names.push_back(name);
        return names;
    }

    static std::vector<std::string> values_of(const RegKey& key)
    {
        std::vector<std::string> names;
        std::string name;
        RegValue value;
        // The value is fetched because the call delivers it together with the name; the name alone
        // is kept. As with subkeys, any code but success ends the list.
        for (std::uint32_t i = 0; key.EnumValue(i, name, value) == ERROR_SUCCESS; ++i)
            names.push_back(name);
        return names;
    }

    // Makes the cached hives stale, so the next call reads the files again.
    void reread_hives()
    {
        // Both hives are rewritten, so a test need not say which one it touched. The classes root
        // is not listed because its entries lie in these two.
        for (RegRoot root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            const std::string file = Registry::hive_file(root);
            // The same bytes go back, so the content stays as it was and the reload is the one
            // effect. A hive that has not been saved yet has no file to read, hence the check.
            if (std::filesystem::exists(file))
                replace_as_another_process(file, read_file(file));
        }
    }

    std::string machine_default(const std::string& path)
    {
        RegKey key;
        std::string text;
        if (key.Open(HKEY_LOCAL_MACHINE, path) != ERROR_SUCCESS ||
            key.QueryString("", text) != ERROR_SUCCESS)
            return "<none>";
        return text;
    }

    // The same for the user hive. Together the two show in which hive a write through the classes
    // root ended up.
    std::string user_default(const std::string& path)
    {
        RegKey key;
        std::string text;
        if (key.Open(HKEY_CURRENT_USER, path) != ERROR_SUCCESS ||
            key.QueryString("", text) != ERROR_SUCCESS)
            return "<none>";
        return text;
    }
};

TEST_F(RegKeyTest, NamesAreFoundIgnoringAsciiCaseAndKeepTheirSpelling)
{
    RegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tevo\\Lindral"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetString("Location", "/opt/Lindral"), ERROR_SUCCESS);
    // The name begins with the two UTF-8 bytes C3 84, the capital letter; the table below asks for
    // C3 A4, the small one, which must count as another name.
    ASSERT_EQ(key.SetString("\xC3\x84pfel", "upper umlaut"), ERROR_SUCCESS);

    const struct
    {
        const char* path;
        const char* value;
        long want;
    } cases[] = {
        {"SOFTWARE\\Tevo\\Lindral", "Location", ERROR_SUCCESS},
        {"software\\TEVO\\lindral", "LOCATION", ERROR_SUCCESS},
        {"Software\\Tevo\\Lindral\\", "location", ERROR_SUCCESS},
        {"SOFTWARE\\Tevo\\Lindral", "\xC3\xA4pfel", ERROR_FILE_NOT_FOUND}, // only ASCII folds
        {"SOFTWARE\\Tevo\\Lindra", "Location", ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " / " + c.value);
        RegKey found;
        // One code carries the result of both steps: the query runs if the open succeeded. The row
        // with the small umlaut opens the key and fails in the query, while "Lindra" already fails
        // in the open.
        long code = found.Open(HKEY_LOCAL_MACHINE, c.path);
        std::string text;
        if (code == ERROR_SUCCESS)
            code = found.QueryString(c.value, text);
        EXPECT_EQ(code, c.want);
        if (c.want == ERROR_SUCCESS) {
            EXPECT_EQ(text, "/opt/Lindral");
        }
    }

    // Creating or writing with other case reuses the key and the value, spelled as first made.
    RegKey again;
    ASSERT_EQ(again.Create(HKEY_LOCAL_MACHINE, "software\\TEVO"), ERROR_SUCCESS);
    // SetKeyValue writes the default value of a subkey, here that of the existing "Lindral". This
    // is why an empty name turns up last in the value list below.
    ASSERT_EQ(again.SetKeyValue("LINDRAL", "default text"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetString("LOCATION", "/srv/lindral"), ERROR_SUCCESS);
    // From here on the spelling comes from the file, which shows that the first spelling was saved
    // and not just remembered.
    reread_hives();
    RegKey software;
    ASSERT_EQ(software.Open(HKEY_LOCAL_MACHINE, "software"), ERROR_SUCCESS);
    EXPECT_EQ(subkeys_of(software), std::vector<std::string>{"Tevo"});
    EXPECT_EQ(subkeys_of(again), std::vector<std::string>{"Lindral"});
    // "Location" keeps its first place and its spelling although it was last written as
    // "LOCATION". The empty name is third because the default value was made after the other two.
    EXPECT_EQ(values_of(key), (std::vector<std::string>{"Location", "\xC3\x84pfel", ""}));
    std::string text;
    EXPECT_EQ(key.QueryString("location", text), ERROR_SUCCESS);
    EXPECT_EQ(text, "/srv/lindral");
}

TEST_F(RegKeyTest, TypedValuesRoundTripThroughTheFile)
{
    // The rows hold what a line-based text format could lose: quotes, backslashes, line ends,
    // control characters, empty data and names containing "=" or brackets. The value named "@"
    // must stay apart from the default value, which the file writes as a bare @.
    const struct
    {
        const char* name;
        RegValue value;
    } cases[] = {
        {"", RegValue::String("default")},
        {"empty", RegValue::String("")},
        {"escapes", RegValue::String("a \"quoted\" C:\\path\\ \t tab\nline\r\x01\x7f end")},
        {"utf8", RegValue::String("Gr\xC3\xBC\xC3\x9F"
                                  "e \xE2\x82\xAC")},
        {"zero", RegValue::Dword(0)},
        {"all bits", RegValue::Dword(0xFFFFFFFFu)},
        {"answer", RegValue::Dword(42)},
        {"no bytes", RegValue::Binary({})},
        {"FrameRect",
         RegValue::Binary({0, 1, 0x7f, 0x80, 0xff, 10, 13, 0, 0, 0, 0, 0, 0, 0, 0, 9})},
        {"no list", RegValue::MultiString({})},
        {"list", RegValue::MultiString({"Path=c:\\apps", "", "Remark=\"x\",y"})},
        {"we\"ird=name\\ [x]", RegValue::String("odd name")},
        {"@", RegValue::Dword(7)},
    };
    RegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, "Software\\Tevo\\Lindral\\Types"), ERROR_SUCCESS);
    for (const auto& c : cases)
        ASSERT_EQ(key.SetValue(c.name, c.value), ERROR_SUCCESS) << c.name;

    // Without the reload the queries could be answered from the cached tree, and the writer and
    // reader of the file would go untested.
    reread_hives();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RegValue read;
        ASSERT_EQ(key.QueryValue(c.name, read), ERROR_SUCCESS);
        EXPECT_TRUE(read == c.value);
        EXPECT_EQ(read.type, c.value.type);
    }
    // The file is text a person can read and mend.
    const std::string text = read_file(Registry::hive_file(HKEY_CURRENT_USER));
    EXPECT_NE(text.find("[Software\\Tevo\\Lindral\\Types]\n"), std::string::npos);
    // 42 is 2a in hexadecimal, padded to eight digits.
    EXPECT_NE(text.find("\"answer\"=dword:0000002a\n"), std::string::npos);
    EXPECT_NE(text.find("@=\"default\"\n"), std::string::npos);
}

TEST_F(RegKeyTest, EnumerationKeepsCreationOrder)
{
    RegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, "Software\\Tevo"), ERROR_SUCCESS);
    for (const char* name : {"zeta", "Alpha", "mid"}) {
        RegKey sub;
        ASSERT_EQ(sub.Create(key, name), ERROR_SUCCESS);
    }
    for (const char* name : {"b", "a", "C"})
        ASSERT_EQ(key.SetDword(name, 1), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDword("B", 2), ERROR_SUCCESS); // replaced in place
    ASSERT_EQ(key.DeleteValue("a"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDword("a", 3), ERROR_SUCCESS); // made anew: now last

    reread_hives();
    EXPECT_EQ(subkeys_of(key), (std::vector<std::string>{"zeta", "Alpha", "mid"}));
    // "b" keeps its place and spelling after the write to "B". "a" was second, but deleting and
    // making it again puts it behind "C".
    EXPECT_EQ(values_of(key), (std::vector<std::string>{"b", "C", "a"}));
    std::string name;
    RegValue value;
    // Three entries have the indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(key.EnumKey(3, name), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(key.EnumValue(3, name, value), ERROR_NO_MORE_ITEMS);
    ASSERT_EQ(key.EnumValue(0, name, value), ERROR_SUCCESS);
    // The 2 was written under the name "B", so finding it in the first entry shows that the write
    // replaced "b" and made no second value.
    EXPECT_EQ(value.number, 2u);
}

TEST_F(RegKeyTest, NamesAndDataThatDoNotFitTheBufferGiveMoreData)
{
    RegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, "Shares"), ERROR_SUCCESS);
    // A string needs one place more than its length for the terminator: 259 characters just fit a
    // buffer of 260, and the 260 of "long" need 261.
    ASSERT_EQ(key.SetString("apps", std::string(259, 'x')), ERROR_SUCCESS);
    ASSERT_EQ(key.SetString("long", std::string(260, 'y')), ERROR_SUCCESS);
    ASSERT_EQ(key.SetValue("list", RegValue::MultiString({"Path=c:\\a", "b"})), ERROR_SUCCESS);

    const struct
    {
        const char* name;
        std::size_t buffer;
        long want;
    } queries[] = {
        {"apps", 260, ERROR_SUCCESS},  {"long", 260, ERROR_MORE_DATA},
        {"long", 261, ERROR_SUCCESS},  {"list", 13, ERROR_SUCCESS}, // "Path=c:\a" 10 + "b" 2 + 1
        {"list", 12, ERROR_MORE_DATA},
    };
    for (const auto& q : queries) {
        SCOPED_TRACE(std::string(q.name) + " in " + std::to_string(q.buffer));
        RegValue value;
        EXPECT_EQ(key.QueryValue(q.name, value, q.buffer), q.want);
    }

    // Name and data have separate limits, and exceeding either one gives the error. "apps" needs 4
    // + 1 = 5 for its name, so 4 fails even with ample room for the data; index 1 fails on data
    // alone, where 260 is one short.
    const struct
    {
        std::uint32_t index;
        std::size_t name_buffer;
        std::size_t data_buffer;
        long want;
    } enums[] = {
        {0, 5, 261, ERROR_SUCCESS},   {0, 4, 261, ERROR_MORE_DATA},
        {1, 261, 261, ERROR_SUCCESS}, {1, 261, 260, ERROR_MORE_DATA},
        {2, 261, 261, ERROR_SUCCESS}, {3, 261, 261, ERROR_NO_MORE_ITEMS},
    };
    for (const auto& e : enums) {
        SCOPED_TRACE(e.index);
        std::string name;
        RegValue value;
        EXPECT_EQ(key.EnumValue(e.index, name, value, e.name_buffer, e.data_buffer), e.want);
    }
}

TEST_F(RegKeyTest, FailuresGiveTheWindowsCodes)
{
    RegKey writer;
    ASSERT_EQ(writer.Create(HKEY_CURRENT_USER, "Software\\Tevo\\Lindral"), ERROR_SUCCESS);
    ASSERT_EQ(writer.SetDword("LastCacheID", 4), ERROR_SUCCESS);
    RegKey reader;
    ASSERT_EQ(reader.Open(HKEY_CURRENT_USER, "Software\\Tevo\\Lindral", RegAccess::Read),
              ERROR_SUCCESS);

    // None of these is open yet. "closed" stays that way, to show what a query on an unopened key
    // returns.
    RegKey missing, closed, bad_name, doomed;
    std::string text;
    std::uint32_t number = 0;
    EXPECT_EQ(missing.Open(HKEY_CURRENT_USER, "Software\\Nobody"), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(missing.is_open());
    EXPECT_EQ(closed.QueryDword("LastCacheID", number), ERROR_INVALID_HANDLE);
    EXPECT_EQ(reader.QueryDword("Nothing", number), ERROR_FILE_NOT_FOUND);
    // The value exists but holds a number, so asking for a string reports the type and not a
    // missing value.
    EXPECT_EQ(reader.QueryString("LastCacheID", text), ERROR_UNSUPPORTED_TYPE);
    EXPECT_EQ(reader.SetDword("LastCacheID", 5), ERROR_ACCESS_DENIED);
    EXPECT_EQ(reader.DeleteValue("LastCacheID"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(writer.DeleteValue("Nothing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(writer.DeleteKey("Nothing"), ERROR_FILE_NOT_FOUND);
    // The hive file has one header a line, so a name with a line break could not be read back as
    // the same key.
    EXPECT_EQ(bad_name.Create(HKEY_CURRENT_USER, "Software\\two\nlines"), ERROR_INVALID_PARAMETER);

    // Creates "Doomed" and "Deeper" in one call and leaves the handle on the lower one, so that
    // deleting the upper key removes the key under an open handle.
    ASSERT_EQ(doomed.Create(HKEY_CURRENT_USER, "Software\\Tevo\\Lindral\\Doomed\\Deeper"),
              ERROR_SUCCESS);
    ASSERT_EQ(writer.DeleteKey("DOOMED"), ERROR_SUCCESS); // with everything below it
    // A handle that was open before the deletion reports a deleted key, whereas opening the path
    // afresh, as below, reports that nothing is found.
    EXPECT_EQ(doomed.SetDword("x", 1), ERROR_KEY_DELETED);
    EXPECT_EQ(doomed.QueryDword("x", number), ERROR_KEY_DELETED);
    EXPECT_EQ(missing.Open(HKEY_CURRENT_USER, "Software\\Tevo\\Lindral\\Doomed"),
              ERROR_FILE_NOT_FOUND);
    // Still 4: neither the refused write of 5 nor the refused deletion changed the value.
    ASSERT_EQ(reader.QueryDword("LastCacheID", number), ERROR_SUCCESS);
    EXPECT_EQ(number, 4u);
}

TEST_F(RegKeyTest, ClassesRootShowsUserEntriesOverMachineEntries)
{
    const char* clsid = "CLSID\\{11111111-2222-3333-4444-555555555555}";
    RegKey m, u;
    ASSERT_EQ(m.Create(HKEY_LOCAL_MACHINE, std::string("SOFTWARE\\Classes\\") + clsid),
              ERROR_SUCCESS);
    ASSERT_EQ(m.SetKeyValue("LocalServer32", "machine.exe /Automation"), ERROR_SUCCESS);
    ASSERT_EQ(m.SetKeyValue("ProgID", "Tevo.Application.prod"), ERROR_SUCCESS);
    ASSERT_EQ(m.SetString("shared", "machine"), ERROR_SUCCESS);
    ASSERT_EQ(m.SetString("only machine", "m"), ERROR_SUCCESS);
    ASSERT_EQ(u.Create(HKEY_CURRENT_USER, std::string("Software\\Classes\\") + clsid),
              ERROR_SUCCESS);
    // Spelled in small letters, unlike the machine's entry, so the view has to match the two
    // ignoring case and show one of them.
    ASSERT_EQ(u.SetKeyValue("localserver32", "user.exe /Automation"), ERROR_SUCCESS);
    ASSERT_EQ(u.SetKeyValue("UserOnly", "u"), ERROR_SUCCESS);
    ASSERT_EQ(u.SetString("SHARED", "user"), ERROR_SUCCESS);

    RegKey view;
    ASSERT_EQ(view.Open(HKEY_CLASSES_ROOT, clsid), ERROR_SUCCESS);
    const struct
    {
        const char* sub_key;
        const char* value;
        const char* want;
    } reads[] = {
        {"LocalServer32", "", "user.exe /Automation"}, // the user's wins
        {"ProgID", "", "Tevo.Application.prod"},       // only the machine has it
        {"UserOnly", "", "u"},
        {"", "shared", "user"},
        {"", "only machine", "m"}, // the user's key lacks it: the machine's shows through
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(std::string(r.sub_key) + " / " + r.value);
        RegKey key;
        std::string text;
        // An empty path opens the view's own key again, which lets the same loop cover values of
        // the key itself.
        ASSERT_EQ(key.Open(view, r.sub_key), ERROR_SUCCESS);
        ASSERT_EQ(key.QueryString(r.value, text), ERROR_SUCCESS);
        EXPECT_EQ(text, r.want);
    }
    // The user's entries come first in their own order and spelling, followed by those machine
    // entries the user lacks. The machine's "LocalServer32" is hidden by the user's
    // "localserver32" and is not listed twice.
    EXPECT_EQ(subkeys_of(view), (std::vector<std::string>{"localserver32", "UserOnly", "ProgID"}));
    EXPECT_EQ(values_of(view), (std::vector<std::string>{"SHARED", "only machine"}));

    // Values go to the user's key where it has one, else to the machine's; new keys to the
    // machine's hive.
    ASSERT_EQ(view.Open(HKEY_CLASSES_ROOT, clsid, RegAccess::All), ERROR_SUCCESS);
    ASSERT_EQ(view.SetKeyValue("LocalServer32", "user2.exe"), ERROR_SUCCESS);
    ASSERT_EQ(view.SetKeyValue("ProgID", "Tevo.Application.test"), ERROR_SUCCESS);
    ASSERT_EQ(view.SetKeyValue("InProcHandler32", "ole32.dll"), ERROR_SUCCESS);
    const std::string machine = std::string("SOFTWARE\\Classes\\") + clsid;
    const std::string user = std::string("Software\\Classes\\") + clsid;
    // Each hive is read directly, because the merged view would give the new text without telling
    // where it was stored.
    EXPECT_EQ(user_default(user + "\\LocalServer32"), "user2.exe");
    EXPECT_EQ(machine_default(machine + "\\LocalServer32"), "machine.exe /Automation");
    EXPECT_EQ(machine_default(machine + "\\ProgID"), "Tevo.Application.test");
    EXPECT_EQ(user_default(user + "\\ProgID"), "<none>");
    EXPECT_EQ(machine_default(machine + "\\InProcHandler32"), "ole32.dll");
    EXPECT_EQ(user_default(user + "\\InProcHandler32"), "<none>");
}

TEST_F(RegKeyTest, ClassesRootRefusesWhatWouldGoToAReadOnlyMachineHive)
{
    RegKey m, u;
    ASSERT_EQ(m.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\CLSID"), ERROR_SUCCESS);
    ASSERT_EQ(u.Create(HKEY_CURRENT_USER, "Software\\Classes\\Tevo.Application.mine"),
              ERROR_SUCCESS);
    // Set after both keys exist, since creating the machine key would itself be refused from here
    // on.
    Registry::set_read_only(HKEY_LOCAL_MACHINE, true);

    RegKey key;
    // The refusal comes at the open that asks for write access, not at a later write. This key
    // exists in the machine hive alone, so its values would have to go there.
    EXPECT_EQ(key.Open(HKEY_CLASSES_ROOT, "CLSID", RegAccess::All), ERROR_ACCESS_DENIED);
    EXPECT_EQ(key.Open(HKEY_CLASSES_ROOT, "CLSID", RegAccess::Read), ERROR_SUCCESS);
    EXPECT_EQ(key.Create(HKEY_CLASSES_ROOT, "Tevo.Application.new"), ERROR_ACCESS_DENIED);
    // A key the user has takes writes in the user's hive.
    ASSERT_EQ(key.Open(HKEY_CLASSES_ROOT, "Tevo.Application.mine", RegAccess::All), ERROR_SUCCESS);
    EXPECT_EQ(key.SetString("", "mine"), ERROR_SUCCESS);
    EXPECT_EQ(user_default("Software\\Classes\\Tevo.Application.mine"), "mine");
}

TEST_F(RegKeyTest, KeyNamesAndDepthKeepTheWindowsLimits)
{
    // Joins the name with backslashes, none in front or behind: a count of 3 with "d" gives d\d\d.
    // Each chain below uses another letter, so none finds levels made by an earlier row.
    const auto levels = [](std::size_t count, const std::string& name) {
        std::string path;
        for (std::size_t i = 0; i < count; ++i)
            path += (i ? "\\" : "") + name;
        return path;
    };
    // Shows that the limit counts characters and not bytes: 510 bytes pass as 255 characters, and
    // one more character, making 512 bytes, is refused.
    std::string umlauts;
    for (int i = 0; i < 255; ++i)
        umlauts += "\xC3\xA4"; // 255 characters in 510 bytes
    const struct
    {
        const char* what;
        RegRoot root;
        std::string path;
        long want;
    } cases[] = {
        {"a name of 255 characters", HKEY_CURRENT_USER, "Software\\" + std::string(255, 'n'),
         ERROR_SUCCESS},
        {"a name of 256 characters", HKEY_CURRENT_USER, "Software\\" + std::string(256, 'n'),
         ERROR_INVALID_PARAMETER},
        {"255 two-byte characters", HKEY_CURRENT_USER, "Software\\" + umlauts, ERROR_SUCCESS},
        {"256 two-byte characters", HKEY_CURRENT_USER, "Software\\" + umlauts + "\xC3\xA4",
         ERROR_INVALID_PARAMETER},
        {"512 levels", HKEY_CURRENT_USER, levels(512, "d"), ERROR_SUCCESS},
        {"513 levels", HKEY_CURRENT_USER, levels(513, "e"), ERROR_INVALID_PARAMETER},
        {"100000 levels", HKEY_LOCAL_MACHINE, levels(100000, "f"), ERROR_INVALID_PARAMETER},
        // The classes root lies two levels down in the machine hive.
        {"510 levels of classes", HKEY_CLASSES_ROOT, levels(510, "g"), ERROR_SUCCESS},
        {"511 levels of classes", HKEY_CLASSES_ROOT, levels(511, "h"), ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = Registry::hive_file(c.root);
        // A file that does not exist counts as empty text, so the comparison after a refusal also
        // works when the hive has never been saved.
        const std::string before = std::filesystem::exists(file) ? read_file(file) : "";
        RegKey key;
        EXPECT_EQ(key.Create(c.root, c.path), c.want);
        if (c.want == ERROR_SUCCESS) {
            EXPECT_EQ(key.SetDword("here", 1), ERROR_SUCCESS);
            // The reader applies the depth and name limits as well, so the longest permitted path
            // must also open again after a reload.
            reread_hives();
            RegKey again;
            EXPECT_EQ(again.Open(c.root, c.path), ERROR_SUCCESS);
        } else {
            // A refused path must leave nothing behind. With 513 levels, the first 512 would be
            // allowed by themselves, yet none of them may appear in the file.
            EXPECT_FALSE(key.is_open());
            EXPECT_EQ(std::filesystem::exists(file) ? read_file(file) : "", before);
        }
    }
}

} // namespace
