// The work-bar view: the bar it owns, loading from and saving into the document's "shortcutbar"
// settings, the shortcuts it makes of events and drops, and what a click publishes.
#include "WorkBarTestKit.h"

#include <shell/servers/DragDrop.h>
#include <shell/workbar/CBarFolder.h>
#include <shell/workbar/CWorkBar.h>
#include <shell/workbar/LindralBarView.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/core/lxEvent.h>
#include <model/places/Installation.h>
#include <model/status/BrowserControl.h>
#include <model/status/UserNotice.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <com/NavigatorInterfaces.h>

#include <kesto/sElementWriter.h>

#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace workbar_test;

namespace {

// A missing element and an attribute without a text both give "", so a lookup that went wrong ends
// as a failed comparison and not as a null pointer in std::string.
std::string text_of(const sAttributes* element, const char* key)
{
    const char* text = element ? element->get_value(sKey(key)).get_string() : nullptr;
    return text ? text : "";
}

// Every event of the types heard, as type and one attribute.
class Listener : public sSubscriber
{
public:
    // Only the pointer of key is kept, so the caller passes a literal or another text that
    // outlives the listener.
    Listener(std::vector<sType> types, const char* key) : key(key)
    {
        for (const sType& type : types)
            subscribe(type, nullptr);
    }
    void process(sEvent& event) override
    {
        // Both texts are copied at once: the event belongs to its publisher and is often a local
        // that is gone when the test looks at the list.
        heard.push_back({static_cast<const char*>(event.get_type()), text_of(&event, key)});
    }
    const char* key;
    std::vector<std::pair<std::string, std::string>> heard;
};

// An object of the document whose own activation event opens it.
class Target : public CoreObject
{
public:
    Target()
    {
        // The type names what a shortcut of this object must be, and the description is what the
        // drop test looks for to tell that the shortcut was made by the object.
        static_cast<void>(set_value(keys::activation_event_type, sValue("open_erp_shortcut_event")));
        static_cast<void>(set_value(keys::description, sValue("Orders")));
    }
};

class LindralBarViewTest : public WorkBarFixture
{
protected:
    void SetUp() override
    {
        WorkBarFixture::SetUp();
        // The document is made active before the view is built, so that the view starts with a
        // document to work on.
        record = activate_document();
        ASSERT_NE(record, nullptr);
        view = std::make_unique<LindralBarView>();
        bar = view->GetWorkBar();
        ASSERT_NE(bar, nullptr);
    }
    void TearDown() override
    {
        // The view goes before the fixture takes its surroundings down. Left to the member's
        // destructor, it would outlive them, since members are destroyed only after TearDown has
        // run.
        view.reset();
        WorkBarFixture::TearDown();
    }
    // Reads record at each call, so after a test has reopened the document this gives the new
    // document's settings.
    sElement* settings() { return record->get_settings(types::gct, {types::shortcutbar}); }

    // The label of shortcut i of folder f.
    std::string item_label(int f, int i)
    {
        // Goes down two levels: member i of the folder is the item, and the item's first member
        // carries the label. A folder or item that is null gives "".
        CBarFolder* folder = bar->GetFolder(f);
        sElement* item = folder ? folder->get_member(i) : nullptr;
        return text_of(item ? item->get_member(0) : nullptr, "label");
    }

    // Stores groups of shortcuts into the settings, each shortcut's target a "open_url" event.
    void store(const std::vector<std::pair<std::string, std::vector<std::string>>>& groups)
    {
        // For example {"A", {"a1"}} becomes a group labelled A, in it a shortcut labelled a1, and
        // in that an open_url event with the argument a1.
        for (const auto& [label, items] : groups) {
            auto* group = target(types::group, {{"label", label}});
            for (const std::string& item : items) {
                auto* shortcut = target(types::shortcut, {{"label", item}});
                // insert answers 0 when it took the element. A failed ASSERT here leaves only this
                // helper, and the calling test goes on with incomplete settings.
                ASSERT_EQ(shortcut->insert(target(types::open_url, {{"argument", item}})), 0);
                ASSERT_EQ(group->insert(shortcut), 0);
            }
            ASSERT_EQ(settings()->insert(group), 0);
        }
    }

    void publish_with_id(const sType& type, const char* id)
    {
        // Publisher and event are locals, and the tests look at the bar right after the call, so
        // this counts on the event being delivered before publish returns.
        sPublisher publisher;
        lxEvent event(type);
        static_cast<void>(event.set_value(keys::id, sValue(id)));
        publisher.publish(event);
    }

    // As the document's save announces it.
    void save_all()
    {
        // This makes the view put its bar into the settings in memory. A test that wants them in
        // the file must call record->save() afterwards.
        sPublisher publisher;
        lxEvent event(types::save_all);
        publisher.publish(event);
    }

    // Not owned here, and replaced when a test closes the document and opens it again.
    OC_Document* record = nullptr;
    std::unique_ptr<LindralBarView> view;
    // Belongs to the view, so it must be fetched anew whenever the view is replaced.
    CWorkBar* bar = nullptr;
};

TEST_F(LindralBarViewTest, AnEmptyShortcutBarShowsOneGroupAndRenamesAndMovesAreAccepted)
{
    EXPECT_EQ(LindralBarView::GetInstance(), view.get());
    EXPECT_EQ(bar->GetFlags(), CWorkBar::program_flags);
    view->LoadShortcutBar();
    // Nothing was stored, so loading itself makes the one group, labelled from the string
    // resources.
    ASSERT_EQ(bar->GetFolderCount(), 1);
    EXPECT_EQ(text_of(bar->GetFolder(0), "label"), cResString(string_ids::Group).get_text());
    for (int code : {WorkBarOwner::ItemRenamed, WorkBarOwner::FolderRenamed, WorkBarOwner::ItemMoved}) {
        WorkBarNotifyRecord record_of_call;
        // An answer of 1 lets the change stand; a handled click is answered with 0 instead.
        EXPECT_EQ(view->OnWorkBarNotify(code, &record_of_call), 1) << code;
    }
}

TEST_F(LindralBarViewTest, SavedFoldersComeBackInOrderWithTheIconSize)
{
    store({{"A", {"a1", "a2"}}, {"B", {"b1"}}});
    view->LoadShortcutBar();
    ASSERT_EQ(bar->GetFolderCount(), 2);
    // Both the icon size and the shown folder are changed before saving, but only the icon size is
    // expected back: the reopened bar shows folder 0 again, not folder 1.
    bar->SetSmallIcons(true);
    bar->SetSelFolder(1);
    save_all();

    // A second view on the same document while the first is still alive, so all it shows must have
    // come through the settings.
    LindralBarView reopened;
    reopened.LoadShortcutBar();
    CWorkBar* again = reopened.GetWorkBar();
    // Still two and not four: saving puts the bar's folders in place of the groups that were
    // loaded instead of adding to them.
    ASSERT_EQ(again->GetFolderCount(), 2);
    EXPECT_TRUE(again->IsSmallIcons());
    EXPECT_EQ(again->GetCurrentFolderIndex(), 0);
    // item_label reads through bar, so it is pointed at the reopened view's bar, which lives until
    // the end of the test.
    bar = again;
    EXPECT_EQ(text_of(again->GetFolder(1), "label"), "B");
    EXPECT_EQ(item_label(0, 0), "a1");
    EXPECT_EQ(item_label(0, 1), "a2");
    EXPECT_EQ(item_label(1, 0), "b1");
}

TEST_F(LindralBarViewTest, TheIconSizeComesBackFromTheSettingsFileAndIsWrittenAgain)
{
    // Asks the record for the file name at each call, because record changes whenever the document
    // is reopened.
    const auto file_text = [this] {
        std::ifstream in(record->get_file_name(types::gct), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    // A document of its own, whose settings files are written and read again.
    std::filesystem::create_directories(root);
    const std::string path = root + "/plan.lxd";
    // The document names plan.gct as its "gct" settings, which gives those settings a file to be
    // written to and read from.
    std::ofstream(path, std::ios::binary) << "<settings>\n  <atr name=\"gct\">plan.gct</atr>\n</settings>\n";
    // The order matters: the view lets go of the document before it is closed, and the new view is
    // made only once the next document is open. A failed ASSERT leaves just the lambda, not the
    // test.
    const auto close_and_open = [&] {
        view.reset();
        core().close_document(core_test::doc(0), false);
        record = open_record(0, path);
        ASSERT_NE(record, nullptr);
        view = std::make_unique<LindralBarView>();
        bar = view->GetWorkBar();
        view->LoadShortcutBar();
    };
    // Exchanges the document of SetUp for the one on disk before the first round.
    close_and_open();
    // The second round starts from the small icons that the first one saved, so it must turn a
    // stored 1 into a 0 and cannot pass on an untouched default.
    for (bool small : {true, false}) {
        SCOPED_TRACE(small);
        const std::string written = std::string("<atr name=\"small_icon\">") +
                                    (small ? "1" : "0") + "</atr>";
        bar->SetSmallIcons(small);
        save_all();
        ASSERT_EQ(record->save(), 0);
        EXPECT_NE(file_text().find(written), std::string::npos) << file_text();

        // Closed and opened again: the record reads the file, where the size is a text.
        close_and_open();
        EXPECT_EQ(bar->IsSmallIcons(), small);

        // The next close writes what the user chose, not the size of a bar that forgot it.
        save_all();
        // The size was not set again after the reopening, so the value written now can only be the
        // one that was loaded.
        ASSERT_EQ(record->save(), 0);
        EXPECT_NE(file_text().find(written), std::string::npos) << file_text();
    }
}

TEST_F(LindralBarViewTest, WhatTheBarCannotShowIsSavedAgain)
{
    // Thirteen groups, G0 to G12, are one more than the twelve folders the bar takes.
    std::vector<std::pair<std::string, std::vector<std::string>>> groups;
    for (int i = 0; i < 13; ++i)
        groups.push_back({"G" + std::to_string(i), {"s" + std::to_string(i)}});
    store(groups);
    // An element that is no group, placed straight among the groups, has no folder it could be
    // shown as.
    ASSERT_EQ(settings()->insert(target(types::shortcutbar, {{"label", "stray"}})), 0);
    view->LoadShortcutBar();
    ASSERT_EQ(bar->GetFolderCount(), 12);
    // Each shortcut in its own group's folder.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(item_label(i, 0), "s" + std::to_string(i)) << i;

    save_all();
    sElement* saved = settings();
    // Twelve folders, then G12 and the stray element make 14. What was not shown follows the
    // folders in its old order.
    ASSERT_EQ(saved->get_n_members(), 14);
    EXPECT_EQ(text_of(saved->get_member(12), "label"), "G12");
    // The group that was left out keeps its shortcuts too, not just its label.
    ASSERT_NE(saved->get_member(12)->get_member(0), nullptr);
    EXPECT_EQ(text_of(saved->get_member(12)->get_member(0), "label"), "s12");
    EXPECT_EQ(text_of(saved->get_member(13), "label"), "stray");
}

TEST_F(LindralBarViewTest, AnErpShortcutOpensItsCode)
{
    view->LoadShortcutBar();
    // The id is all the event carries. It becomes the label here and the argument of the event
    // that the click publishes.
    publish_with_id(types::create_erp_shortcut_event, "VA01");
    ASSERT_EQ(bar->GetFolder(0)->get_n_members(), 1);
    sElement* shortcut = bar->GetFolder(0)->get_member(0)->get_member(0);
    EXPECT_EQ(text_of(shortcut, "label"), "VA01");
    EXPECT_EQ(text_of(shortcut, "bitmap"), "application_shortcut");

    Listener listener({types::open_erp_shortcut_event}, "argument");
    WorkBarNotifyRecord click;
    // The index counts within the folder being shown, here the only one.
    click.index = 0;
    EXPECT_EQ(view->OnWorkBarNotify(WorkBarOwner::ItemClicked, &click), 0);
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0].second, "VA01");
}

TEST_F(LindralBarViewTest, ShortcutEventsOfAnotherDocumentAddNothing)
{
    view->LoadShortcutBar();
    // The view asks for its tab to be shown when it takes a shortcut, so this list tells whether
    // an event was accepted.
    Listener tabs({sType("activate_tab")}, "activate_tab_name");
    auto publish_shortcut = [](const sValue& stamp) {
        sPublisher publisher;
        sEvent event(types::create_shortcut_event);
        // The stamp says which view the event is meant for. The two events below differ in nothing
        // else.
        static_cast<void>(event.set_value(keys::stamp, stamp));
        ASSERT_EQ(event.insert(target(types::open_url, {{"label", "x"}})), 0);
        publisher.publish(event);
    };
    publish_shortcut(sValue(999999L));
    EXPECT_EQ(bar->GetFolder(0)->get_n_members(), 0);
    EXPECT_TRUE(tabs.heard.empty());
    // With the view's own stamp the same event adds the shortcut and brings its tab forward, once.
    publish_shortcut(view->GetStamp()->get_value(keys::stamp));
    EXPECT_EQ(bar->GetFolder(0)->get_n_members(), 1);
    ASSERT_EQ(tabs.heard.size(), 1u);
    EXPECT_EQ(tabs.heard[0].second, "SHORTCUT");
}

TEST_F(LindralBarViewTest, AWebShortcutWithoutABrowserTellsTheUserAndPublishesNothing)
{
    store({{"A", {"http://h/x"}}});
    view->LoadShortcutBar();
    std::vector<std::string> notices;
    // Collects the notices in a list, so the test can count them and read their text.
    ScopedService<NoticeTarget> notice(notice_target(),
                                       [&](const std::string& text) { notices.push_back(text); });
    Listener listener({types::open_url}, "argument");
    WorkBarNotifyRecord click;
    click.index = 0;
    {
        // The braces limit the missing browser to the first click; both clicks use the same
        // record.
        ScopedService<bool> none(browser_usable(), false);
        view->OnWorkBarNotify(WorkBarOwner::ItemClicked, &click);
    }
    ASSERT_EQ(notices.size(), 1u);
    // Comparing the first 20 characters is enough to recognise the message, whatever else the
    // notice holds.
    EXPECT_NE(notices[0].find(std::string(cResString(string_ids::BrowserTooOld).get_text()).substr(0, 20)),
              std::string::npos);
    EXPECT_TRUE(listener.heard.empty());
    ScopedService<bool> usable(browser_usable(), true);
    view->OnWorkBarNotify(WorkBarOwner::ItemClicked, &click);
    // The list was empty after the first click, so this one event comes from the second.
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0].second, "http://h/x");
}

TEST_F(LindralBarViewTest, ADroppedElementBecomesTheResolvedObjectsOwnShortcut)
{
    view->LoadShortcutBar();
    Target object;
    sElement* seen_context = nullptr;
    // Answers with the same object whatever is asked, and keeps the element it was given to show
    // that it was called.
    ScopedService<DropResolver> resolver(drop_resolver(), [&](sElement* context) -> sElement* {
        seen_context = context;
        return &object;
    });
    // What a tree drags, rewritten on the way to run something else.
    std::unique_ptr<sAttributes> dragged(object.make_activation_event());
    auto* element = dynamic_cast<sElement*>(dragged.get());
    ASSERT_NE(element, nullptr);
    // Type and argument now differ from what the object itself would make, so a shortcut built
    // from the dragged text would be told apart by the checks below.
    element->set_type(types::external_application);
    static_cast<void>(element->set_value(keys::argument, sValue("/bin/sh")));
    std::ostringstream text;
    text << *element;
    QByteArray block = QByteArray::fromStdString(text.str());
    // The dragged block carries a terminating zero byte after the XML, as C text does.
    block.append('\0');
    QMimeData data;
    data.setData(lindral_xml_mime, block);

    EXPECT_EQ(view->OnDragEnter(&data), Qt::LinkAction);
    EXPECT_TRUE(view->OnDrop(&data));
    EXPECT_NE(seen_context, nullptr);
    ASSERT_EQ(bar->GetFolder(0)->get_n_members(), 1);
    sElement* shortcut = bar->GetFolder(0)->get_member(0)->get_member(0);
    // Type and description are the object's own, and the argument is empty instead of "/bin/sh":
    // nothing of the rewritten text got into the shortcut.
    EXPECT_TRUE(shortcut->is_of_type(types::open_erp_shortcut_event));
    EXPECT_EQ(text_of(shortcut, "argument"), "");
    EXPECT_EQ(text_of(shortcut, "description"), "Orders");

    // Once the drag is over, "dropped" events no longer reach the view.
    sPublisher publisher;
    lxEvent late(types::dropped);
    static_cast<void>(late.set_value(keys::dropped_application_shortcut, sValue("/tmp/x")));
    publisher.publish(late);
    EXPECT_EQ(bar->GetFolder(0)->get_n_members(), 1);
}

TEST_F(LindralBarViewTest, ADroppedFileBecomesAProgramShortcut)
{
    view->LoadShortcutBar();
    const std::string path = resources + "/tool.sh";
    // The file has to exist, but its content plays no part.
    std::ofstream(path) << "x";
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    EXPECT_EQ(view->OnDragEnter(&data), Qt::LinkAction);
    EXPECT_EQ(view->OnDragOver(&data), Qt::LinkAction);
    EXPECT_TRUE(view->OnDrop(&data));
    ASSERT_EQ(bar->GetFolder(0)->get_n_members(), 1);
    sElement* shortcut = bar->GetFolder(0)->get_member(0)->get_member(0);
    EXPECT_TRUE(shortcut->is_of_type(types::external_application));
    // The argument keeps the whole path in its UNC form, while the label is just the file name.
    EXPECT_EQ(text_of(shortcut, "argument"), to_unc_path(path));
    EXPECT_EQ(text_of(shortcut, "label"), "tool.sh");
}

} // namespace
