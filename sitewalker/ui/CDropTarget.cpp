/*
 * Feeds the drags and drops of the watched widgets to a toolbar list. Qt's events arrive in
 * eventFilter, which turns them into DragEnter, DragOver, DragLeave and Drop: entering passes on
 * the dragged text, moving passes a point in the active tree along with the effect, and dropping
 * opens the text as a URL with the held buttons and keys added. No text is kept between these
 * calls; entering and dropping each read it from the mime data.
 */
#include "CDropTarget.h"

#include <sitewalker/core/AtomTreeView.h>
#include <sitewalker/core/UrlHelpers.h>
#include <sitewalker/core/WebMultiToolbar.h>
#include <sitewalker/core/WebToolBar.h>

#include <com/NavigatorInterfaces.h>

#include <QAbstractScrollArea>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QStringDecoder>
#include <QWidget>

#include <cstdio>

namespace {

constexpr const char* unicode_text_mime = "text/plain;charset=utf-8";
constexpr const char* wide_text_mime = "text/plain;charset=utf-16";
constexpr const char* plain_text_mime = "text/plain";

bool has_control_character(const std::string& text)
{
    // Without the cast, the bytes of a multi-byte UTF-8 character would be negative where char is
    // signed, and would count as below 0x20.
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return true;
    return false;
}

// The formats' texts end at their first NUL, as a text in global memory does.
std::string up_to_nul(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf('\0');
    return std::string(bytes.constData(), end < 0 ? bytes.size() : end);
}

std::uint32_t effect_of(Qt::DropActions actions)
{
    // The cast relies on the Effect constants having the same bits as Qt's drop actions, as does
    // the test of the proposed action in eventFilter.
    return static_cast<std::uint32_t>(actions.toInt()) &
           (CDropTarget::EffectCopy | CDropTarget::EffectMove | CDropTarget::EffectLink);
}

} // namespace

CDropTarget::CDropTarget(WebMultiToolbar& list, QWidget* window) : list(list)
{
    if (window)
        Watch(window);
}

CDropTarget::~CDropTarget()
{
    // A widget that died first has left a null pointer here; only the living ones are released.
    for (const QPointer<QWidget>& widget : watched)
        if (widget) {
            widget->removeEventFilter(this);
            widget->setAcceptDrops(false);
        }
}

void CDropTarget::RegisterTree(QWidget* viewport)
{
    if (viewport)
        Watch(viewport);
}

void CDropTarget::Watch(QWidget* widget)
{
    // Trees come and go while the target lives, so entries of dead widgets are dropped before one
    // is added.
    std::erase_if(watched, [](const QPointer<QWidget>& w) { return w.isNull(); });
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
    watched.emplace_back(widget);
}

// The first format present wins, even when its text is empty; nullopt means that none of the four
// was offered.
std::optional<std::string> CDropTarget::ReadDroppedText(const QMimeData& data)
{
    if (data.hasFormat(QLatin1String(weftline_mime)))
        return up_to_nul(data.data(QLatin1String(weftline_mime)));
    if (data.hasFormat(QLatin1String(unicode_text_mime)))
        return up_to_nul(QString::fromUtf8(data.data(QLatin1String(unicode_text_mime))).toUtf8());
    if (data.hasFormat(QLatin1String(wide_text_mime))) {
        // Converted before the cut at NUL: in UTF-16 an "a" is the bytes 61 and 00, so cutting the
        // raw bytes would end the text inside its first letter.
        QStringDecoder wide(QStringDecoder::Utf16);
        const QString text = wide.decode(data.data(QLatin1String(wide_text_mime)));
        return up_to_nul(text.toUtf8());
    }
    if (data.hasFormat(QLatin1String(plain_text_mime)))
        return up_to_nul(data.data(QLatin1String(plain_text_mime)));
    return std::nullopt;
}

int CDropTarget::KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    const std::pair<bool, int> flags[] = {
        {buttons.testFlag(Qt::LeftButton), KeyLeftButton},
        {buttons.testFlag(Qt::RightButton), KeyRightButton},
        {buttons.testFlag(Qt::MiddleButton), KeyMiddleButton},
        {modifiers.testFlag(Qt::ShiftModifier), KeyShift},
        {modifiers.testFlag(Qt::ControlModifier), KeyControl},
        {modifiers.testFlag(Qt::AltModifier), KeyAlt},
    };
    int state = 0;
    for (const auto& [set, key] : flags)
        if (set)
            state |= key;
    return state;
}

void CDropTarget::DragEnter(const QMimeData& data, std::uint32_t& effect)
{
    const std::optional<std::string> text = ReadDroppedText(data);
    list.DragEnter(text ? text->c_str() : nullptr);
    if (!text)
        effect = EffectNone;
}

void CDropTarget::DragOver(int x, int y, std::uint32_t& effect)
{
    list.DragOver(x, y, effect);
}

void CDropTarget::DragLeave()
{
    list.DragLeave();
}

void CDropTarget::Drop(const QMimeData& data, int key_state)
{
    const std::optional<std::string> text = ReadDroppedText(data);
    // A link never holds control characters; unencoded they would end the request line.
    if (!text || has_control_character(*text))
        return;
    const WebToolBar* toolbar = list.GetActiveToolbar();
    // Only a toolbar of version 3 gets the text as it is; for another version, or with no active
    // toolbar, it is percent-encoded.
    std::string url = toolbar && toolbar->GetVersionArgument() == 3 ? *text : PercentEncode(*text);
    if (key_state != 0) {
        // The fixed part takes 31 characters and an int at most 11, so 64 bytes hold the longest
        // result with its NUL.
        char modifier[64];
        std::snprintf(modifier, sizeof modifier, "?BUTTON=MODIFIER&MODIFIER_MASK=%d", key_state);
        url += modifier;
    }
    (void)list.OpenUrl(url, nullptr, nullptr);
}

QPoint CDropTarget::ToTreePoint(const QWidget& from, QPoint point) const
{
    // The event's point is relative to whichever watched widget got it, so it goes through screen
    // coordinates to the active tree's viewport. Without such a tree it stays unchanged.
    const WebToolBar* toolbar = list.GetActiveToolbar();
    auto* tree = toolbar ? dynamic_cast<QAbstractScrollArea*>(toolbar->GetTreeView()) : nullptr;
    if (!tree)
        return point;
    return tree->viewport()->mapFromGlobal(from.mapToGlobal(point));
}

bool CDropTarget::eventFilter(QObject* object, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Qt's enter event derives from its move event, so one cast serves both.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        std::uint32_t effect = effect_of(drag->possibleActions());
        bool entered_with_text = false;
        if (event->type() == QEvent::DragEnter && drag->mimeData()) {
            DragEnter(*drag->mimeData(), effect);
            // DragEnter clears the effect when there is no text, so a remaining effect proves
            // there was some. A source offering neither copy, move nor link also counts as
            // without.
            entered_with_text = effect != EffectNone;
        }
        if (effect != EffectNone) {
            const QPoint at = ToTreePoint(*widget, drag->position().toPoint());
            DragOver(at.x(), at.y(), effect);
        }
        // A drag that carries text is taken on entering even where it cannot drop: only a
        // taken entry brings the moves that find an atom that takes it.
        if (effect == EffectNone && entered_with_text) {
            drag->setDropAction(Qt::IgnoreAction);
            drag->accept();
        } else if (effect == EffectNone) {
            drag->ignore();
        } else {
            // The source's proposal stands if the effect allows it, else copy goes before move and
            // move before link: a proposed move with copy and link allowed becomes a copy.
            const Qt::DropAction proposed = drag->proposedAction();
            if (!(effect & static_cast<std::uint32_t>(proposed)))
                drag->setDropAction(effect & EffectCopy   ? Qt::CopyAction
                                    : effect & EffectMove ? Qt::MoveAction
                                                          : Qt::LinkAction);
            drag->accept();
        }
        return true;
    }
    case QEvent::DragLeave:
        DragLeave();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (drop->mimeData())
            Drop(*drop->mimeData(), KeyState(drop->buttons(), drop->modifiers()));
        drop->acceptProposedAction();
        return true;
    }
    default:
        return false;
    }
}
