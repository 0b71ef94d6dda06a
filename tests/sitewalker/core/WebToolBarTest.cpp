// One toolbar without widgets: the URLs it gives its atoms and its preferences atom, its drop
// rules read from a relation file, and the definition URL changes it follows.
#include <sitewalker/core/AtomRecord.h>
#include <sitewalker/core/WebToolBar.h>

#include <gtest/gtest.h>

#include <QTemporaryFile>

#include <string>

namespace {

// Checks a WebToolBar on its own, with no control or window around it. The tests set its protocol,
// server and paths or load a rule file, then read back the URLs, type paths and drop decisions it
// works out. Where a test runs a table, every case has a fresh toolbar, except for the drop rules,
// which are loaded once and then asked. The last test goes the other way: its steps build on each
// other and must stay in order.
std::string rules_file(QTemporaryFile& file, const char* text)
{
    EXPECT_TRUE(file.open());
    file.write(text);
    // Flushed because the toolbar opens the file by its name and would miss text still in the
    // buffer. The file is removed with the caller's QTemporaryFile, which must outlive the
    // loading.
    file.flush();
    return file.fileName().toStdString();
}

TEST(WebToolBarTest, DropRulesSayFromWhichApplicationDataMayBeDropped)
{
    QTemporaryFile file;
    WebToolBar toolbar;
    // A line's position is the application's number. The target picks the row and the source the
    // place in it: APP1 onto APP2 reads row "01" at place 0, a 0, and is refused.
    toolbar.LoadDropRules(rules_file(file, "H APP1 11\r\nH app2 01\r\nH APP3 1\r\nH APP4 1"));
    const struct
    {
        const char* source;
        const char* target;
        bool allowed;
    } cases[] = {
        {"H APP2", "H APP1", true},  // row 0, place 1
        {"H APP1", "H APP2", false}, // row 1, place 0
        {"h app1", "h app1", true},  // keys ignore ASCII case
        {"H APP3", "H APP3", false}, // row "1" has no place 2: refused, never read past it
        {"H APP4", "H APP1", true},  // a last line without its line end is not read
        {"H OTHER", "H APP2", true}, // unknown keys allow
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.target);
        EXPECT_EQ(toolbar.IsDropAllowed(c.source, c.target), c.allowed);
    }
    WebToolBar without;
    // With no rules loaded every key is unknown, so the drop that the file refused is allowed.
    EXPECT_TRUE(without.IsDropAllowed("H APP1", "H APP2"));
}

TEST(WebToolBarTest, AtomsGetTheFullUrlOfTheirImage)
{
    const struct
    {
        const char* protocol;
        const char* isapi;
        const char* server;
        const char* want;
    } cases[] = {
        {"http", "", "srv", "http://srv/img/a.bmp"},
        {"https", "", "srv/app", "https://srv/scripts/forward.dll/app/img/a.bmp"},
        {"HTTPS", "/isapi/x.dll", "srv/app", "HTTPS://srv/isapi/x.dll/app/img/a.bmp"},
    };
    // A server without a path gets no ISAPI part. With "srv/app" the ISAPI path goes between host
    // and path, a default is taken when none is set, and the protocol keeps its spelling.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.protocol) + " " + c.server);
        WebToolBar toolbar;
        toolbar.SetProtocol(c.protocol);
        toolbar.SetIsapiPath(c.isapi);
        AtomRecord record;
        record.name = "A";
        record.server = c.server;
        record.type_path = "p/Action/1";
        record.image_url = "img/a.bmp";
        std::unique_ptr<WebAtom> atom(toolbar.CreateAtom(record));
        ASSERT_NE(atom, nullptr);
        EXPECT_EQ(atom->GetImageUrl(), c.want);
        EXPECT_EQ(atom->GetToolbar(), &toolbar);
    }
}

TEST(WebToolBarTest, ThePreferencesAtomAsksTheToolbarsServer)
{
    const struct
    {
        const char* server;
        const char* type_path;
    } cases[] = {{"srv:80", "srv:80/Action/203"}, {"srv/app/x", "x/Action/203"}};
    // The prefix is what follows the server's last slash, "x" for "srv/app/x", or the whole text
    // when there is no slash. BuildAtoms creates this atom even from an empty list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        WebToolBar toolbar;
        toolbar.SetServerUrl(c.server);
        toolbar.BuildAtoms({});
        ASSERT_NE(toolbar.GetPreferencesAtom(), nullptr);
        EXPECT_EQ(toolbar.GetPreferencesAtom()->GetTypePath(), c.type_path);
        EXPECT_EQ(toolbar.GetPreferencesAtom()->GetName(), "User Preferences");
        EXPECT_EQ(toolbar.GetPreferencesAtom()->GetId(), 203);
        EXPECT_EQ(toolbar.GetPreferencesAtom()->GetApplicationWord(), "MPRF");
    }
}

TEST(WebToolBarTest, TargetsAndDefinitionUrlChanges)
{
    WebToolBar toolbar;
    EXPECT_EQ(toolbar.GetTarget(), "_blank");
    // An empty target does not replace the default.
    toolbar.SetTarget("");
    EXPECT_EQ(toolbar.GetTarget(), "_blank");
    toolbar.SetTarget("Desktop");
    EXPECT_EQ(toolbar.GetTarget(), "Desktop");
    toolbar.SetDefinitionUrl("http://p/a.kvdc");
    const WebToolBar::UrlChange other{"http://p/A.kvdc", "http://p/b.kvdc"};
    // The old URL differs by a capital A only, so the toolbar keeps its own. The result is 1 all
    // the same and does not tell whether the change was taken.
    EXPECT_EQ(toolbar.Notify(WebToolBar::DefinitionUrlChanged, &other), 1);
    EXPECT_EQ(toolbar.GetDefinitionUrl(), "http://p/a.kvdc"); // exact comparison
    const WebToolBar::UrlChange mine{"http://p/a.kvdc", "http://p/b.kvdc"};
    toolbar.Notify(WebToolBar::DefinitionUrlChanged, &mine);
    EXPECT_EQ(toolbar.GetDefinitionUrl(), "http://p/b.kvdc");
}

} // namespace
