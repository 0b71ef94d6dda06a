/*
 * Turns a label element of the model into text with a size and a place. init reads the text, font
 * and flags; make_region, which needs a canvas to measure on, then works out the geometry that
 * paint uses. A label on a relation is placed from the relation's points, others by the base class
 * or in the box of their symbol.
 */
#include "TextPainter.h"

#include "ModelUnits.h"
#include "PainterRegion.h"
#include "sCanvas.h"
#include "sRelationPainter.h"

#include <model/bus/InternedWord.h>
#include <model/bus/Vocabulary.h>

#include <cstring>

namespace {

constexpr auto& has_max_width_key = interned_word<sKey, "has_max_width">;

bool equals(const sValue& value, const char* want)
{
    const char* text = value;
    return text && std::strcmp(text, want) == 0;
}

} // namespace

void TextPainter::init(sElement* from)
{
    if (!from)
        return;
    model = from;
    const char* link = from->get_value(keys::link_name);
    text.clear();
    // The link names an attribute of the parent: "description" shows the parent's description.
    // Without a parent or a link the text stays empty.
    if (sElement* owner = from->get_parent(); owner && link && *link)
        text = QString::fromUtf8(static_cast<const char*>(owner->get_value(sKey(link))));
    font.read(*from);
    fill_colour =
        std::make_unique<sColour>(static_cast<const char*>(from->get_value(keys::lindral_color)));
    middle = equals(from->get_value(keys::position_type), "BySide") &&
             equals(from->get_value(keys::position_side), "middle");
    is_framed = long(from->get_value(keys::is_framed)) != 0;
    x = y = width = height = 0;
    has_max_width = long(from->get_value(has_max_width_key())) != 0;
}

void TextPainter::make_region(sCanvas& canvas)
{
    // Size comes first, because set_position centres a relation's label by its width and height.
    set_size(model, &canvas);
    set_position(model);
    const int grow = is_framed ? 2 : 0;
    // Summed in 64 bits, as x + width could overflow an int.
    set_region(
        painter_region::rectangle(x, y, (long long)x + width + grow, (long long)y + height + grow));
}

void TextPainter::set_size(sElement* from, sCanvas* canvas)
{
    if (!canvas || !from)
        return;
    // Takes precedence over a maximum width: the label gets the whole box of its symbol.
    if (sSymbolPainter* parent = parent_symbol(); middle && parent) {
        width = parent->get_width();
        height = parent->get_height();
    } else if (has_max_width) {
        // Set before measuring, as the wrapped measurement is handed this width.
        width = model_units::read(*from, keys::size_width);
        canvas->measure_wrapped_text(width, height, text, &font);
    } else
        canvas->measure_text(width, height, text, &font);
}

void TextPainter::set_position(sElement* from)
{
    if (!from)
        return;
    auto* relation = dynamic_cast<sRelationPainter*>(get_parent());
    if (!relation) {
        sSymbolPainter::set_position(from);
        return;
    }
    const int px = model_units::read(*from, keys::position_x);
    const int py = model_units::read(*from, keys::position_y);
    // On release 4, and along a relation too short to give a segment, the position stands.
    x = px;
    y = py;
    const auto& release4 = active_release4().get();
    if (release4 && release4())
        return;
    const std::vector<QPoint>& p = relation->get_points();
    const int count = int(p.size());
    if (count < 2)
        return;
    // Picks the segment the label sits by. Two points give the first and their midpoint, three
    // give p[0] and p[1], four p[0] and p[1], five p[1] and p[2].
    const int n = count - 2;
    QPoint anchor, mid;
    if (n == 0) {
        anchor = p[0];
        mid = QPoint((p[0].x() + p[1].x()) / 2, (p[0].y() + p[1].y()) / 2);
    } else if (n == 1) {
        anchor = p[0];
        mid = p[1];
    } else {
        const int m = n / 2;
        anchor = count % 2 ? p[m] : p[m - 1];
        mid = count % 2 ? p[m + 1] : p[m];
    }
    const auto corners = arrow_points(anchor, mid, 2 * py, -px);
    // Without corners the stored position set above remains.
    if (!corners)
        return;
    // Centres the label on the corner: at 100 with width 40, x becomes 80.
    x = corners->second.x() - width / 2;
    y = corners->second.y() - height / 2;
}

void TextPainter::paint(sCanvas& canvas)
{
    // A framed label with a maximum width goes to the text box below, which is given its width.
    if (is_framed && !has_max_width)
        canvas.draw_label(text, x + 2, y, &font, nullptr, 0, fill_colour.get());
    else if (middle || has_max_width)
        canvas.draw_text_box(text, x, y, x + width, y + height, &font, fill_colour.get());
    else
        canvas.text_out(text, x, y, &font);
}
