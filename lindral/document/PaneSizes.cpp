/*
 * Converts between splitter cell sizes and the per-document settings that remember them. Saving
 * writes the sizes as given, in whatever scale the splitters had; restoring uses only their ratio
 * to each other, so a layout saved in one window size fits another. Both directions must use the
 * same pane and key pairs, since these alone connect them.
 */
#include <document/PaneSizes.h>

#include <model/bus/Vocabulary.h>
#include <document/OC_Document.h>

#include <kesto/sElement.h>

#include <algorithm>

namespace {

sElement* pane_settings(OC_Document& record, const sType& pane)
{
    return record.get_settings(types::gct, {pane});
}

void store(OC_Document& record, const sType& pane, const sKey& key, int size)
{
    static_cast<void>(pane_settings(record, pane)->set_value(key, sValue(size)));
}

// An empty value reads as 0, and so does a negative one: a size below nothing would give a pane
// a negative share of the window.
double stored(OC_Document& record, const sType& pane, const sKey& key)
{
    return std::max(double(pane_settings(record, pane)->get_value(key)), 0.0);
}

// trunc(total * share) / 100, the product taken as a floating value.
int percent(int total, double share)
{
    // Both steps drop fractions: a total of 1003 gives 100, 300 and 601 for shares of 10, 30 and
    // 60, so the parts can add up to slightly less than the total.
    return int(total * share) / 100;
}

} // namespace

void SavePaneSizes(OC_Document& record, const std::vector<PaneCell>& columns,
                   const std::vector<PaneCell>& rows)
{
    for (const PaneCell& column : columns) {
        switch (column.view) {
        case PaneView::work_bar:
            store(record, types::shortcutbar, keys::size_width, column.size);
            break;
        case PaneView::navigation:
            store(record, types::navigation_pane, keys::size_width, column.size);
            break;
        case PaneView::inner_splitter:
            // The inner splitter's column width shares the information pane's settings with that
            // pane's row height; the keys keep the two apart.
            store(record, types::information_pane, keys::size_width, column.size);
            break;
        default:
            break;
        }
    }
    for (const PaneCell& row : rows) {
        if (row.view == PaneView::information)
            store(record, types::information_pane, keys::size_height, row.size);
        else if (row.view == PaneView::list)
            store(record, types::list_view, keys::size_height, row.size);
    }
}

PaneSizes RestorePaneSizes(OC_Document& record, int width, int height)
{
    PaneSizes sizes;
    // This flag governs the rows too: stored heights are ignored until a work-bar width exists.
    const bool nothing_stored =
        pane_settings(record, types::shortcutbar)->get_value(keys::size_width).is_empty();

    const double a = stored(record, types::shortcutbar, keys::size_width);
    const double b = stored(record, types::navigation_pane, keys::size_width);
    const double c = stored(record, types::information_pane, keys::size_width);
    const double widths = a + b + c;
    // Negative sizes already read as 0, so the sum is 0 only when all three are, and this test
    // keeps the divisions below from dividing by zero.
    if (nothing_stored || widths <= 0) {
        sizes.columns[0] = percent(width, 10.0);
        sizes.columns[1] = percent(width, 30.0);
        sizes.columns[2] = percent(width, 60.0);
    } else {
        // Stored widths 100, 300 and 400 in a window 1000 wide give 125, 375 and 500.
        sizes.columns[0] = int(width * a / widths);
        sizes.columns[1] = int(width * b / widths);
        sizes.columns[2] = int(width * c / widths);
    }

    const double d = stored(record, types::information_pane, keys::size_height);
    const double e = stored(record, types::list_view, keys::size_height);
    const double heights = d + e;
    if (nothing_stored || heights <= 0) {
        sizes.rows[0] = percent(height, 70.0);
        sizes.rows[1] = percent(height, 30.0);
    } else {
        sizes.rows[0] = int(height * d / heights);
        sizes.rows[1] = int(height * e / heights);
    }
    return sizes;
}
