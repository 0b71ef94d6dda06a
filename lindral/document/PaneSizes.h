#pragma once

#include <vector>

class OC_Document;

// The sizes of the four panes of a document's child frame, as its gct settings keep them: the
// widths of the outer splitter's three columns (work bar, navigation pane, and the inner splitter
// with the information and list panes) and the heights of the inner splitter's two rows. Stored
// sizes are proportions of the main window's client area, not absolute sizes. No widgets: the
// child frame hands over what its splitters show and applies what it gets back.

// What sits in a column of the outer splitter or a row of the inner splitter.
enum class PaneView { work_bar, navigation, inner_splitter, information, list, other };

// One laid-out cell of a splitter: its view and its current width (column) or height (row).
struct PaneCell
{
    PaneView view = PaneView::other;
    int size = 0;
};

// The sizes a new layout gives the cells.
struct PaneSizes
{
    int columns[3] = {};
    int rows[2] = {};
};

// Stores the sizes of the cells that are laid out (hidden panes are not, and keep their last
// stored sizes) into gct "shortcutbar", "navigation_pane", "information_pane" and "list_view".
// A cell of any other view (the placeholder shown when every pane is hidden) stores nothing.
void SavePaneSizes(OC_Document& record, const std::vector<PaneCell>& columns,
                   const std::vector<PaneCell>& rows);

// The sizes for a main window client area of width x height: the stored sizes as proportions,
// or 10 %, 30 % and 60 % of the width and 70 % and 30 % of the height while nothing is stored
// (no work-bar width) or the stored sizes of a splitter add up to nothing.
PaneSizes RestorePaneSizes(OC_Document& record, int width, int height);
