// Drag and drop with real widgets on the offscreen screen: what a view of each kind makes of the
// data dragged over it, the events it publishes, the drops it refuses, and the drag an element's
// "drag_xml_event" starts.
#include <shell/servers/DragDrop.h>

#include <model/bus/Vocabulary.h>
#include <model/core/DocumentStamper.h>
#include <model/core/lxEvent.h>

#include <com/NavigatorInterfaces.h>

#include <kesto/sElementWriter.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Stamps with the number of the document the test makes active.
class Stamper : public DocumentStamper
{
public:
    // Writes the number that is active at the moment of the call, so a test changes the document
    // just by setting active.
    void stamp(sElement* element) override
    {
        static_cast<void>(element->set_value(keys::stamp, sValue(long(active))));
    }
    int active = 1;
};

// Records what a drop target announces: event type, key and value.
class Announcements : public sSubscriber
{
public:
    Announcements()
    {
        for (const sType* type : {&types::start_drag, &types::end_drag, &types::dropped})
            subscribe(*type, nullptr);
    }
    // Turns an event into "type key=value". The loop doesn't stop at the first hit, so if an event
    // carried several of the keys the last in the list would be shown; one with none of them gives
    // "none=".
    void process(sEvent& event) override
    {
        std::string key = "none", value;
        for (const sKey* k : {&keys::dropped_kvnp, &keys::dropped_xml, &keys::dropped_text,
                              &keys::dropped_process, &keys::dropped_lindraldoc, &keys::filename,
                              &keys::dropped_application_shortcut, &keys::unknown})
            if (event.has_value(*k, 0)) {
                key = static_cast<const char*>(*k);
                value = event.get_value(*k).get_string();
            }
        seen.push_back(std::string(static_cast<const char*>(event.get_type())) + " " + key + "=" +
                       value);
    }
    std::vector<std::string> seen;
};

class DragDropTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous_stamper = document_stamper().install(&stamper);
        // Finds the object by the id of the dragged context. A missing context and an unknown id,
        // such as "nowhere", both give null, which the drop has to treat as a refusal.
        previous_resolver = drop_resolver().install([this](sElement* context) -> sElement* {
            if (!context)
                return nullptr;
            const std::string id = context->get_value(keys::id).get_string();
            for (auto& object : objects)
                if (object->get_value(keys::id).get_string() == id)
                    return object.get();
            return nullptr;
        });
        // Takes the place of the real drag, so no mouse is needed, and keeps the data and the
        // allowed actions for the test to compare.
        previous_runner = drag_runner().install(
            [this](std::unique_ptr<QMimeData> data, Qt::DropActions allowed) {
                dragged.push_back(data->data(lindral_xml_mime));
                actions.push_back(allowed);
            });
        // The back end's answers give the mark as a text; the program's own code stores a number.
        add_object("open", sValue("1"));
        add_object("closed", sValue("2"));
        add_object("open_number", sValue(1L));
        add_object("closed_number", sValue(2L));
    }
    // The providers capture the fixture or point to its stamper, so they are replaced before its
    // members are destroyed.
    void TearDown() override
    {
        drag_runner().install(previous_runner);
        drop_resolver().install(previous_resolver);
        document_stamper().install(previous_stamper);
    }
    // Adds a target that the resolver can find. In the tests, 1 in is_authorized lets the drop
    // through and 2 refuses it, whether stored as a text or as a number.
    void add_object(const char* id, const sValue& authorized)
    {
        auto object = std::make_unique<sElement>(types::context);
        static_cast<void>(object->set_value(keys::id, sValue(id)));
        static_cast<void>(object->set_value(sKey("is_authorized"), authorized));
        objects.push_back(std::move(object));
    }
    // Enters the widget with the data, as the window system delivers a drag; the effect offered.
    static Qt::DropAction enter(QWidget& widget, QMimeData& data)
    {
        QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
        // A refused event may still carry a proposed action, so its action counts only if the
        // event was accepted.
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    }
    // The event goes straight to the widget with no enter before it, which lets a test send a drop
    // that no drag has announced.
    static bool drop(QWidget& widget, QMimeData& data)
    {
        QDropEvent event(QPointF(5, 5), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
        return event.isAccepted();
    }
    static void leave(QWidget& widget)
    {
        QDragLeaveEvent event;
        QCoreApplication::sendEvent(&widget, &event);
    }
    static std::unique_ptr<QMimeData> files(std::initializer_list<const char*> paths)
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const char* path : paths)
            urls.push_back(QUrl::fromLocalFile(path));
        data->setUrls(urls);
        return data;
    }
    // Differs from files() only in the scheme: both carry a list of addresses, but these are not
    // local files.
    static std::unique_ptr<QMimeData> web_link(const char* url)
    {
        auto data = std::make_unique<QMimeData>();
        data->setUrls({QUrl(QString::fromUtf8(url))});
        return data;
    }
    // Gives the text of an open_url element around a context with this id, the form the drop hands
    // to the resolver. It is written by the same operator as the program's elements, so it can be
    // compared with what is announced.
    static std::string element_text(const char* id)
    {
        sElement shortcut(types::open_url);
        auto* context = new sElement(types::context);
        static_cast<void>(context->set_value(keys::id, sValue(id)));
        static_cast<void>(shortcut.insert(context));
        std::ostringstream text;
        text << shortcut;
        return text.str();
    }

    Stamper stamper;
    DocumentStamper* previous_stamper = nullptr;
    DropResolver previous_resolver;
    DragRunner previous_runner;
    // The elements are held by pointer, so an address returned by the resolver stays valid when
    // the vector grows.
    std::vector<std::unique_ptr<sElement>> objects;
    std::vector<QByteArray> dragged;
    std::vector<Qt::DropActions> actions;
};

TEST_F(DragDropTest, EachKindClassifiesWhatItIsOffered)
{
    auto xml = std::make_unique<QMimeData>();
    // The length 5 takes in the closing NUL after the four characters of "<x/>"; the announced
    // value has to come without it.
    xml->setData(lindral_xml_mime, QByteArray("<x/>\0", 5));
    auto link_item = std::make_unique<QMimeData>();
    link_item->setData(weftline_mime, "item");
    const auto text = [](const char* t) {
        auto data = std::make_unique<QMimeData>();
        data->setText(t);
        return data;
    };
    struct Case
    {
        int kind;
        std::unique_ptr<QMimeData> data;
        Qt::DropAction effect;
        std::string announced; // empty: nothing
    };
    // The kind decides what is accepted: plain words pass for 3 but not for 1. Among several files
    // kind 4 announces the last, /d/c.txt. Only the extension counts, in any case, so "plan.LXD"
    // is a document while the "lxd" in "/lxdata/report.txt" means nothing. For kind 1, a file
    // without an extension is an application shortcut.
    Case cases[] = {
        {1, std::move(xml), Qt::LinkAction, "start_drag dropped_xml=<x/>"},
        {2, std::move(link_item), Qt::CopyAction, "start_drag dropped_kvnp=kvnp"},
        {3, text("see kvnp://a here"), Qt::LinkAction, "start_drag dropped_kvnp=kvnp"},
        {3, text("<atr name=\"id\">"), Qt::LinkAction, "start_drag dropped_xml=<atr name=\"id\">"},
        {3, text("plain words"), Qt::LinkAction, "start_drag dropped_text=plain words"},
        {4, files({"/d/a.tpd", "/d/b.lxd", "/d/c.txt"}), Qt::LinkAction,
         "start_drag filename=/d/c.txt"},
        {4, files({"/lxdata/report.txt"}), Qt::LinkAction, "start_drag filename=/lxdata/report.txt"},
        {4, files({"/d/plan.LXD"}), Qt::LinkAction, "start_drag dropped_lindraldoc=/d/plan.LXD"},
        {4, files({"/d/flow.Tpd"}), Qt::LinkAction, "start_drag dropped_process=/d/flow.Tpd"},
        {1, files({"/d/a.txt", "/d/b.txt"}), Qt::IgnoreAction, ""},
        {1, files({"/d/tool"}), Qt::LinkAction, "start_drag dropped_application_shortcut=/d/tool"},
        {1, text("words"), Qt::IgnoreAction, ""},
        // A browser's web link is no file.
        {1, web_link("http://intranet.example/apps/invoices.html"), Qt::IgnoreAction, ""},
        {4, web_link("http://intranet.example/apps/invoices.html"), Qt::IgnoreAction, ""},
    };
    for (Case& c : cases) {
        // Each case gets a new view and target, so nothing remembered from one drag can affect the
        // next.
        QWidget view;
        DropEnabler target;
        target.Register(&view, c.kind);
        Announcements heard;
        EXPECT_EQ(enter(view, *c.data), c.effect) << c.kind << " " << c.announced;
        // The list must match whole: exactly one announcement for accepted data and none at all
        // for refused data.
        EXPECT_EQ(heard.seen, c.announced.empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{c.announced});
    }
}

TEST_F(DragDropTest, DropsPublishOnlyWhatTheyResolveTo)
{
    const auto xml_of = [](const std::string& text) {
        auto data = std::make_unique<QMimeData>();
        QByteArray block = QByteArray::fromStdString(text);
        block.append('\0');
        data->setData(lindral_xml_mime, block);
        return data;
    };
    QWidget view;
    DropEnabler target;
    // One target serves all the cases, so a refused drop must not keep the next drag from being
    // accepted.
    target.Register(&view, 1);
    struct Case
    {
        const char* id;
        bool dropped;
    } cases[] = {{"open", true},          {"closed", false},        {"nowhere", false},
                 {"open_number", true},   {"closed_number", false}};
    for (const Case& c : cases) {
        const std::string text = element_text(c.id);
        auto data = xml_of(text);
        Announcements heard;
        // Entering succeeds even for the closed and the unknown object; whether the target may be
        // used is decided only at the drop.
        ASSERT_EQ(enter(view, *data), Qt::LinkAction);
        EXPECT_EQ(drop(view, *data), c.dropped) << c.id;
        // Entering announces start_drag, and a successful drop adds one more event. That makes 2
        // for "open" and leaves 1 for "closed".
        EXPECT_EQ(heard.seen.size(), c.dropped ? 2u : 1u) << c.id;
        if (c.dropped) {
            EXPECT_EQ(heard.seen.back(), "dropped dropped_xml=" + text);
        }
    }
    // Leaving forgets the drag: a drop without a new enter does nothing.
    auto data = xml_of(element_text("open"));
    ASSERT_EQ(enter(view, *data), Qt::LinkAction);
    leave(view);
    // Made only after the leave, so it hears nothing but what the drop itself would publish.
    Announcements heard;
    EXPECT_FALSE(drop(view, *data));
    EXPECT_TRUE(heard.seen.empty());
    // The target is back in the state it has without a drag, with no key left over for a later
    // drop.
    EXPECT_EQ(target.drop_key(), keys::unknown);
}

TEST_F(DragDropTest, ABlockWithoutItsNulIsReadWithinItsSize)
{
    // The block is cut from a larger buffer whose bytes after it must not be read.
    QByteArray buffer(4096 + 16, 'y');
    buffer.fill('x', 4096);
    // fromRawData refers to the bytes of buffer without copying them, so buffer has to stay alive
    // and unchanged while the block is in use.
    const QByteArray block = QByteArray::fromRawData(buffer.constData(), 4096);
    auto data = std::make_unique<QMimeData>();
    data->setData(lindral_xml_mime, block);
    QWidget view;
    DropEnabler target;
    target.Register(&view, 1);
    ASSERT_EQ(enter(view, *data), Qt::LinkAction);
    // There is no NUL within the block, so its size has to end the value: all 4096 characters, and
    // none beyond them.
    EXPECT_EQ(target.drop_value(), std::string(4096, 'x'));
}

TEST_F(DragDropTest, AnElementOfThisDocumentIsDraggedForLinkingOnly)
{
    DragEnabler enabler; // made while document 1 is active
    sPublisher tree;
    // The same element is published once under document 1 and once under document 2. Only one drag
    // may come of it, so the enabler has to pass over the document it was not made for.
    for (int document : {1, 2}) {
        stamper.active = document;
        lxEvent event(types::drag_xml_event);
        auto* element = new sElement(types::open_url);
        static_cast<void>(element->set_value(keys::url, sValue("http://h/x")));
        ASSERT_EQ(event.insert(element), 0);
        tree.publish(event);
    }
    lxEvent empty(types::drag_xml_event); // no element: nothing to drag
    stamper.active = 1;
    tree.publish(empty);
    // Three events were published and one drag was started, the one for document 1 with an
    // element.
    ASSERT_EQ(dragged.size(), 1u);
    sElement expected(types::open_url);
    static_cast<void>(expected.set_value(keys::url, sValue("http://h/x")));
    std::ostringstream text;
    text << expected;
    // The block ends with a NUL after the element's text, the same form that the drop tests feed
    // to a target.
    EXPECT_EQ(dragged[0], QByteArray::fromStdString(text.str()) + QByteArray(1, '\0'));
    // Linking is the only action on offer, so a target can't ask for the element to be copied or
    // moved.
    EXPECT_EQ(actions[0], Qt::DropActions(Qt::LinkAction));
}

} // namespace
