/*
 * Checks a table model that takes rows in batches and shows each one's label, image and path
 * through the usual Qt index and role calls. The fixture registers one image and two paths first,
 * because rows refer to them by the numbers that add_image and add_path return, with -1 for none.
 * The tests append rows, sort them while a selection and a persistent index are held, and clear
 * the model, reading the result back through the same public calls a view would use.
 */
#include <panes/SearchResultModel.h>

#include <QImage>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

class lxNode;

namespace {

// Stand-ins for nodes: the model only keeps and hands back their addresses.
lxNode* node(int n)
{
    // The eight bytes only supply distinct addresses, so n must lie in 0 to 7 and the result must
    // not be dereferenced. Being static, the array gives the same address for the same n on every
    // call, which the comparisons rely on.
    static char nodes[8];
    return reinterpret_cast<lxNode*>(&nodes[n]);
}

class SearchResultModelTest : public ::testing::Test
{
protected:
    SearchResultModelTest()
    {
        // QPixmap needs a running QGuiApplication, so one must exist before this fixture is built.
        // The filled image makes the icon non-null, which the decoration check depends on.
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::red);
        red = model.add_image(QStringLiteral("red.bmp"), QIcon(QPixmap::fromImage(image)));
        sales = model.add_path(QStringLiteral("User\\Sales"));
        purchase = model.add_path(QStringLiteral("User\\Purchase"));
    }

    // Reads through index() and data() with the default display role, so the result follows the
    // model's current order, after a sort too.
    std::vector<std::string> column(int at) const
    {
        std::vector<std::string> out;
        for (int row = 0; row < model.rowCount(); ++row)
            out.push_back(model.index(row, at).data().toString().toStdString());
        return out;
    }
    lxNode* node_in(int row) const
    {
        // The address travels in the variant as void*, so it has to be taken out as void* and cast
        // back; lxNode is only declared here.
        return static_cast<lxNode*>(
            model.index(row, 0).data(SearchResultModel::node_role).value<void*>());
    }

    SearchResultModel model{
        {QStringLiteral("Type"), QStringLiteral("Description"), QStringLiteral("In Tree")}};
    // Filled in by the constructor body, once the model exists to give the numbers out.
    int red = -1;
    int sales = -1;
    int purchase = -1;
};

TEST_F(SearchResultModelTest, RowsShowTheirLabelPathImageAndNode)
{
    std::vector<SearchResultModel::Row> first{{node(0), "Order", red, sales}};
    model.append(std::move(first));
    // A second batch has to follow the first, so these become rows 1 and 2. Row 1 carries no
    // image, to compare with its neighbours.
    std::vector<SearchResultModel::Row> second{{node(1), "Invoice", -1, sales},
                                               {node(2), "Ärger", red, purchase}};
    model.append(std::move(second));

    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "In Tree");
    // The type column has no display text even for rows with an image; the image shows only
    // through the decoration and image roles.
    EXPECT_EQ(column(0), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(column(1), (std::vector<std::string>{"Order", "Invoice", "Ärger"}));
    EXPECT_EQ(column(2),
              (std::vector<std::string>{"User\\Sales", "User\\Sales", "User\\Purchase"}));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(node_in(row), node(row)) << row;
    EXPECT_EQ(model.index(0, 0).data(SearchResultModel::image_role).toString(), "red.bmp");
    EXPECT_FALSE(model.index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    // A row without image has neither name nor icon.
    EXPECT_FALSE(model.index(1, 0).data(SearchResultModel::image_role).isValid());
    EXPECT_FALSE(model.index(1, 0).data(Qt::DecorationRole).isValid());
    EXPECT_EQ(model.path_at(2), purchase);
    // Row 3 is one past the end: path_at answers -1, the same as for no path, and index() gives an
    // invalid index.
    EXPECT_EQ(model.path_at(3), -1);
    EXPECT_FALSE(model.index(3, 0).isValid());
    EXPECT_FALSE(model.index(0, 3).isValid());
}

TEST_F(SearchResultModelTest, SortingKeepsEqualRowsInOrderAndIndexesWithTheirRows)
{
    // Nodes 0 and 2 share the label "b" but differ in image and path, so a sort that swaps equal
    // rows shows up in the node order although the labels look right.
    std::vector<SearchResultModel::Row> rows{{node(0), "b", -1, sales},
                                             {node(1), "a", red, sales},
                                             {node(2), "b", red, purchase},
                                             {node(3), "B", -1, purchase}};
    model.append(std::move(rows));
    QItemSelectionModel selection(&model);
    // The selection sits on node 2 and the persistent index on node 0. Both are taken after the
    // append, since an index needs an existing row.
    selection.setCurrentIndex(model.index(2, 0), QItemSelectionModel::ClearAndSelect);
    const QPersistentModelIndex held(model.index(0, 1));

    // Labels compare by character code, so "B" comes before "a". Descending is no plain reversal:
    // from nodes 3, 1, 0, 2 it gives 0, 2, 1, 3, with the equal rows 0 and 2 still in that order.
    // Moving a case changes what the next one starts from.
    const struct
    {
        int column;
        bool descending;
        std::vector<std::string> labels;
        std::vector<int> nodes;
    } cases[] = {
        {1, false, {"B", "a", "b", "b"}, {3, 1, 0, 2}},
        {1, true, {"b", "b", "a", "B"}, {0, 2, 1, 3}},
        // By image name: none sorts first.
        {0, false, {"b", "B", "b", "a"}, {0, 3, 2, 1}},
        {2, false, {"B", "b", "b", "a"}, {3, 2, 0, 1}},
    };
    // Each sort starts from the order the one before left.
    for (const auto& c : cases) {
        // Shows column and direction as one number: 11 is column 1 descending, 20 is column 2
        // ascending.
        SCOPED_TRACE(c.column * 10 + c.descending);
        model.sort_by(c.column, c.descending);
        EXPECT_EQ(column(1), c.labels);
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(node_in(row), node(c.nodes[static_cast<std::size_t>(row)])) << row;
        // The row number changes with each sort, but the current index must still lead to node 2.
        EXPECT_EQ(node_in(selection.currentIndex().row()), node(2));
        EXPECT_TRUE(selection.isSelected(selection.currentIndex()));
        EXPECT_EQ(node_in(held.row()), node(0));
        EXPECT_EQ(held.column(), 1);
    }
}

TEST_F(SearchResultModelTest, EachRowKeepsItsOwnLabelOverAppendsSortsAndAClear)
{
    // Labels of every length a node gives, appended in runs, the node's string gone after each.
    const std::vector<std::vector<std::string>> runs{
        {"Order", "", "Needle order 107 of the spring delivery"},
        {"Ärger über die Lieferung", "x"},
        {std::string(300, 'W'), "Invoice"},
    };
    std::vector<std::string> expected;
    for (const auto& run : runs) {
        std::vector<SearchResultModel::Row> rows;
        std::vector<std::string> given = run; // as a node holds them until the rows are in
        // The node number counts on over the runs: the first row of the second run gets 3. The
        // remainder keeps it inside the eight addresses of node().
        for (const std::string& label : given)
            rows.push_back(
                {node(static_cast<int>(expected.size() + rows.size()) % 8), label, -1, sales});
        model.append(std::move(rows));
        // Overwrites the strings the rows were built from, so a model still reading them would
        // show question marks instead of the labels.
        given.assign(given.size(), std::string(40, '?'));
        expected.insert(expected.end(), run.begin(), run.end());
    }
    EXPECT_EQ(column(1), expected);
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_EQ(model.label_at(row), expected[static_cast<std::size_t>(row)]) << row;

    model.sort_by(1, false);
    std::vector<std::string> sorted = expected;
    // Serves as the reference order: std::string compares bytes, so the empty label comes first.
    std::stable_sort(sorted.begin(), sorted.end());
    EXPECT_EQ(column(1), sorted);
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_EQ(model.label_at(row), sorted[static_cast<std::size_t>(row)]) << row;

    // Labels added after a clear must not be mixed up with text kept for the earlier rows.
    model.clear();
    std::vector<SearchResultModel::Row> after{{node(0), "Purchase order 4711", -1, -1}};
    model.append(std::move(after));
    EXPECT_EQ(column(1), std::vector<std::string>{"Purchase order 4711"});
    EXPECT_EQ(model.label_at(0), "Purchase order 4711");
}

TEST_F(SearchResultModelTest, ClearingForgetsRowsImagesAndPaths)
{
    std::vector<SearchResultModel::Row> rows{{node(0), "Order", red, sales}};
    model.append(std::move(rows));
    const QPersistentModelIndex held(model.index(0, 0));
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    // An index held over the clear must turn invalid rather than point at a row added later.
    EXPECT_FALSE(held.isValid());
    // Images and paths are counted from the start again.
    EXPECT_EQ(model.add_path(QStringLiteral("User")), 0);
    // Since counting restarts at 0, numbers obtained before a clear, such as red and sales, must
    // not be used after it.
    EXPECT_EQ(model.add_image(QString(), QIcon()), 0);
}

} // namespace
