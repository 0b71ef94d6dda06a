// The Show Properties dialog over the list pane of an open document: the categories of the shown
// type, the available and selected properties, user-defined workflow attributes, the order, and
// the layout OK stores. Release 4 of the back end hides what its fields and categories mark.
#include <support/ObjectCoreTestKit.h>

#include "PaneTestKit.h"

#include <panes/LindralListView.h>
#include <panes/ShowFieldsDialog.h>

#include <model/bus/Vocabulary.h>
#include <model/core/ObjectContainer.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using core_test::CoreFixture;
using pane_test::set;

// The container's type and the stored layout's type must match for the pane to find its columns,
// so both come from here. The object is built on the first call, not at program start.
const sType& shown_type()
{
    static const sType type("fields_fixture_folder");
    return type;
}

// Gives the entries in the order shown, so comparisons check the order as well as the content.
std::vector<std::string> texts(const QListWidget* list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i)
        out.push_back(list->item(i)->text().toStdString());
    return out;
}

std::vector<std::string> texts(const QComboBox* box)
{
    std::vector<std::string> out;
    for (int i = 0; i < box->count(); ++i)
        out.push_back(box->itemText(i).toStdString());
    return out;
}

// Replaces the selection by the named entries. Each text must match exactly one entry, so a
// missing or doubled one fails here. The ASSERT leaves only this function; the calling test goes
// on.
void select(QListWidget* list, std::initializer_list<const char*> entries)
{
    list->clearSelection();
    for (const char* entry : entries) {
        const QList<QListWidgetItem*> found = list->findItems(entry, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << entry;
        found.front()->setSelected(true);
    }
}

// Prepares a document, a type definition with categories and fields, a stored layout and a list
// pane over them. Tests then build dialogs on metamodel, shown and pane, and change the definition
// or the settings before building one where they need another starting point.
class ShowFields : public CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        // Without overwrite_existing the copy would throw if a listview.tvm were already in place.
        std::filesystem::copy_file(LINDRAL_LIST_LAYOUT_FILE,
                                   lxPlace("listview.tvm", "metafile").get_path(),
                                   std::filesystem::copy_options::overwrite_existing);
        ObjectCore::frame_link().install(&main_frame);
        record = open_record(0);
        ASSERT_NE(record, nullptr);
        metamodel = ObjectCore::instance().get_metamodel();
        // Field definitions with their headings, and the categories release 4 lacks.
        for (auto [field, rid] :
             {std::pair<const char*, const char*>{"fields_fixture_host", "1354"},
              {"fields_fixture_user", "1355"}}) {
            // The rid numbers lead to the headings the tests expect: "Host Name" for the host
            // field and "User Name" for the user field.
            auto* definition = new sElement(sType(field));
            set(definition, keys::rid, rid);
            ASSERT_EQ(metamodel->insert(definition), 0);
        }
        for (auto [category, notint4] :
             {std::pair<const char*, const char*>{"fields_cat_a", "0"}, {"fields_cat_b", "1"}}) {
            // One category carries the mark with value 0 and the other with 1, so the release 4
            // test can tell a mark that is merely present from one that hides.
            auto* definition = new sElement(sType(category));
            set(definition, keys::notint4, notint4);
            ASSERT_EQ(metamodel->insert(definition), 0);
        }

        // The shown type: two categories, a help category twice, one without a label.
        set(&definition, keys::userdef, "1");
        ASSERT_EQ(definition.insert(new sElement(types::fields)), 0);
        // The two labels differ, so the text in the box tells which one was read: "File Name"
        // normally, "Company" in release 4.
        sElement* a = category("fields_cat_a", "1352", "1296");
        field(a, "description", "1328", "");
        field(a, "fields_fixture_host", "1354", "");
        // The value 0 is deliberate: on a field the mark hides in release 4 whatever its value,
        // unlike on a category.
        field(a, "fields_fixture_user", "1355", "0");
        // Without a rid there is no heading, so this field must show up in neither list.
        field(a, "fields_fixture_unnamed", "", "");
        // This category has a release 4 label as well, so its absence there comes from its mark
        // and not from a missing label.
        field(category("fields_cat_b", "1353", "1353"), "fields_fixture_env", "1353", "");
        // Two categories of the same type with different labels; the box must offer just one of
        // them.
        category("help", "1358", "");
        category("help", "1351", "");
        category("fields_cat_unlabelled", "", "");

        // The container holds no categories of its own; the dialog reaches those built above
        // through the fallback to the definition.
        shown = std::make_unique<ObjectContainer>(record);
        shown->set_type(shown_type());
        shown->set_post_fallback(&definition);

        layouts = record->get_settings(types::gct, {types::list_view});
        // The stored layout has a known field, a workflow attribute and a field no category
        // defines. The last has no heading, so the dialog shows two entries for three columns, and
        // storing a changed choice drops it. The sort column is set so that a test can see it
        // disappear.
        auto* layout = new sElement(shown_type());
        set(layout, keys::sort_col, sValue(1L));
        for (auto [key, name] : {std::pair<const sKey*, const char*>{&keys::field, "description"},
                                 {&keys::userdef, "wf_x"},
                                 {&keys::field, "fields_fixture_nowhere"}}) {
            auto* column = new sElement(types::column);
            set(column, *key, name);
            ASSERT_EQ(layout->insert(column), 0);
        }
        ASSERT_EQ(layouts->insert(layout), 0);
        // Comes last, since initialize is handed the layouts and the container and so needs both
        // complete.
        pane = new LindralListView(&frame);
        pane->initialize(layouts, shown.get());
    }

    // Adds a category to the definition and returns it for adding fields. An empty label leaves
    // its attribute unset, which differs from storing an empty text. The insert is checked with
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    sElement* category(const char* type, const char* label, const char* release4_label)
    {
        auto* made = new sElement(sType(type));
        if (*label)
            set(made, keys::lx_type, label);
        if (*release4_label)
            set(made, keys::lx_t4type, release4_label);
        EXPECT_EQ(definition.insert(made), 0);
        return made;
    }

    // Adds a field below the category's "fields" member, which is made for the first field only. A
    // category that never gets a field, such as help, therefore has no such member at all.
    void field(sElement* category, const char* type, const char* rid, const char* notint4)
    {
        sElement* fields = category->get_member(types::fields);
        if (!fields) {
            fields = new sElement(types::fields);
            ASSERT_EQ(category->insert(fields), 0);
        }
        auto* made = new sElement(sType(type));
        if (*rid)
            set(made, keys::rid, rid);
        if (*notint4)
            set(made, keys::notint4, notint4);
        ASSERT_EQ(fields->insert(made), 0);
    }

    // The version setting of the connection decides whether the record counts as release 4. Call
    // this before building a dialog; the assertion catches a setting that has no effect.
    void release4()
    {
        set(record->get_settings(types::sct, {types::erp, types::TevoConnection}), keys::tw_version,
            "T4.1");
        ASSERT_TRUE(record->is_release4());
    }

    // Builds a dialog and picks the category by its label, as a user would in the box. A label
    // that is not there gives index -1, which is reported but does not stop the test; the box then
    // has no current category.
    std::unique_ptr<ShowFieldsDialog> open_on(const char* category)
    {
        auto dialog = std::make_unique<ShowFieldsDialog>(metamodel, shown.get(), pane);
        const int index = dialog->category_box()->findText(category);
        EXPECT_GE(index, 0) << category;
        dialog->category_box()->setCurrentIndex(index);
        return dialog;
    }

    // Reads the stored columns in order and puts "userdef " before workflow attributes, so a field
    // and an attribute of the same name stay distinguishable. Without a stored layout the result
    // is empty.
    std::vector<std::string> stored_columns() const
    {
        std::vector<std::string> out;
        const sElement* layout = layouts->get_member(0, shown_type(), 1);
        for (int i = 0; layout && i < layout->get_n_members(types::column); ++i) {
            const sElement* column = layout->get_member(i, types::column, 0);
            out.push_back(column->get_value(keys::userdef).is_empty()
                              ? text(column, keys::field)
                              : "userdef " + text(column, keys::userdef));
        }
        return out;
    }

    core_test::Frame main_frame;
    OC_Document* record = nullptr;
    sElement* metamodel = nullptr;
    sElement* layouts = nullptr;
    // Members are destroyed in reverse order: the frame with its pane goes first, then the
    // container, then this definition, which the container falls back on. Keep that order when
    // adding members.
    sElement definition{sType("fields_fixture_definition")};
    std::unique_ptr<ObjectContainer> shown;
    pane_test::Frame frame;
    LindralListView* pane = nullptr; // the frame's child
};

TEST_F(ShowFields, OffersTheLabelledCategoriesSortedWithOneHelp)
{
    ShowFieldsDialog dialog(metamodel, shown.get(), pane);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Show Properties");
    EXPECT_EQ(texts(dialog.category_box()),
              (std::vector<std::string>{"Environment", "File Name", "Unknown"}));
    EXPECT_EQ(dialog.category_box()->currentIndex(), 0);
    // The category and its only field share rid 1353, hence the same text in the box and in the
    // list. The field is available because the layout has no column for it.
    EXPECT_EQ(texts(dialog.available_list()), std::vector<std::string>{"Environment"});
    // The dialog is never shown, so isVisible() would be false either way; isHidden() tells
    // whether the widget itself was hidden.
    EXPECT_FALSE(dialog.workflow_box()->isHidden());
    EXPECT_FALSE(dialog.workflow_label()->isHidden());

    // The definition's userdef value decides whether workflow attributes are offered. A second
    // dialog is built so that the new value is read.
    ASSERT_EQ(definition.set_value(keys::userdef, "0"), 0);
    ShowFieldsDialog without(metamodel, shown.get(), pane);
    EXPECT_TRUE(without.workflow_box()->isHidden());
    EXPECT_TRUE(without.workflow_label()->isHidden());
}

TEST_F(ShowFields, TheLayoutFillsTheSelectedListAndTheRestIsAvailable)
{
    auto dialog = open_on("File Name");
    // A field without a heading is left out on either side.
    EXPECT_EQ(texts(dialog->selected_list()), (std::vector<std::string>{"Description", "wf_x"}));
    // Of the category's four fields, "description" is already selected and the unnamed one has no
    // heading, which leaves two.
    EXPECT_EQ(texts(dialog->available_list()),
              (std::vector<std::string>{"Host Name", "User Name"}));
}

TEST_F(ShowFields, AddMovesToTheEndAndRemovePutsBackInSortedPlace)
{
    auto dialog = open_on("File Name");
    select(dialog->available_list(), {"User Name"});
    dialog->OnAdd();
    EXPECT_EQ(texts(dialog->selected_list()),
              (std::vector<std::string>{"Description", "wf_x", "User Name"}));
    EXPECT_EQ(texts(dialog->available_list()), std::vector<std::string>{"Host Name"});
    // Only "Description" returns to the available list, sorted before "Host Name". The workflow
    // attribute "wf_x" is no field of the category, so removing it makes it vanish.
    select(dialog->selected_list(), {"Description", "wf_x"});
    dialog->OnRemove();
    EXPECT_EQ(texts(dialog->selected_list()), std::vector<std::string>{"User Name"});
    EXPECT_EQ(texts(dialog->available_list()),
              (std::vector<std::string>{"Description", "Host Name"}));
    EXPECT_TRUE(dialog->is_changed());
}

TEST_F(ShowFields, AWorkflowNameIsAddedOnceAndAGoneOneStaysInTheBox)
{
    auto dialog = open_on("File Name");
    // The cases share one dialog, so their order counts: the second "wf_y" is refused because the
    // first was added, and "wf_x" because the layout already has it. A refused name stays in the
    // box, while an added one empties it.
    const struct
    {
        const char* name;
        bool added;
    } cases[] = {{"wf_y", true}, {"wf_y", false}, {"wf_x", false}, {"wf_z", true}};
    std::vector<std::string> want = texts(dialog->selected_list());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialog->workflow_box()->setText(c.name);
        dialog->OnAdd();
        if (c.added)
            want.push_back(c.name);
        EXPECT_EQ(texts(dialog->selected_list()), want);
        EXPECT_EQ(dialog->workflow_box()->text().toStdString(), c.added ? "" : c.name);
    }
}

TEST_F(ShowFields, TheAvailableListAndTheWorkflowBoxTakeTurns)
{
    auto dialog = open_on("File Name");
    select(dialog->available_list(), {"Host Name"});
    // Key events are used because setText would not emit textEdited; typed keys emit both that and
    // textChanged.
    QTest::keyClicks(dialog->workflow_box(), "wf");
    EXPECT_TRUE(dialog->available_list()->selectedItems().isEmpty());
    // Add takes the typed name, since no field is selected.
    dialog->OnAdd();
    EXPECT_EQ(texts(dialog->selected_list()).back(), "wf");

    dialog->workflow_box()->setText("typed");
    // The event is sent directly, since a dialog that is not shown cannot receive real focus.
    // Gaining focus must empty the workflow box, so that Add has one source at a time.
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(dialog->available_list(), &focus);
    EXPECT_EQ(dialog->workflow_box()->text().toStdString(), "");
}

TEST_F(ShowFields, UpAndDownMoveOneSelectedEntryOnly)
{
    // Each case starts afresh from "Description", "wf_x", "Host Name". Up on the first entry and
    // Down on the last change nothing, and neither does a selection of two entries, even where
    // both could move.
    const struct
    {
        std::initializer_list<const char*> chosen;
        bool up;
        std::vector<std::string> want;
    } cases[] = {{{"wf_x"}, true, {"wf_x", "Description", "Host Name"}},
                 {{"Description"}, true, {"Description", "wf_x", "Host Name"}},
                 {{"Description"}, false, {"wf_x", "Description", "Host Name"}},
                 {{"Host Name"}, false, {"Description", "wf_x", "Host Name"}},
                 {{"Description", "wf_x"}, false, {"Description", "wf_x", "Host Name"}},
                 {{"wf_x", "Host Name"}, true, {"Description", "wf_x", "Host Name"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.chosen.begin() + std::string(c.up ? " up" : " down"));
        auto dialog = open_on("File Name");
        // The third entry gives the list a middle, so "wf_x" has a neighbour on both sides.
        select(dialog->available_list(), {"Host Name"});
        dialog->OnAdd();
        select(dialog->selected_list(), c.chosen);
        c.up ? dialog->OnUp() : dialog->OnDown();
        EXPECT_EQ(texts(dialog->selected_list()), c.want);
        // The moved entry has to stay selected, so that pressing the button again moves the same
        // one further.
        if (c.chosen.size() == 1) {
            ASSERT_EQ(dialog->selected_list()->selectedItems().size(), 1);
            EXPECT_EQ(dialog->selected_list()->selectedItems().front()->text().toStdString(),
                      *c.chosen.begin());
        }
    }
}

TEST_F(ShowFields, OkStoresTheChoiceOnlyWhenItChanged)
{
    // The address is compared, not only the content, so storing an equal copy would be noticed
    // too.
    const sElement* before = layouts->get_member(0, shown_type(), 1);
    {
        auto dialog = open_on("File Name");
        dialog->accept();
    }
    EXPECT_EQ(layouts->get_member(0, shown_type(), 1), before);
    EXPECT_EQ(text(before, keys::sort_col), "1");
    {
        auto dialog = open_on("File Name");
        select(dialog->available_list(), {"User Name"});
        dialog->OnAdd();
        // Cancel must leave the stored layout alone although the choice did change.
        dialog->reject();
    }
    EXPECT_EQ(layouts->get_member(0, shown_type(), 1), before);
    {
        auto dialog = open_on("File Name");
        select(dialog->available_list(), {"User Name"});
        dialog->OnAdd();
        dialog->accept();
        EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    }
    // The added field comes last, and the column without a heading from the old layout is gone.
    EXPECT_EQ(stored_columns(),
              (std::vector<std::string>{"description", "userdef wf_x", "fields_fixture_user"}));
    // The stored layout no longer has the sort column 1 that SetUp gave it.
    EXPECT_TRUE(layouts->get_member(0, shown_type(), 1)->get_value(keys::sort_col).is_empty());
    // The pane shows the new columns at once.
    EXPECT_EQ(pane->columnCount(), 3);
    EXPECT_EQ(pane->get_columns()[2].key, "fields_fixture_user");
}

TEST_F(ShowFields, ReleaseFourHidesMarkedFieldsAndCategories)
{
    release4();
    ShowFieldsDialog dialog(metamodel, shown.get(), pane);
    // Release 4 labels by "lx_t4type"; a category is hidden only by "notint4" 1, a field by any.
    EXPECT_EQ(texts(dialog.category_box()), std::vector<std::string>{"Company"});
    // The user field is left out by its mark, "description" is already selected, and the unnamed
    // field has no heading.
    EXPECT_EQ(texts(dialog.available_list()), std::vector<std::string>{"Host Name"});
}

TEST_F(ShowFields, F1ShowsTheDialogsHelpTopic)
{
    // Declared before the help service, because the lambda keeps a reference to it and must not
    // outlive it.
    std::vector<int> topics;
    ScopedService<ShowFieldsDialog::HelpShower> help(ShowFieldsDialog::help_shower(),
                                                     [&](int topic) { topics.push_back(topic); });
    ShowFieldsDialog dialog(metamodel, shown.get(), pane);
    QTest::keyClick(&dialog, Qt::Key_F1);
    EXPECT_EQ(topics, std::vector<int>{20});
}

} // namespace

namespace {

// The list pane over the user's own object, whose rows are the process folders, as the program's
// metamodel and built-in layouts describe them: one column, "Description", and no category of
// properties to add from.
class ShowFieldsOfTheUser : public ShowFields
{
protected:
    // Runs the base set-up first, because the user's container and pane need its record,
    // metamodel, layouts and frame. No layout is stored for "user", so this pane starts with the
    // built-in column.
    void SetUp() override
    {
        ShowFields::SetUp();
        user_definition = metamodel->get_member(0, sType("user"), 1);
        ASSERT_NE(user_definition, nullptr);
        user = std::make_unique<ObjectContainer>(record);
        user->set_type(sType("user"));
        user->set_post_fallback(user_definition);
        user_pane = new LindralListView(&frame);
        user_pane->initialize(layouts, user.get());
    }
    // Deletes the pane before its container. Left to the frame, a member of the base class, the
    // pane would outlive the container, since derived members are destroyed first. Deleting a
    // child also detaches it from its parent, so the frame does not delete it again.
    void TearDown() override
    {
        delete user_pane;
        user.reset();
        ShowFields::TearDown();
    }
    // Compares the raw text, so a mnemonic's ampersand belongs in the argument, as in "<-
    // &Remove". Answers null if no button matches.
    static QPushButton* button(const QDialog& dialog, const char* text)
    {
        for (QPushButton* found : dialog.findChildren<QPushButton*>())
            if (found->text() == text)
                return found;
        return nullptr;
    }
    // Reads the header as the pane displays it, and so shows which layout is really in effect.
    std::vector<std::string> headings() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < user_pane->columnCount(); ++i)
            out.push_back(user_pane->headerItem()->text(i).toStdString());
        return out;
    }

    sElement* user_definition = nullptr; // the metamodel's
    std::unique_ptr<ObjectContainer> user;
    LindralListView* user_pane = nullptr;
};

} // namespace

TEST_F(ShowFieldsOfTheUser, TheLastColumnCannotBeRemoved)
{
    ASSERT_EQ(headings(), std::vector<std::string>{"Description"});
    {
        ShowFieldsDialog dialog(metamodel, user.get(), user_pane);
        // With no category to choose, a removed field cannot be added again, which is why the last
        // column matters here.
        EXPECT_EQ(dialog.category_box()->count(), 0);
        ASSERT_EQ(texts(dialog.selected_list()), std::vector<std::string>{"Description"});
        QPushButton* ok = button(dialog, "OK");
        ASSERT_NE(ok, nullptr);
        EXPECT_TRUE(ok->isEnabled());
        select(dialog.selected_list(), {"Description"});
        QPushButton* remove = button(dialog, "<- &Remove");
        ASSERT_NE(remove, nullptr);
        remove->click();
        EXPECT_TRUE(texts(dialog.selected_list()).empty());
        // Nothing would bring the column back: OK refuses a list without columns, also by Enter.
        EXPECT_FALSE(ok->isEnabled());
        // A click on a disabled button does nothing, so this alone proves little. The Enter key
        // and the direct accept() take other ways, and accept() itself has to refuse the empty
        // list.
        ok->click();
        QTest::keyClick(&dialog, Qt::Key_Return);
        dialog.accept();
        EXPECT_NE(dialog.result(), int(QDialog::Accepted));
        dialog.reject();
    }
    EXPECT_EQ(headings(), std::vector<std::string>{"Description"});
    // Nothing was stored for the user type, so the pane stays with the built-in layout.
    EXPECT_EQ(layouts->get_member(0, sType("user"), 1), nullptr);
}

TEST_F(ShowFieldsOfTheUser, AStoredLayoutWithoutColumnsShowsTheBuiltInOne)
{
    // A layout of an earlier run that removed the last column.
    ASSERT_EQ(layouts->insert(new sElement(sType("user"))), 0);
    // The pane was initialized before the empty layout was inserted, so it is led away from the
    // user and back to look the layout up again.
    user_pane->show(nullptr);
    user_pane->show(user.get());
    EXPECT_EQ(headings(), std::vector<std::string>{"Description"});
    // The dialog must fall back in the same way, or it would open with an empty list beside a pane
    // showing one column.
    ShowFieldsDialog dialog(metamodel, user.get(), user_pane);
    EXPECT_EQ(texts(dialog.selected_list()), std::vector<std::string>{"Description"});
}
