// The plug-in core: how each download is delivered and routed (by the URL path's kind, not by
// letters in the host or query), the instances' windows, images that find their atoms by number,
// relation files, reloads and opened URLs.
#include <sitewalker/core/PluginCore.h>
#include <sitewalker/core/WebAtomFactory.h>
#include <sitewalker/core/WebMultiToolbar.h>
#include <sitewalker/core/WebToolBar.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Drives the plug-in's entry points as a browser would and checks what reaches the toolbars behind
// them. A scripted host answers the questions about windows and threads and keeps the reported
// errors, while a recording list and a recording toolbar write their calls into a log. The fixture
// ties these together: each test makes instances, feeds them streams, windows or notifications,
// and then compares the log or the instance's record. The host has to be set before the core is
// initialised and is taken away only after shutdown.
class ScriptedHost : public PluginHost
{
public:
    // Child window to parent. A window that is missing here has no parent and so ends the climb:
    // with 11 under 10, and 10 not entered, 10 is the top-level window of 11.
    std::map<WindowHandle, WindowHandle> parents;
    WindowHandle active = 0;
    // May change in the middle of a test: instances that set their windows before and after the
    // change then belong to different threads.
    std::uintptr_t thread = 1;
    // Owner window and code in the order reported, so a test can compare the number of errors as
    // well as their contents.
    std::vector<std::pair<WindowHandle, int>> errors;

    WindowHandle ParentOf(WindowHandle window) const override
    {
        const auto found = parents.find(window);
        return found == parents.end() ? 0 : found->second;
    }
    WindowHandle ActiveWindow() const override { return active; }
    std::uintptr_t CurrentThread() const override { return thread; }
    void ShowError(WindowHandle owner, std::int16_t code) override
    {
        errors.emplace_back(owner, code);
    }
};

// Shows from the log which path a chunk took: the definition parser, the reply handler, a reload
// or an opened URL.
class RecordingList : public WebMultiToolbar
{
public:
    std::vector<std::string>& log;
    // The answer OpenUrl gives. It is independent of the logging, so a list that declines a URL
    // still shows that it was asked.
    bool takes_urls = false;

    explicit RecordingList(std::vector<std::string>& log) : log(log) {}
    void OnDefinitionData(const void* stream, std::string_view chunk, long offset,
                          const std::string& url) override
    {
        log.push_back("definition " + url);
        // The real parser still has to see the chunk: the test of the atom file reads the records
        // it leaves behind.
        WebMultiToolbar::OnDefinitionData(stream, chunk, offset, url);
    }
    bool HandleServerReply(std::string_view chunk, const std::string& url) override
    {
        // The text is logged along with the URL, so that a reply delivered in pieces, or with a
        // piece lost, differs from one delivered whole.
        log.push_back("reply " + url + " " + std::string(chunk));
        return false;
    }
    void ReloadToolbar(const std::string& url) override { log.push_back("reload " + url); }
    bool OpenUrl(const std::string& url, WebAtom*, IDispatch*) override
    {
        log.push_back("open " + url);
        return takes_urls;
    }
};

// Replaces the loading of files by log entries, so paths such as /tmp/live.bmp need not exist.
class FileToolbar : public WebToolBar
{
public:
    std::vector<std::string>& log;
    explicit FileToolbar(std::vector<std::string>& log) : log(log) {}
    void LoadDropRules(const std::string& file) override
    {
        // The definition URL is part of the entry because several toolbars write to one log and
        // the test must tell them apart.
        log.push_back("rules " + GetDefinitionUrl() + " " + file);
    }
    std::int32_t AddAtomImage(const WebAtom& atom, const std::string& file) override
    {
        log.push_back("image " + atom.GetName() + " " + file);
        return 1;
    }
};

class PluginCoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetPluginHost(&host);
        PluginInitialize();
    }
    void TearDown() override
    {
        // A test may have destroyed an instance already. Its handle then has a null record, for
        // which PluginDestroyInstance answers 0 and does nothing more.
        for (auto& handle : handles)
            PluginDestroyInstance(handle.get());
        PluginShutdown();
        SetPluginHost(nullptr);
    }

    // A new instance with a recording toolbar list.
    PluginHandle* instance(std::vector<std::string>& log)
    {
        auto handle = std::make_unique<PluginHandle>();
        handle->record = new PluginInstance;
        auto list = std::make_unique<RecordingList>(log);
        // The plain pointer is taken before the list moves into the record. It stays usable until
        // the instance is destroyed, and its index follows the order of creation: lists[1] belongs
        // to the second instance.
        lists.push_back(list.get());
        handle->record->toolbars = std::move(list);
        handles.push_back(std::move(handle));
        return handles.back().get();
    }

    ScriptedHost host;
    // Held by pointer so that a handle keeps its address while the vector grows; the tests keep
    // the raw pointers that instance() returned.
    std::vector<std::unique_ptr<PluginHandle>> handles;
    std::vector<RecordingList*> lists;
};

IDispatch* some_manager()
{
    // Static, so that its address is not null and stays valid after the function returned.
    static int placeholder;
    return reinterpret_cast<IDispatch*>(&placeholder); // only compared, never called
}

} // namespace

// Each row takes a fresh instance through open, write and close. The log is compared after the
// write and again after the close, because the moment of delivery is part of what is checked.
TEST_F(PluginCoreTest, DownloadsAreRoutedByTheirPath)
{
    const struct
    {
        const char* mime;
        const char* url;
        std::int16_t opened;
        std::uint16_t type;
        // 0 stands for the 5 bytes of "chunk". The rows for ExternalAction and IntegrateData
        // expect a negative answer instead, and nothing in the log.
        std::int32_t written; // 0: the chunk's length
        // An empty text means that the list must not be called at all.
        const char* routed;   // what the list saw of the chunk
        // 33521 does not fit into 16 signed bits: the cast makes it 33521 - 65536 = -32015, the
        // same value the write answered for these rows.
        std::int16_t ended;
    } cases[] = {
        {"application/KVDNComponent", "http://portal.test/p/toolbar.kvdc?USERNAME=u1", 0, NP_NORMAL,
         0, "definition", 0},
        {"image/bmp", "http://portal.test/p/item.kvd", 12, NP_NORMAL, 0, "definition", 0},
        {"image/bmp", "http://portal.test/p/item.atom", 12, NP_NORMAL, 0, "definition", 0},
        {"image/bmp", "http://portal.test/kvnp$1/srv/ExternalAction/5", 0, NP_NORMAL, -32015, "",
         static_cast<std::int16_t>(33521)},
        {"image/bmp", "http://portal.test/kvnp$1/srv/IntegrateData/5", 0, NP_NORMAL, -32015, "",
         static_cast<std::int16_t>(33521)},
        {"image/bmp", "http://portal.test/img/a.bmp?WATOM_PTR=3", 0, NP_ASFILE, 0, "reply", 0},
        {"image/bmp", "http://portal.test/img/A.BMP", 0, NP_ASFILE, 0, "reply", 0},
        {"image/bmp", "http://portal.test/p/toolbar.rel", 0, NP_ASFILE, 0, "reply", 0},
        {"text/html; charset=utf-8", "http://portal.test/page", 0, NP_ASFILE, 0, "reply", 0},
        {"image/bmp", "http://x.atm.test/reply", 12, NP_NORMAL, 0, "reply", 0},
        {"image/bmp", "http://portal.test/reply?file=a.bmp", 12, NP_NORMAL, 0, "reply", 0},
        {"image/bmp", "http://portal.test/reply?x=ExternalAction", 12, NP_NORMAL, 0, "reply", 0},
        {"image/bmp", "http://ExternalAction.test/reply", 12, NP_NORMAL, 0, "reply", 0},
        // A fragment is no part of the path: the definition is still one, and a fragment
        // naming a definition makes nothing one.
        {"application/KVDNComponent", "http://portal.test/p/toolbar.kvdc#top", 0, NP_NORMAL, 0,
         "definition", 0},
        {"application/KVDNComponent", "http://portal.test/p/toolbar.kvdc?USERNAME=u1#top", 0,
         NP_NORMAL, 0, "definition", 0},
        {"image/bmp", "http://portal.test/reply#a.kvdc", 12, NP_NORMAL, 0, "reply", 0},
        {"image/bmp", "http://portal.test/reply?a=b.kvdc", 12, NP_NORMAL, 0, "reply", 0},
        {"image/bmp", "http://x.kvdc.example/reply", 12, NP_NORMAL, 0, "reply", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        std::vector<std::string> log;
        PluginHandle* plugin = instance(log);
        DownloadStream stream{c.url, nullptr, 0, {}};
        std::uint16_t type = 0;
        EXPECT_EQ(PluginNewStream(plugin, c.mime, &stream, false, &type), c.opened);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(PluginWriteReady(plugin, &stream), 268435455);
        EXPECT_EQ(PluginWrite(plugin, &stream, 0, "chunk"), c.written == 0 ? 5 : c.written);
        // Builds the entry as the recording list writes it: a reply carries its URL and its text,
        // a definition only its URL.
        const std::string want = *c.routed == 0 ? ""
                                 : std::string(c.routed) == "reply"
                                     ? std::string("reply ") + c.url + " chunk"
                                     : std::string(c.routed) + " " + c.url;
        const std::vector<std::string> routed =
            want.empty() ? std::vector<std::string>{} : std::vector<std::string>{want};
        // A plain reply is handed on at the stream's end, everything else as it arrives.
        const bool at_end = *c.routed != 0 && std::string(c.routed) == "reply";
        EXPECT_EQ(log, at_end ? std::vector<std::string>{} : routed);
        EXPECT_EQ(PluginDestroyStream(plugin, &stream, 0), c.ended);
        // Still one entry after the close: a definition must not be delivered a second time, and a
        // reply must have arrived by now.
        EXPECT_EQ(log, routed);
    }
    std::vector<std::string> log;
    PluginHandle* plugin = instance(log);
    DownloadStream stream{"http://portal.test/x", nullptr, 0, {}};
    std::uint16_t type = 0;
    // The path names no kind of file here, so the component flag can come only from the MIME type,
    // which is compared without regard to case.
    PluginNewStream(plugin, "APPLICATION/kvdncomponent", &stream, false, &type);
    EXPECT_EQ(plugin->record->component, 1);
    // A notification with a manager turns the result of the close into 33520, which is -32016 in
    // 16 signed bits.
    UrlNotification to_manager{"http://portal.test/x", some_manager()};
    stream.notification = &to_manager;
    EXPECT_EQ(PluginDestroyStream(plugin, &stream, 0), static_cast<std::int16_t>(33520));
    UrlNotification no_manager{"text", nullptr};
    // The same stream with a notification but no manager ends with 0, so it is the manager that
    // makes the difference and not the notification.
    stream.notification = &no_manager;
    EXPECT_EQ(PluginDestroyStream(plugin, &stream, 0), 0);
}

TEST_F(PluginCoreTest, APlainReplyIsHandedOnWholeOnceItsStreamEnded)
{
    // Shares its leading path with the ExternalAction rows above, but Answer is neither of the two
    // refused names, so this is a plain reply.
    const std::string url = "http://portal.test/kvnp$1/srv/Answer?x=1";
    const struct
    {
        const char* name;
        // The first row cuts inside a word and inside a line. Joining the pieces must neither add
        // nor lose a character.
        std::vector<std::string> chunks;
        // Text gathered so far is dropped when the stream ends with NPRES_NETWORK_ERR, so half a
        // reply is never taken for a whole one.
        std::int16_t reason;
        // Empty means no call at all, not a call with an empty text; this also holds for a stream
        // that ended well without a single chunk.
        std::vector<std::string> want;
    } cases[] = {
        {"split anywhere",
         {"#ACT", "ION=NO", "TIFY\r\nli", "ne"},
         NPRES_DONE,
         {"reply " + url + " #ACTION=NOTIFY\r\nline"}},
        {"one write", {"whole"}, NPRES_DONE, {"reply " + url + " whole"}},
        {"broke off", {"par", "tial"}, NPRES_NETWORK_ERR, {}},
        {"empty", {}, NPRES_DONE, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        PluginHandle* plugin = instance(log);
        DownloadStream stream{url, nullptr, 0, {}};
        std::uint16_t type = 0;
        (void)PluginNewStream(plugin, "image/bmp", &stream, false, &type);
        // Each write starts where the last one ended: for the first row the offsets are 0, 4, 10
        // and 18.
        long offset = 0;
        for (const std::string& chunk : c.chunks) {
            EXPECT_EQ(PluginWrite(plugin, &stream, offset, chunk), long(chunk.size()));
            offset += static_cast<long>(chunk.size());
        }
        // Checked before the close, since a list that was called early would end up with the wrong
        // text.
        EXPECT_TRUE(log.empty());
        (void)PluginDestroyStream(plugin, &stream, c.reason);
        EXPECT_EQ(log, c.want);
    }
}

// Two cases are kept apart: no handle at all answers 2, while a handle without a record lets the
// calls pass without effect.
TEST_F(PluginCoreTest, MissingInstancesAndRecords)
{
    DownloadStream stream{"http://portal.test/p/t.kvdc", nullptr, 0, {}};
    // A value the core has no reason to set, so the later check shows that neither of the two
    // calls wrote to it.
    std::uint16_t type = 7;
    EXPECT_EQ(PluginNewStream(nullptr, "image/bmp", &stream, false, &type), 2);
    EXPECT_EQ(PluginDestroyStream(nullptr, &stream, 0), 2);
    EXPECT_EQ(PluginDestroyInstance(nullptr), 2);
    PluginWindow window{5};
    EXPECT_EQ(PluginSetWindow(nullptr, &window), 2);
    PluginHandle empty;
    EXPECT_EQ(PluginNewStream(&empty, "image/bmp", &stream, false, &type), 0);
    EXPECT_EQ(type, 7) << "no record: nothing changed";
    // All 3 bytes are reported as taken although nobody reads them.
    EXPECT_EQ(PluginWrite(&empty, &stream, 0, "abc"), 3);
    EXPECT_EQ(PluginDestroyInstance(&empty), 0);
}

TEST_F(PluginCoreTest, DefinitionArrivingAsAnAtomFileIsParsed)
{
    // Binary, so that the line ends reach the parser just as they stand in the file.
    std::ifstream in(std::string(SITEWALKER_TEST_DATA) + "/toolbar.kvdc", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Up to the end line: no toolbar asked for it, so the lines of a finished toolbar go.
    const std::string whole = text.str();
    // Should the marker be missing, find gives npos and substr takes the whole text.
    const std::string file = whole.substr(0, whole.find("@\t@"));
    std::vector<std::string> log;
    PluginHandle* plugin = instance(log);
    DownloadStream stream{"http://portal.test/p/toolbar.kvd", nullptr, 0, {}};
    std::uint16_t type = 0;
    EXPECT_EQ(PluginNewStream(plugin, "image/bmp", &stream, false, &type), 12);
    // Pieces of 7 bytes cut records and fields at arbitrary places, so the parser has to carry
    // unfinished text from one chunk to the next. The last piece may be shorter.
    for (std::size_t at = 0; at < file.size(); at += 7)
        PluginWrite(plugin, &stream, static_cast<long>(at), std::string_view(file).substr(at, 7));
    // Records are looked up by the stream's address. The stream is left open here, so they are
    // still pending.
    ASSERT_NE(lists.back()->PendingRecordsOf(&stream), nullptr);
    const auto& records = *lists.back()->PendingRecordsOf(&stream);
    ASSERT_GE(records.size(), 6u);
    EXPECT_EQ(records[0]->type_path, "/TopFolder/Sales");
    EXPECT_EQ(records[1]->name, "Orders");
    EXPECT_EQ(lists.back()->ParserOf(&stream)->location(), "Portal");
}

TEST_F(PluginCoreTest, WindowsAndTopLevelWindows)
{
    // 11 and 12 share the top-level window 10, while 21 lies under 20. That gives one pair of
    // rivals and one window to move to.
    host.parents = {{11, 10}, {12, 10}, {21, 20}};
    std::vector<std::string> log;
    PluginHandle* a = instance(log);
    PluginHandle* b = instance(log);
    PluginWindow none{0};
    // A window without a handle is refused with 9.
    EXPECT_EQ(PluginSetWindow(a, &none), 9);
    PluginWindow w11{11, 1, 2, 30, 40};
    EXPECT_EQ(PluginSetWindow(a, &w11), 0);
    EXPECT_EQ(PluginSetWindow(a, &w11), 0);
    EXPECT_EQ(host.errors.size(), 0u) << "the same window twice is no error";
    EXPECT_EQ(a->record->top_level, 10);
    EXPECT_EQ(a->record->window.width, 30u);

    PluginWindow w12{12};
    EXPECT_EQ(PluginSetWindow(b, &w12), 0);
    EXPECT_EQ(b->record->top_level, 10) << "the instance that set its window last holds it";
    // A top-level window has one holder at a time: b taking 10 clears the entry of a, though a
    // keeps its place in the list.
    EXPECT_EQ(a->record->top_level, 0);
    // The list is in the order in which instances first set a window, a before b.
    EXPECT_EQ(PluginFirstInstance(), a->record);
    EXPECT_EQ(a->record->next, b->record);

    PluginWindow w21{21};
    EXPECT_EQ(PluginSetWindow(a, &w21), 0);
    // Moving from 11 to 21 reports -1040 with the old window as owner, yet the call answers 0 and
    // the new window is taken over.
    EXPECT_EQ(host.errors, (std::vector<std::pair<WindowHandle, int>>{{11, -1040}}));
    EXPECT_EQ(a->record->handle, 21);
    EXPECT_EQ(a->record->top_level, 20);
    EXPECT_EQ(a->record->next, b->record) << "an instance in the list stays where it is";

    // Kept because destroying clears a->record. Afterwards it is only compared as an address and
    // must not be followed.
    PluginInstance* first = a->record;
    EXPECT_EQ(PluginDestroyInstance(a), 0);
    EXPECT_EQ(a->record, nullptr);
    EXPECT_EQ(PluginFirstInstance(), b->record);
    EXPECT_NE(PluginFirstInstance(), first);
}

TEST_F(PluginCoreTest, ImagesFindTheirAtomsByNumber)
{
    std::vector<std::string> log;
    PluginHandle* plugin = instance(log);
    FileToolbar toolbar(log);
    lists.back()->AddToolbar(&toolbar);
    AtomRecord r;
    r.name = "A";
    r.type_path = "p/Action/a";
    r.image_url = "http://portal.test/img/a.bmp";
    r.toolbar = &toolbar;
    WebAtom* atom = WebAtomFactory().CreateFromRecord(r);
    toolbar.AttachAtoms({atom});
    // Made only for its number: once deleted, the number has been given out but names no live
    // atom.
    WebAtom* gone = WebAtomFactory().CreateFromRecord(r);
    const long stale = gone->GetNumber();
    delete gone;

    // The number must be a whole one: with an "x" behind it, it names no atom. What remains is the
    // comparison of the full URL, query included, so a.bmp?WATOM_PTR=0 misses the atom whose image
    // is a.bmp, while plain a.bmp finds it.
    const struct
    {
        std::string url;
        std::vector<std::string> want;
    } cases[] = {
        {"http://portal.test/img/a.bmp?WATOM_PTR=" + std::to_string(atom->GetNumber()),
         {"image A /tmp/live.bmp"}},
        // No live atom named: the toolbars get a notice; only an atom of that image URL takes it.
        {"http://portal.test/img/a.bmp?WATOM_PTR=0", {}},
        {"http://portal.test/img/a.bmp?WATOM_PTR=" + std::to_string(stale), {}},
        {"http://portal.test/img/a.bmp?WATOM_PTR=" + std::to_string(atom->GetNumber()) + "x", {}},
        {"http://portal.test/img/a.bmp", {"image A /tmp/live.bmp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // The toolbar and its log serve all rows, so entries of the row before must go first.
        log.clear();
        DownloadStream stream{c.url, nullptr, NP_ASFILE, {}};
        PluginStreamAsFile(plugin, &stream, "/tmp/live.bmp");
        EXPECT_EQ(log, c.want);
    }
    // The notice reaches atoms by their image URL: the atom's own URL with a stale number.
    log.clear();
    // Now the atom's image URL equals the stream's URL to the last character, and the address that
    // reached nobody in the table finds it.
    atom->SetImageUrl("http://portal.test/img/a.bmp?WATOM_PTR=0");
    DownloadStream stream{"http://portal.test/img/a.bmp?WATOM_PTR=0", nullptr, NP_ASFILE, {}};
    PluginStreamAsFile(plugin, &stream, "/tmp/n.bmp");
    EXPECT_EQ(log, std::vector<std::string>{"image A /tmp/n.bmp"});
    // A null file name only has to be survived; the log is not compared afterwards.
    PluginStreamAsFile(plugin, &stream, nullptr);
}

TEST_F(PluginCoreTest, RelationFilesReachEveryToolbarOfTheirDefinition)
{
    std::vector<std::string> log;
    PluginHandle* plugin = instance(log);
    FileToolbar one(log), two(log), other(log);
    // The relation file toolbar.rel belongs to toolbar.kvdc with the same query. The host's
    // letters may differ in case, as in the second toolbar; the third differs in its file name and
    // must get nothing.
    one.SetDefinitionUrl("http://portal.test/p/toolbar.kvdc?USERNAME=u1");
    two.SetDefinitionUrl("http://PORTAL.test/p/toolbar.kvdc?USERNAME=u1");
    other.SetDefinitionUrl("http://portal.test/p/other.kvdc?USERNAME=u1");
    for (WebToolBar* t : {static_cast<WebToolBar*>(&one), static_cast<WebToolBar*>(&two),
                          static_cast<WebToolBar*>(&other)})
        lists.back()->AddToolbar(t);
    DownloadStream stream{"http://portal.test/p/toolbar.rel?USERNAME=u1", nullptr, NP_ASFILE, {}};
    PluginStreamAsFile(plugin, &stream, "/tmp/t.rel");
    EXPECT_EQ(log, (std::vector<std::string>{
                       "rules http://portal.test/p/toolbar.kvdc?USERNAME=u1 /tmp/t.rel",
                       "rules http://PORTAL.test/p/toolbar.kvdc?USERNAME=u1 /tmp/t.rel"}));

    log.clear();
    // The URL to reload comes from the notification's text, not from the argument "ignored". The
    // calls with reasons 1 and 0 together give one entry, and that entry is not repeated for the
    // second toolbar whose host differs only in case.
    UrlNotification reload{"http://portal.test/p/toolbar.kvdc?USERNAME=u1", nullptr};
    PluginUrlNotify(plugin, "ignored", 1, &reload);
    PluginUrlNotify(plugin, "ignored", 0, &reload);
    // Unlike the host, the path is compared with its case, so TOOLBAR.kvdc finds no toolbar.
    UrlNotification nobody{"http://portal.test/p/TOOLBAR.kvdc?USERNAME=u1", nullptr};
    PluginUrlNotify(plugin, "ignored", 0, &nobody);
    EXPECT_EQ(log,
              std::vector<std::string>{"reload http://portal.test/p/toolbar.kvdc?USERNAME=u1"});
}

TEST_F(PluginCoreTest, OpenedUrlsGoToTheActiveWindowThenTheThreadThenTheFirst)
{
    host.parents = {{11, 10}, {21, 20}};
    std::vector<std::string> first_log, second_log;
    PluginHandle* first = instance(first_log);
    PluginHandle* second = instance(second_log);
    PluginWindow w11{11};
    PluginSetWindow(first, &w11);
    // Changed between the two window calls, so the first instance is known under thread 1 and the
    // second under thread 7.
    host.thread = 7;
    PluginWindow w21{21};
    PluginSetWindow(second, &w21);
    lists[1]->takes_urls = true;

    // No window is active and thread 0 matches neither instance, so the first in the list is
    // asked. The text is prepared on the way: the space becomes %20 and <BR> becomes %0D%0A.
    PluginOpenUrl("a b<BR>c", 0);
    EXPECT_EQ(first_log, std::vector<std::string>{"open a%20b%0D%0Ac"});
    EXPECT_TRUE(second_log.empty());

    first_log.clear();
    // 20 is the top-level window above 21, so the second instance goes before the first.
    host.active = 20;
    PluginOpenUrl("u", 0);
    EXPECT_TRUE(first_log.empty());
    EXPECT_EQ(second_log, std::vector<std::string>{"open u"});

    second_log.clear();
    // 99 is the top-level window of neither instance, so the choice falls to the thread.
    host.active = 99;
    PluginOpenUrl("t", 7);
    EXPECT_TRUE(first_log.empty()) << "the instance of the thread took it";
    EXPECT_EQ(second_log, std::vector<std::string>{"open t"});
}
