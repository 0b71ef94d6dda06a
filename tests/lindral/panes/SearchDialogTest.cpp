#include <model/nodes/lxNode.h>
#include <panes/SearchDialog.h>

#include <model/core/CoreObject.h>

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string entries(const SearchDialog& dialog)
{
    std::string out;
    for (int i = 0; i < dialog.get_look_in_box()->count(); ++i)
        out += (out.empty() ? "" : ",") + dialog.get_look_in_box()->itemText(i).toStdString();
    return out;
}

TEST(SearchDialogTest, LookInTakesEachNodeOnceAtTheTopAndSelectsIt)
{
    CoreObject sales_object, purchase_object;
    lxNode sales, purchase;
    sales.set_text("Sales");
    sales.set_core_object(&sales_object);
    purchase.set_text("Purchase");
    purchase.set_core_object(&purchase_object);

    SearchDialog dialog;
    EXPECT_FALSE(dialog.isModal());
    dialog.set_look_in(&sales);
    dialog.set_look_in(&purchase);
    EXPECT_EQ(entries(dialog), "Purchase,Sales");
    EXPECT_EQ(dialog.get_look_in(), &purchase);

    dialog.set_look_in(&sales);
    EXPECT_EQ(entries(dialog), "Purchase,Sales");
    EXPECT_EQ(dialog.get_look_in(), &sales);
    EXPECT_EQ(dialog.get_look_in_object(), &sales_object);
}

TEST(SearchDialogTest, NewSearchClearsThePreviousOne)
{
    SearchDialog dialog;
    dialog.get_search_box()->setText(QStringLiteral("invoice"));
    dialog.reset_search();
    EXPECT_TRUE(dialog.get_search_text().isEmpty());
}

} // namespace
