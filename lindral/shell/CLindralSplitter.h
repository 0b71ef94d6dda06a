#pragma once

#include <QSplitter>

#include <vector>

class CBackgroundView;

// A splitter whose panes can be hidden and shown again while it runs. A hidden pane keeps its
// widget and its view; only the layout skips it, so the visible panes close up in their order.
// While every pane is hidden the splitter shows a CBackgroundView in their place.
//
// The cells are the splitter's columns, or its rows when it has fewer than two columns; they are
// recorded on the first show, hide or query, from the panes added until then. Before every
// relayout the visible panes' current sizes are taken, so a size the user dragged survives
// hiding and showing any pane.
class CLindralSplitter : public QSplitter
{
    Q_OBJECT

public:
    // One row or column of the splitter: its sizes when it was last laid out, its pane (a child
    // of the splitter, not owned by the record) and whether it is shown.
    struct CCellInfo
    {
        int minimum = 0;
        int ideal = 0;
        int current = 0;
        QWidget* pane = nullptr;
        bool visible = true;
    };

    explicit CLindralSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~CLindralSplitter() override;

    // Shows or hides cell `index`; nothing when it is so already or when there is no such cell.
    void ShowPane(int index);
    void HidePane(int index);
    // The cell's visible flag; false when there is no such cell.
    bool IsPaneVisible(int index);

    // Rows and columns as laid out now: the visible cells, at least one (the placeholder's).
    int GetRowCount() const;
    int GetColumnCount() const;
    // The widget laid out at (row, col): a visible pane, or the placeholder; null when none.
    QWidget* GetPane(int row, int col) const;
    // True when the cells are rows; known once the cells are recorded.
    bool IsRowsMode() const { return rows_mode; }
    // The placeholder while every cell is hidden, else null.
    CBackgroundView* GetPlaceholder() const { return placeholder; }
    const std::vector<CCellInfo>& GetCells() const { return cells; }
    // Gives the panes their first sizes, in pane order; they are what the cells record even
    // while the splitter is not yet on screen (when Qt has no sizes of its own to report).
    void SetInitialSizes(const QList<int>& sizes);
    // The current size of the pane laid out at `position` (a row in rows mode, else a column):
    // what the screen shows, or before the splitter is shown the size its cell holds.
    int GetCurrentSize(int position) const;

protected:
    // Gives the visible panes their cells' sizes.
    virtual void RecalcLayout();

private:
    void build_cells();
    void set_visible(int index, bool visible);
    void take_current_sizes();
    void relayout();

    std::vector<CCellInfo> cells;
    CBackgroundView* placeholder = nullptr; // a child while every cell is hidden, else null
    QList<int> initial_sizes;
    bool rows_mode = false;
};
