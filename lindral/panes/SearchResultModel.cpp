/*
 * Keeps a flat list of rows as numbers rather than texts: each row points into one label buffer
 * and into tables of images and paths. Callers register images and paths first and put the
 * answered indexes into the rows they pass to append; data and sort_by then turn those numbers
 * back into texts through text_of and the image table. Sorting reorders only the rows, so offsets
 * and indexes stay valid, while clear drops rows and tables together, and with them the meaning of
 * indexes handed out before.
 */
#include <panes/SearchResultModel.h>

#include <algorithm>
#include <cstring>
#include <numeric>

SearchResultModel::SearchResultModel(QStringList headings, QObject* parent)
    : QAbstractItemModel(parent), headings(std::move(headings))
{
}

int SearchResultModel::add_image(QString name, QIcon icon)
{
    images.push_back({std::move(name), std::move(icon)});
    return static_cast<int>(images.size()) - 1;
}

int SearchResultModel::add_path(QString path)
{
    paths.push_back(std::move(path));
    return static_cast<int>(paths.size()) - 1;
}

void SearchResultModel::append(std::vector<Row>&& added)
{
    // Qt needs a last row not before the first: with 5 rows, adding 3 announces 5 to 7, while
    // adding none would announce 5 to 4.
    if (added.empty())
        return;
    const int first = static_cast<int>(rows.size());
    beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
    rows.reserve(rows.size() + added.size());
    for (const Row& row : added) {
        // The offset is the buffer's length before this label goes in: labels of 2 and 3 bytes
        // start at 0 and 2.
        rows.push_back({row.node, labels.size(), static_cast<std::uint32_t>(row.label.size()),
                        row.image, row.path});
        labels.append(row.label);
    }
    endInsertRows();
}

void SearchResultModel::clear()
{
    beginResetModel();
    rows.clear();
    labels.clear();
    images.clear();
    paths.clear();
    endResetModel();
}

void SearchResultModel::sort_by(int column, bool descending)
{
    // Each key is made once: a long result list sorts in n log n.
    std::vector<std::string> keys;
    keys.reserve(rows.size());
    // A row without image gets an empty key, so it comes first ascending and last descending.
    for (const Stored& row : rows)
        keys.push_back(column == 0
                           ? (row.image < 0
                                  ? std::string()
                                  : images[static_cast<std::size_t>(row.image)].name.toStdString())
                           : text_of(row, column).toStdString());
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        // Bytes of UTF-8 are compared, so case counts and "Z" comes before "a".
        const int compared = std::strcmp(keys[static_cast<std::size_t>(a)].c_str(),
                                         keys[static_cast<std::size_t>(b)].c_str());
        // Swapping the test instead of reversing the result leaves equal rows in their earlier
        // order both ways.
        return descending ? compared > 0 : compared < 0;
    });
    // Views save their places on this signal, so it must come before the rows move.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<Stored> sorted;
    sorted.reserve(rows.size());
    std::vector<int> moved_to(rows.size());
    // moved_to inverts order: with order 2, 0, 1 the old row 2 lands at 0, so moved_to[2] is 0 and
    // moved_to[0] is 1.
    for (std::size_t at = 0; at < order.size(); ++at) {
        sorted.push_back(std::move(rows[static_cast<std::size_t>(order[at])]));
        moved_to[static_cast<std::size_t>(order[at])] = static_cast<int>(at);
    }
    rows = std::move(sorted);
    // Persistent indexes still carry old row numbers here; without this mapping a selection would
    // stay on the position instead of following its node.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.append(index.isValid() ? createIndex(moved_to[static_cast<std::size_t>(index.row())],
                                                   index.column())
                                     : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int SearchResultModel::path_at(int row) const
{
    return row >= 0 && row < rowCount() ? rows[static_cast<std::size_t>(row)].path : -1;
}

QModelIndex SearchResultModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= 3)
        return {};
    return createIndex(row, column);
}

QModelIndex SearchResultModel::parent(const QModelIndex&) const
{
    return {};
}

int SearchResultModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

int SearchResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QString SearchResultModel::text_of(const Stored& row, int column) const
{
    if (column == 1)
        return QString::fromUtf8(labels.data() + row.label_at,
                                 static_cast<qsizetype>(row.label_size));
    if (column == 2 && row.path >= 0)
        return paths[static_cast<std::size_t>(row.path)];
    return {};
}

QVariant SearchResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Stored& row = rows[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (index.column() == 0)
            return {};
        return text_of(row, index.column());
    }
    if (index.column() != 0)
        return {};
    // Asked before the image test below, so a row without image still gives its node.
    if (role == node_role)
        return QVariant::fromValue(static_cast<void*>(row.node));
    if (row.image < 0)
        return {};
    const Image& image = images[static_cast<std::size_t>(row.image)];
    if (role == image_role)
        return image.name;
    if (role == Qt::DecorationRole && !image.icon.isNull())
        return image.icon;
    return {};
}

QVariant SearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < headings.size())
        return headings[section];
    return {};
}

Qt::ItemFlags SearchResultModel::flags(const QModelIndex& index) const
{
    // A flat list: the view need not ask any row for children when it lays out its rows.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}
