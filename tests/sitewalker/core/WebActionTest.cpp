// The server action blocks: which replies are blocks, how they read and write, and what a
// redirect asks of the control.
#include <sitewalker/core/ToolbarListHost.h>
#include <sitewalker/core/WebAction.h>
#include <sitewalker/core/WebMultiToolbar.h>

#include <support/ActionBlockKit.h>

#include <com/Com.h>
#include <com/ComPtr.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Follows the server's action blocks from the reply text to their effect. The factory chooses a
// notify or redirect action by the marker at the start, Parse fills the action's data, Write turns
// the data back into a block, and Execute carries it out. The blocks helpers build the texts. Two
// recorders take the effects: a dispatch object in the place of the control, and a host that
// collects the error boxes and downloads of the toolbar list.
std::string text_of(const CMemBuffer& buffer)
{
    // A std::string cannot be built from a null pointer, so a buffer without data reads as empty.
    // The length is passed along, so a zero byte inside does not cut the text.
    return buffer.GetData() ? std::string(buffer.GetData(), std::size_t(buffer.GetLength())) : "";
}

enum class Kind { none, notify, redirect };

Kind kind_of(const WebAction* action)
{
    if (!action)
        return Kind::none;
    if (dynamic_cast<const WebActionNotify*>(action))
        return Kind::notify;
    // An action of neither class also counts as none, so a new kind of action needs its own entry
    // here before the table can tell it apart.
    return dynamic_cast<const WebActionRedirect*>(action) ? Kind::redirect : Kind::none;
}

// GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal in the table,
// once inlined, seems to it to copy bytes that overlap. It names the end of the test, so the
// whole test is spanned.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
TEST(WebActionTest, FactoryKnowsABlockOnlyByItsMarkerAtTheStart)
{
    // The marker must stand at the very first character, complete with its > and in capitals. The
    // bare marker is enough for the factory, although Parse refuses that same text further below.
    const struct
    {
        std::string reply;
        Kind kind;
    } cases[] = {
        {blocks::query(), Kind::notify},
        {blocks::redirect("http://srv/x"), Kind::redirect},
        {"<START_NSNOTIFY>", Kind::notify},
        {" " + blocks::query(), Kind::none},
        {"\n" + blocks::redirect("u"), Kind::none},
        {"<start_nsnotify>", Kind::none},
        {"<START_NSNOTIF", Kind::none},
        {"<html><START_NSNOTIFY>", Kind::none},
        {"", Kind::none},
    };
    const WebActionFactory factory;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.substr(0, 30));
        // The action is a temporary that lives until the end of the whole statement, so the
        // pointer is still valid inside kind_of.
        EXPECT_EQ(kind_of(factory.CreateFromReply(std::string_view(c.reply)).get()), c.kind);
        EXPECT_EQ(kind_of(factory.CreateFromReply(c.reply.c_str()).get()), c.kind);
    }
    // The cast picks the overload for C strings, the only one of the two that can be handed a null
    // pointer to check.
    EXPECT_EQ(factory.CreateFromReply(static_cast<const char*>(nullptr)), nullptr);
}
#pragma GCC diagnostic pop

TEST(WebActionTest, QueryBlockReadsItsItemsInOrder)
{
    WebActionNotify action;
    // The two class ids differ in form, one bare and one in braces, and both must come back
    // exactly as sent.
    ASSERT_TRUE(action.Parse(blocks::query("94A37A53-B527-11D2-B913-00105AAFE402",
                                           "{C53D5955-9E3D-11D2-B908-00105AAFE402}")));
    const NotifyData& d = action.data;
    EXPECT_EQ(d.application, "ORD");
    EXPECT_EQ(d.mode, "2");
    EXPECT_EQ(d.method, '1');
    EXPECT_EQ(d.arguments, "a=1");
    EXPECT_EQ(d.linking_kind, '1');
    EXPECT_EQ(d.application_class_id, "94A37A53-B527-11D2-B913-00105AAFE402");
    EXPECT_EQ(d.login_name, "u1");
    EXPECT_EQ(d.login_password, "pw");
    EXPECT_EQ(d.data_class_id, "{C53D5955-9E3D-11D2-B908-00105AAFE402}");
    // Parts that a query does not carry stay unset, so code that uses them can tell absent from
    // empty.
    EXPECT_FALSE(d.message || d.table_record || d.value_list || d.cursor_descriptor);
}

TEST(WebActionTest, EveryMethodWrittenReadsBackEqual)
{
    // The order matters: the checks after the loop take the blocks with "Y" and "N" by their
    // indexes 3 and 4.
    const std::string blocks_read[] = {
        blocks::query(),
        blocks::data(),
        blocks::message(),
        blocks::notify({"ORD", "", "3", "Y", "CRLTN.BlockSize=5", blocks::table_record(),
                        blocks::value_list(), "srv/ExternalData[Tevo]/7", "2"}),
        blocks::notify({"ORD", "1", "3", "N", "", "", "", "", "3"}),
        blocks::notify({"", "", "2", "", "", "1", "", "", "", ""}),
    };
    for (const std::string& block : blocks_read) {
        SCOPED_TRACE(block);
        WebActionNotify first;
        ASSERT_TRUE(first.Parse(block));
        CMemBuffer written;
        // Write answers false when all went well, the opposite of Parse.
        EXPECT_FALSE(first.Write(written));
        EXPECT_EQ(text_of(written), block) << "the portal's own form comes back";
        WebActionNotify second;
        // Parsed from the written text and not from the original, so an item that Write dropped or
        // misplaced shows up as a difference in the data.
        ASSERT_TRUE(second.Parse(text_of(written)));
        EXPECT_EQ(second.data, first.data);
    }
    WebActionNotify callback;
    ASSERT_TRUE(callback.Parse(blocks_read[3]));
    EXPECT_TRUE(callback.data.callback);
    // Brackets and slashes are plain characters of the id and are not taken apart.
    EXPECT_EQ(callback.data.component_id, "srv/ExternalData[Tevo]/7");
    WebActionNotify no_callback;
    ASSERT_TRUE(no_callback.Parse(blocks_read[4]));
    EXPECT_FALSE(no_callback.data.callback);
}

TEST(WebActionTest, BrokenBlocksFailToParse)
{
    // One character more than 65536. Used as a single value in the list below, it must make the
    // whole block fail.
    const std::string huge(65537, 'x');
    // Each text fails for one reason: an end that comes too early, an unknown or missing code, or
    // a number that does not fit what follows, such as -5, or 99999999 with one short text behind
    // it. The numbers arrive as text from outside, so Parse has to check them before it relies on
    // them.
    const std::string bad[] = {
        "<START_NSNOTIFY>",
        "<START_NSNOTIFY>9999999999",
        "<START_NSNOTIFY><END_NSNOTIFY>",
        blocks::notify({"ORD", "2", "Q", "x", "3"}), // no such method
        blocks::notify({"ORD", "2", "Z", "x", "4"}), // no such linking kind
        blocks::notify({"ORD", "2", "Z", "x"}),      // no linking kind
        blocks::notify({"ORD", "2", "2", blocks::items({"T", "-5"}), "", "3"}),
        blocks::notify(
            {"ORD", "2", "2", blocks::table_record(), blocks::items({"99999999", "a"}), "3"}),
        blocks::notify({"ORD", "2", "2", blocks::table_record(), blocks::items({"1", huge}), "3"}),
        blocks::notify({"ORD", "2", "3", "Y", "", blocks::items({"T", "2", "A"}), "", "", "3"}),
        "<START_NSNOTIFY>" + blocks::items({"ORD", "2", "Z"}) + "7Hello", // runs past the text
    };
    for (const std::string& block : bad) {
        SCOPED_TRACE(block.substr(0, 60));
        WebActionNotify action;
        EXPECT_FALSE(action.Parse(block));
    }
    // Linking kind 2 is known, unlike the 4 above, so the block parses. It merely has nothing to
    // run: Execute answers 1 and no notify method is made.
    WebActionNotify none;
    ASSERT_TRUE(none.Parse(blocks::notify({"ORD", "2", "Z", "x", "2"})));
    EXPECT_EQ(none.Execute(nullptr, nullptr), 1) << "linking kind 2 runs nothing";
    EXPECT_EQ(none.CreateNotifyMethod(nullptr), nullptr);
}

TEST(WebActionTest, RedirectBlockReadsAndWritesItsUrlAndType)
{
    // A redirect is more lenient than a notify block: missing items, and even a missing end
    // marker, still parse. Only an item that claims more text than there is fails.
    const struct
    {
        std::string block;
        bool parses;
        std::string url;
        // The type travels as a single raw byte, so '\x01' reads as 1. -1 means that the block
        // held no type.
        int type;
    } cases[] = {
        {blocks::redirect("http://srv/x", '\x01'), true, "http://srv/x", 1},
        {blocks::redirect("http://srv/y", '\x02'), true, "http://srv/y", 2},
        {"<START_NSREDIRECT><END_NSREDIRECT>", true, "", -1},
        {"<START_NSREDIRECT>", true, "", -1},
        {"<START_NSREDIRECT>" + blocks::items({"u"}), true, "u", -1},
        {"<START_NSREDIRECT>3999u", false, "", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        WebActionRedirect action;
        EXPECT_EQ(action.Parse(c.block), c.parses);
        // After a failed parse the data is not looked at, so those rows say nothing about its
        // contents.
        if (!c.parses)
            continue;
        EXPECT_EQ(action.data.GetUrl(), c.url);
        EXPECT_EQ(action.data.notify_type, c.type);
        CMemBuffer written;
        EXPECT_FALSE(action.Write(written));
        WebActionRedirect again;
        // Compared by its data and not by its text, because several rows are shortened blocks. A
        // missing type must still be -1 after writing and reading.
        ASSERT_TRUE(again.Parse(text_of(written)));
        EXPECT_EQ(again.data.GetUrl(), c.url);
        EXPECT_EQ(again.data.notify_type, c.type);
    }
}

// The control as far as a redirect needs it: RedirectURL by name, answering a number.
class RedirectRecorder final : public DispatchObject<>
{
public:
    // The caller looks up the name RedirectURL and gets 14, the number that Call checks for.
    RedirectRecorder() : DispatchObject({{"RedirectURL", 14}}) {}
    std::vector<std::pair<std::string, int>> calls;
    // What the control reports back as its result, apart from whether the call itself went
    // through.
    std::int32_t answer = 0;

protected:
    HRESULT Call(DISPID member, WORD, std::vector<VARIANT>& args, VARIANT& result) override
    {
        // Strict about the form of the call: the URL first, then the type as a 16-bit integer.
        // Anything else is refused and not recorded, so the count of calls shows the mistake.
        if (member != 14 || args.size() != 2 || args[1].vt() != VT_I2)
            return DISP_E_BADPARAMCOUNT;
        calls.emplace_back(args[0].bstrVal(), args[1].iVal());
        result = VARIANT::I4(answer);
        return S_OK;
    }
};

TEST(WebActionTest, RedirectCallsTheControlsRedirectUrlOnly)
{
    ComPtr<RedirectRecorder> control(new RedirectRecorder);
    // Too large for 32 signed bits, so it is stored as -2147467259. The call itself succeeds with
    // S_OK, which shows that Execute passes on the control's answer and not the result of the
    // call.
    control->answer = 0x80004005;
    WebActionRedirect action;
    ASSERT_TRUE(action.Parse(blocks::redirect("http://srv/x", '\x01')));
    EXPECT_EQ(action.Execute(nullptr, control.get()), static_cast<std::int32_t>(0x80004005));
    // Stops the test if there is no call, as the next lines read the first entry.
    ASSERT_EQ(control->calls.size(), 1u);
    EXPECT_EQ(control->calls[0].first, "http://srv/x");
    EXPECT_EQ(control->calls[0].second, 1);

    // Without the control (the toolbar list runs it) nothing is redirected.
    EXPECT_EQ(action.Execute(nullptr, nullptr), 1);
    EXPECT_EQ(control->calls.size(), 1u);
}

// Records the error boxes and downloads the toolbar list asks for.
class BoxRecorder : public ToolbarListHost
{
public:
    // Reports success without starting anything. The notification is owned by the parameter and is
    // destroyed when the call returns.
    HRESULT StartDownload(std::string& url, std::unique_ptr<UrlNotification>) override
    {
        downloads.push_back(url);
        return S_OK;
    }
    void AddDownload(DownloadInFlight*) override {}
    void RemoveDownload(DownloadInFlight*) override {}
    void ShowErrorBox(std::int16_t code, unsigned style, const std::string& text,
                      long number) override
    {
        boxes.push_back({code, style, text, number});
    }
    struct Box
    {
        std::int16_t code;
        unsigned style;
        std::string text;
        long number;
    };
    // Boxes stay in the order shown, so a test can check the newest one and also see that no
    // further one came up.
    std::vector<Box> boxes;
    std::vector<std::string> downloads;
};

TEST(WebActionTest, ToolbarListRunsBlocksItReceivesWithoutTheControl)
{
    // Declared before the list and therefore destroyed after it, since the list holds a pointer to
    // it.
    BoxRecorder host;
    WebMultiToolbar list;
    list.SetHost(&host);
    // False tells the caller that the text was no block and is still to be dealt with. No box may
    // appear for it, not even for a block with a space in front.
    EXPECT_FALSE(list.HandleServerReply("<html>page</html>", "http://srv/p"));
    // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
    // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    EXPECT_FALSE(list.HandleServerReply(" " + blocks::message(), "http://srv/p"));
#pragma GCC diagnostic pop
    EXPECT_TRUE(host.boxes.empty());

    // The marker is right but the method Q is unknown. The reply still counts as handled, and the
    // user gets a box with the stop sign instead of silence.
    EXPECT_TRUE(list.HandleServerReply(blocks::notify({"ORD", "2", "Q", "x", "3"}), "u"));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].code, -1050);
    EXPECT_EQ(host.boxes[0].style, error_box_stop);

    // A message needs no control: the list shows its text itself, with the information style.
    EXPECT_TRUE(list.HandleServerReply(blocks::message("Hello"), "u"));
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[1].code, -1055);
    EXPECT_EQ(host.boxes[1].style, error_box_information);
    EXPECT_EQ(host.boxes[1].text, "Hello");

    // The redirect is recognised and so counts as handled, but with no control to carry it out it
    // leads to neither a box nor a download.
    EXPECT_TRUE(list.HandleServerReply(blocks::redirect("http://srv/x"), "u"));
    EXPECT_EQ(host.boxes.size(), 2u);
    EXPECT_TRUE(host.downloads.empty()) << "no redirect without the control";
}

} // namespace
