#include <shell/CLindralSplitter.h>

#include <shell/CBackgroundView.h>

CLindralSplitter::CLindralSplitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{
}

CLindralSplitter::~CLindralSplitter()
{
    // The placeholder is a child like the panes; deleting it first keeps the splitter from
    // laying it out again while the children go.
    delete placeholder;
    placeholder = nullptr;
}

void CLindralSplitter::ShowPane(int index)
{
    set_visible(index, true);
}

void CLindralSplitter::HidePane(int index)
{
    set_visible(index, false);
}

bool CLindralSplitter::IsPaneVisible(int index)
{
    if (cells.empty())
        build_cells();
    return index >= 0 && std::size_t(index) < cells.size() && cells[std::size_t(index)].visible;
}

int CLindralSplitter::GetRowCount() const
{
    if (!rows_mode || cells.empty())
        return 1;
    int visible = 0;
    for (const CCellInfo& cell : cells)
        visible += cell.visible ? 1 : 0;
    return std::max(visible, 1);
}

int CLindralSplitter::GetColumnCount() const
{
    if (cells.empty())
        return orientation() == Qt::Horizontal ? std::max(count(), 1) : 1;
    if (rows_mode)
        return 1;
    int visible = 0;
    for (const CCellInfo& cell : cells)
        visible += cell.visible ? 1 : 0;
    return std::max(visible, 1);
}

QWidget* CLindralSplitter::GetPane(int row, int col) const
{
    if (cells.empty())
        return orientation() == Qt::Horizontal ? (row == 0 ? widget(col) : nullptr)
                                               : (col == 0 ? widget(row) : nullptr);
    const int position = rows_mode ? row : col;
    if ((rows_mode ? col : row) != 0 || position < 0)
        return nullptr;
    if (placeholder)
        return position == 0 ? placeholder : nullptr;
    int i = 0;
    for (const CCellInfo& cell : cells)
        if (cell.visible && i++ == position)
            return cell.pane;
    return nullptr;
}

void CLindralSplitter::build_cells()
{
    const bool horizontal = orientation() == Qt::Horizontal;
    rows_mode = !horizontal || count() < 2;
    const QList<int> now = isVisible() || initial_sizes.isEmpty() ? sizes() : initial_sizes;
    for (int i = 0; i < count(); ++i) {
        QWidget* pane = widget(i);
        const QSize least = pane->minimumSize();
        CCellInfo cell;
        cell.minimum = horizontal ? least.width() : least.height();
        cell.current = now.value(i);
        cell.ideal = cell.current;
        cell.pane = pane;
        cells.push_back(cell);
    }
}

void CLindralSplitter::SetInitialSizes(const QList<int>& wanted)
{
    initial_sizes = wanted;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        cells[i].current = wanted.value(qsizetype(i));
        cells[i].ideal = cells[i].current;
    }
    setSizes(wanted);
}

int CLindralSplitter::GetCurrentSize(int position) const
{
    const bool rows = cells.empty() ? orientation() == Qt::Vertical : rows_mode;
    QWidget* pane = rows ? GetPane(position, 0) : GetPane(0, position);
    if (!pane)
        return 0;
    if (isVisible() || pane == placeholder)
        return sizes().value(indexOf(pane));
    for (const CCellInfo& cell : cells)
        if (cell.pane == pane)
            return cell.current;
    return initial_sizes.value(indexOf(pane));
}

void CLindralSplitter::set_visible(int index, bool visible)
{
    if (cells.empty())
        build_cells();
    if (index < 0 || std::size_t(index) >= cells.size())
        return;
    CCellInfo& cell = cells[std::size_t(index)];
    if (cell.visible == visible)
        return;
    take_current_sizes();
    cell.visible = visible;
    relayout();
    RecalcLayout();
}

void CLindralSplitter::take_current_sizes()
{
    // Sizes exist only once the splitter has been laid out on screen; before that the sizes
    // given to it stay in the cells.
    if (!isVisible())
        return;
    // The last visible cell holds whatever the others leave over, not a size of its own: it
    // keeps the size it had when it was last given one.
    const CCellInfo* last = nullptr;
    for (const CCellInfo& cell : cells)
        if (cell.visible)
            last = &cell;
    const QList<int> now = sizes();
    for (CCellInfo& cell : cells) {
        if (!cell.visible || &cell == last)
            continue;
        const int i = indexOf(cell.pane);
        if (i < 0)
            continue;
        cell.current = now.value(i);
        cell.ideal = cell.current;
    }
}

void CLindralSplitter::relayout()
{
    bool any_visible = false;
    for (const CCellInfo& cell : cells) {
        cell.pane->setVisible(cell.visible);
        any_visible = any_visible || cell.visible;
    }
    if (any_visible && placeholder) {
        delete placeholder;
        placeholder = nullptr;
    }
    if (!any_visible && !placeholder) {
        placeholder = new CBackgroundView;
        insertWidget(0, placeholder);
        placeholder->show();
    }
}

void CLindralSplitter::RecalcLayout()
{
    if (placeholder)
        return;
    QList<int> wanted(count(), 0);
    int last = -1;
    int given = 0;
    int shown = 0;
    for (const CCellInfo& cell : cells) {
        const int i = indexOf(cell.pane);
        if (!cell.visible || i < 0)
            continue;
        wanted[i] = std::max(cell.current, cell.minimum);
        given += wanted[i];
        last = i;
        ++shown;
    }
    // Nothing laid out yet: the splitter shares its area out itself.
    if (given == 0)
        return;
    // As in a static splitter, every row or column keeps its size and the last visible one takes
    // what is left of the area, so the rest do not grow or shrink by proportion.
    if (isVisible()) {
        const QRect area = contentsRect();
        const int extent = orientation() == Qt::Horizontal ? area.width() : area.height();
        const int rest = extent - handleWidth() * (shown - 1) - (given - wanted[last]);
        wanted[last] = std::max(rest, 0);
    }
    setSizes(wanted);
}
