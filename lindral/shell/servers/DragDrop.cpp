/*
 * Carries model elements out of the views and into them by drag and drop. On the way out, an event
 * whose stamp matches the enabler's reference becomes tagged text and goes to a replaceable drag
 * runner. On the way in, the event filter routes a widget's drag events, and the enter step alone
 * classifies the data, leaving effect, key and value in the object. Move and drop work from that
 * stored state and ignore the data passed to them, so an enter must come first.
 */
#include <shell/servers/DragDrop.h>

#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <model/core/CoreObject.h>
#include <model/core/DocumentStamper.h>
#include <model/core/ObjectContainer.h>
#include <model/core/lxEvent.h>
#include <model/core/lxEventFactory.h>

#include <com/NavigatorInterfaces.h>

#include <kesto/TaggedElementReceiver.h>
#include <kesto/TaggedFileReader.h>
#include <kesto/sElementWriter.h>

#include <platform/AsciiText.h>

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <sstream>
#include <string_view>

namespace {

// The text of a dragged block: up to its first NUL, and never past its size.
std::string block_text(const QByteArray& data)
{
    const char* begin = data.constData();
    const char* end = begin + data.size();
    return std::string(begin, std::find(begin, end, '\0'));
}

// Accepts the drag or the drop with `action`, or refuses it.
void answer(QDropEvent* event, bool accepted, Qt::DropAction action)
{
    if (accepted) {
        event->setDropAction(action);
        event->accept();
    } else {
        event->ignore();
    }
}

// The dragged URLs as a list of files: only when every one names a local file. A web link that
// a browser drags is no file, and no shortcut or document can be made of it.
QList<QUrl> file_list(const QMimeData* data)
{
    QList<QUrl> urls = data->hasUrls() ? data->urls() : QList<QUrl>();
    for (const QUrl& url : urls)
        if (!url.isLocalFile())
            return {};
    return urls;
}

bool has_extension(std::string_view path, std::string_view extension)
{
    // The size test comes first because the subtraction would wrap for a path shorter than the
    // extension. For "a.LXD" and ".lxd" the tail starts at 5 - 4 = 1 and matches.
    return path.size() >= extension.size() &&
           ascii_equal_ignoring_case(path.substr(path.size() - extension.size()), extension);
}

} // namespace

Service<DragRunner>& drag_runner()
{
    static Service<DragRunner> service([](std::unique_ptr<QMimeData> data,
                                          Qt::DropActions allowed) {
        QWidget* source = QApplication::widgetAt(QCursor::pos());
        if (!source)
            source = QApplication::activeWindow();
        // With no widget to start from, the unique_ptr still owns the data and frees it on return.
        if (!source)
            return;
        auto* drag = new QDrag(source);
        // setMimeData takes ownership, hence the release(); exec then returns only when the drag
        // has ended.
        drag->setMimeData(data.release());
        drag->exec(allowed, Qt::LinkAction);
        drag->deleteLater();
    });
    return service;
}

Service<DropResolver>& drop_resolver()
{
    static Service<DropResolver> service([](sElement* context) -> sElement* {
        OC_Document* active =
            ObjectCore::exists() ? ObjectCore::instance().get_active_document() : nullptr;
        return active ? resolve_context(active->get_container(), context) : nullptr;
    });
    return service;
}

// ---- DragEnabler

DragEnabler::DragEnabler()
{
    // The subscription names no publisher, so process() tells documents apart by the stamp. The
    // reference is stamped only here, so the enabler must be made while its own document is
    // active.
    subscribe(types::drag_xml_event, nullptr);
    DocumentStamper::stamp_with_active(&reference);
}

DragEnabler::~DragEnabler() = default;

void DragEnabler::process(sEvent& event)
{
    if (event.get_type() != types::drag_xml_event ||
        !DocumentStamper::same_stamp(&event, &reference))
        return;
    sElement* element = event.get_member(0);
    if (!element)
        return;
    std::ostringstream text;
    text << *element;
    QByteArray block = QByteArray::fromStdString(text.str());
    // The NUL is part of the block: 40 bytes of text make 41, and block_text() cuts at it on the
    // receiving side.
    block.append('\0');
    auto data = std::make_unique<QMimeData>();
    data->setData(lindral_xml_mime, block);
    if (const DragRunner& run = drag_runner().get())
        run(std::move(data), Qt::LinkAction);
}

// ---- DropEnabler

DropEnabler::DropEnabler() : key(keys::unknown) {}

DropEnabler::~DropEnabler() = default;

sEvent* DropEnabler::create_event(const sType& type)
{
    return new lxEvent(type);
}

void DropEnabler::Register(QWidget* window, int drop_kind)
{
    kind = drop_kind;
    if (!window)
        return;
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

void DropEnabler::reset()
{
    key = keys::unknown;
    value.clear();
    effect = Qt::IgnoreAction;
}

// Tries the view's own kind first; data that does not fit it can still be taken by the last file
// branch. The early returns leave the effect at Qt::IgnoreAction and publish nothing.
Qt::DropAction DropEnabler::DragEnter(const QMimeData* data)
{
    reset();
    if (!data)
        return effect;
    if (kind == link_item && data->hasFormat(weftline_mime)) {
        effect = Qt::CopyAction;
        key = keys::dropped_kvnp;
        value = "kvnp";
    } else if (kind == xml && data->hasFormat(lindral_xml_mime)) {
        effect = Qt::LinkAction;
        key = keys::dropped_xml;
        value = block_text(data->data(lindral_xml_mime));
    } else if (kind == text && data->hasText()) {
        effect = Qt::LinkAction;
        const std::string dragged = block_text(data->text().toUtf8());
        // This test comes before the element test, so text holding both marks gets the kvnp key.
        // The value is then the fixed word, not the dragged text.
        if (dragged.find("kvnp") != std::string::npos) {
            key = keys::dropped_kvnp;
            value = "kvnp";
        } else if (dragged.find("<atr name=") != std::string::npos) {
            key = keys::dropped_xml;
            value = dragged;
        } else {
            key = keys::dropped_text;
            value = dragged;
        }
    } else if (kind == files && !file_list(data).isEmpty()) {
        effect = Qt::LinkAction;
        // Each pass overwrites key and value, so the last file decides: "a.tpd" followed by
        // "b.txt" is announced as keys::filename with the path of "b.txt".
        for (const QUrl& url : file_list(data)) {
            const std::string path = url.toLocalFile().toStdString();
            key = has_extension(path, ".tpd")   ? keys::dropped_process
                  : has_extension(path, ".lxd") ? keys::dropped_lindraldoc
                                                : keys::filename;
            value = path;
        }
    } else if (!file_list(data).isEmpty()) {
        const QList<QUrl> urls = file_list(data);
        if (urls.size() != 1)
            return effect;
        effect = Qt::LinkAction;
        key = keys::dropped_application_shortcut;
        value = urls.front().toLocalFile().toStdString();
    } else {
        return effect;
    }
    publish_event(types::start_drag, key, sValue(value.c_str()));
    return effect;
}

void DropEnabler::DragLeave()
{
    reset();
    publish_event(types::end_drag, keys::unknown, sValue(""));
}

Qt::DropAction DropEnabler::DragOver(const QMimeData*)
{
    return effect;
}

Qt::DropAction DropEnabler::DragScroll()
{
    return Qt::LinkAction;
}

bool DropEnabler::Drop(const QMimeData*)
{
    // The value stored at enter is parsed whatever its key is. One that yields no element skips
    // the check below and is published as it stands.
    if (!value.empty()) {
        // A dropped element must name an object of the active document the user may reach.
        sElement* metamodel = ObjectCore::exists() ? ObjectCore::instance().get_metamodel() : nullptr;
        // The factory and `read` are declared before the receiver and reader that point to them,
        // so they are destroyed after them.
        lxEventFactory factory;
        sElement read;
        TaggedElementReceiver receiver(&factory, metamodel, &read, 1, nullptr);
        TaggedFileReader reader(&receiver);
        std::istringstream in(value);
        static_cast<void>(reader.read(in));
        if (sElement* first = read.get_member(0)) {
            const DropResolver& resolve = drop_resolver().get();
            // A missing resolver, an unresolved context and an is_authorized of 2 all refuse the
            // drop before "dropped" is published.
            sElement* object = resolve ? resolve(first->get_member(types::context)) : nullptr;
            if (!object || number_of(object, keys::is_authorized) == 2)
                return false;
        }
    }
    if (key == keys::unknown)
        return false;
    publish_event(types::dropped, key, sValue(value.c_str()));
    return true;
}

bool DropEnabler::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event); // an enter event is a move event too
        const Qt::DropAction found = event->type() == QEvent::DragEnter
                                         ? DragEnter(move->mimeData())
                                         : DragOver(move->mimeData());
        // The source must offer the action too: DragEnabler allows only Qt::LinkAction, which is
        // also the effect an xml view gives its element.
        answer(move, found != Qt::IgnoreAction && (move->possibleActions() & found), found);
        return true;
    }
    case QEvent::DragLeave:
        DragLeave();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const Qt::DropAction found = effect;
        answer(drop, Drop(drop->mimeData()), found);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
