#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class lxNode;

// The Find dialog's result list as a flat table of three columns: the node's image ("Type"), its
// label and its path in the tree. A row keeps its node (not owned), the label as the node gave it
// (its bytes among the labels of all rows, in one run of memory) and the indexes of its image and
// path, which the rows of one image file, and the siblings of one parent, share. Texts are made
// when the view asks for them: of a long result list only the rows shown and measured are asked.
class SearchResultModel final : public QAbstractItemModel
{
    Q_OBJECT
public:
    // The node a row stands for, as a pointer, in column 0.
    static constexpr int node_role = Qt::UserRole;
    // The row's image file name in column 0; none for a node without image.
    static constexpr int image_role = Qt::UserRole + 1;

    // A row to append: append copies the label's bytes, which need live only until then.
    struct Row
    {
        lxNode* node = nullptr; // not owned
        std::string_view label; // UTF-8
        int image = -1;         // index of add_image, -1 for none
        int path = -1;          // index of add_path
    };

    explicit SearchResultModel(QStringList headings, QObject* parent = nullptr);

    // An image the rows to come may name; answers its index.
    int add_image(QString name, QIcon icon);
    // A path the rows to come may name; answers its index.
    int add_path(QString path);
    // Appends the rows at the end, in one insertion.
    void append(std::vector<Row>&& rows);
    // Removes every row, image and path.
    void clear();
    // Orders the rows by the texts of a column (column 0: the image name), keeping the order of
    // equal ones; `descending` turns the order round. The current and selected rows stay with
    // their nodes.
    void sort_by(int column, bool descending);
    // The index of a row's path; -1 for none.
    int path_at(int row) const;
    // The label of a row, as the node gave it; valid until rows are appended or cleared.
    std::string_view label_at(int row) const
    {
        const Stored& stored = rows[static_cast<std::size_t>(row)];
        return std::string_view(labels).substr(stored.label_at, stored.label_size);
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Image
    {
        QString name;
        QIcon icon;
    };

    // A row as kept: a long result list costs no allocation per label.
    struct Stored
    {
        lxNode* node;
        std::size_t label_at; // in labels
        std::uint32_t label_size;
        int image;
        int path;
    };

    QString text_of(const Stored& row, int column) const;

    QStringList headings;
    std::vector<Stored> rows;
    std::string labels; // every row's label, one after the other
    std::vector<Image> images;
    std::vector<QString> paths;
};
