/*
 * Presents the painted diagram to Qt's accessibility layer as a flat list of children, numbered
 * from 0. A number is a position in the list that symbols_of gathers afresh from the painter tree,
 * and counting, hit testing, focus and the parts themselves all number through that one walk, so
 * they agree. Parts keep the view and a number but no painter, since a rebuild replaces the
 * painters. Qt reaches this code through make_interface, which install registers.
 */
#include <diagrams/ProcessViewAccessible.h>

#include <diagrams/ControlPainter.h>
#include <diagrams/ProcessView.h>
#include <diagrams/TextPainter.h>
#include <diagrams/sActivityPainter.h>
#include <diagrams/sAnnotationPainter.h>
#include <diagrams/sStatePainter.h>

#include <model/bus/Vocabulary.h>

#include <QPointer>
#include <QStringList>
#include <QWindow>

#include <vector>

namespace {

// A missing model counts as zero, so a painter without one is neither visible nor selected.
bool reads_non_zero(const sElement* model, const sKey& key)
{
    return model && long(model->get_value(key)) != 0;
}

QString description_of(const sElement* model)
{
    const char* text =
        model ? static_cast<const char*>(model->get_value(keys::description)) : nullptr;
    return QString::fromUtf8(text ? text : "");
}

// The symbols a user sees: the shown painters of activities, states, controls and notes, parents
// before their children. Their labels, bitmaps, relations and the diagram itself are no symbols.
void collect_symbols(sElement* in, std::vector<sSymbolPainter*>& symbols)
{
    for (int i = 0; in && i < in->get_n_members(); ++i) {
        sElement* member = in->get_member(i);
        auto* painter = dynamic_cast<sSymbolPainter*>(member);
        if (painter && reads_non_zero(painter->get_model(), keys::is_visible) &&
            (dynamic_cast<sActivityPainter*>(painter) || dynamic_cast<sStatePainter*>(painter) ||
             dynamic_cast<ControlPainter*>(painter) || dynamic_cast<sAnnotationPainter*>(painter)))
            symbols.push_back(painter);
        // Runs for hidden members and for those that are no symbols too, so a visible symbol
        // nested in one is still listed. An activity holding a state, followed by a note, gives 0,
        // 1 and 2 in that order.
        collect_symbols(member, symbols);
    }
}

std::vector<sSymbolPainter*> symbols_of(const ProcessView& view)
{
    std::vector<sSymbolPainter*> symbols;
    collect_symbols(view.get_painter_root(), symbols);
    return symbols;
}

// The labels drawn on the symbol, in their order; a note's own text; else its description.
QString name_of(const sSymbolPainter& symbol)
{
    QStringList labels;
    // Looks at direct members only: the labels of a nested symbol belong to that symbol's name.
    // Visible labels "Check" and "10" give "Check, 10".
    for (int i = 0; i < symbol.get_n_members(); ++i) {
        const auto* label = dynamic_cast<const TextPainter*>(symbol.get_member(i));
        if (label && reads_non_zero(label->get_model(), keys::is_visible) &&
            !label->get_text().isEmpty())
            labels.append(label->get_text());
    }
    return labels.isEmpty() ? description_of(symbol.get_model())
                            : labels.join(QStringLiteral(", "));
}

// In diagram units: the symbol's bounding rectangle, known before it is first drawn.
QRect logical_rect(const sSymbolPainter& symbol)
{
    return QRect(symbol.get_x(), symbol.get_y(), symbol.get_width(), symbol.get_height());
}

// In the viewport's pixels.
QRect shown_rect(const ProcessView& view, const sSymbolPainter& symbol)
{
    // Rounds outwards, so a partly covered pixel counts. At half size without any offset, x 11 and
    // width 10 map to 5.5 up to 10.5, which becomes x 5 and width 6.
    return view.device_transform().mapRect(QRectF(logical_rect(symbol))).toAlignedRect();
}

// A symbol of the view, by its number; owned by Qt's cache.
class SymbolPart : public QAccessibleInterface
{
public:
    SymbolPart(ProcessView* view, int index) : view(view), index(index) {}

    // Null once the view is destroyed or when a rebuilt diagram has too few symbols for the
    // number. Otherwise the answer is whichever symbol holds the number now, perhaps another than
    // at the last call.
    sSymbolPainter* symbol() const
    {
        if (!view)
            return nullptr;
        const std::vector<sSymbolPainter*> symbols = symbols_of(*view);
        return index < int(symbols.size()) ? symbols[std::size_t(index)] : nullptr;
    }

    bool isValid() const override { return symbol() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view ? view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        return view ? QAccessible::queryAccessibleInterface(view.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::Graphic; }

    QString text(QAccessible::Text t) const override
    {
        const sSymbolPainter* shown = symbol();
        return t == QAccessible::Name && shown ? name_of(*shown) : QString();
    }

    QRect rect() const override
    {
        const sSymbolPainter* shown = symbol();
        if (!shown)
            return {};
        const QRect r = shown_rect(*view, *shown);
        // shown_rect is relative to the viewport, not the view, so the viewport has to do the
        // mapping to the screen.
        return QRect(view->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        sSymbolPainter* shown = symbol();
        if (!shown) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.selected = reads_non_zero(shown->get_model(), keys::is_selected);
        // Several symbols can be selected, but only the one GetFirstSelected answers is focused,
        // which keeps this in step with focusChild.
        s.focused = s.selected && view->hasFocus() && view->GetFirstSelected() == shown;
        // A symbol scrolled out of the viewport is offscreen; invisible is kept for a view that is
        // itself not visible.
        if (!view->isVisible())
            s.invisible = true;
        else if (!shown_rect(*view, *shown).intersects(view->viewport()->rect()))
            s.offscreen = true;
        return s;
    }

    const QPointer<ProcessView> view;
    const int index;
};

// Qt asks with the class name of the object and then of its base classes, so a class derived from
// ProcessView is served as well. Null leaves the object to other factories.
QAccessibleInterface* make_interface(const QString& class_name, QObject* object)
{
    if (class_name != QLatin1String("ProcessView"))
        return nullptr;
    auto* view = qobject_cast<ProcessView*>(object);
    return view ? new ProcessViewAccessible(view) : nullptr;
}

} // namespace

ProcessViewAccessible::ProcessViewAccessible(ProcessView* view) : QAccessibleWidget(view) {}

void ProcessViewAccessible::install()
{
    QAccessible::installFactory(make_interface);
}

ProcessView* ProcessViewAccessible::view() const
{
    return static_cast<ProcessView*>(widget());
}

int ProcessViewAccessible::childCount() const
{
    return int(symbols_of(*view()).size());
}

QAccessibleInterface* ProcessViewAccessible::child(int index) const
{
    // With three symbols, 0 to 2 pass while -1 and 3 give null, so no part is made for a number
    // without a symbol.
    if (index < 0 || index >= childCount())
        return nullptr;
    return parts.get(index, [&] { return new SymbolPart(view(), index); });
}

int ProcessViewAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* part = dynamic_cast<const SymbolPart*>(child);
    // A foreign interface, a part of another view and a part whose symbol has gone all answer -1.
    return part && part->view == view() && part->isValid() ? part->index : -1;
}

QAccessibleInterface* ProcessViewAccessible::childAt(int x, int y) const
{
    // Brings the screen point into the pixels shown_rect uses. The test is against bounding
    // rectangles, and since parents precede their children in the list, the backward search finds
    // a nested symbol before the one around it.
    const QPoint point = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const std::vector<sSymbolPainter*> symbols = symbols_of(*view());
    // The symbol drawn last lies on top.
    for (int i = int(symbols.size()) - 1; i >= 0; --i)
        if (shown_rect(*view(), *symbols[std::size_t(i)]).contains(point))
            return child(i);
    return nullptr;
}

QAccessibleInterface* ProcessViewAccessible::focusChild() const
{
    if (!view()->hasFocus())
        return nullptr;
    const sPainter* first = view()->GetFirstSelected();
    const std::vector<sSymbolPainter*> symbols = symbols_of(*view());
    // Nothing matches when no element is selected or when the selected painter is not among the
    // listed symbols; the view then reports no focused child.
    for (std::size_t i = 0; i < symbols.size(); ++i)
        if (symbols[i] == first)
            return child(int(i));
    return nullptr;
}
