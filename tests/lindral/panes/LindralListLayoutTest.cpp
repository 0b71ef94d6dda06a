// The list pane inside an open document: the user's own layouts in the document's settings, and
// the field keys that depend on the back end's release.
#include <support/ObjectCoreTestKit.h>

#include <panes/LindralListItem.h>
#include <panes/LindralListView.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>

#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace core_test;

namespace {

class DocumentListPane : public CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        // The layout file has to be in place before a pane looks up a built-in layout. Overwriting
        // lets the copy succeed when an earlier run left its own file there.
        const std::filesystem::path target = lxPlace("listview.tvm", "metafile").get_path();
        std::filesystem::copy_file(LINDRAL_LIST_LAYOUT_FILE, target,
                                   std::filesystem::copy_options::overwrite_existing);
        // With a main frame and no active child, the active record is the pane's document.
        ObjectCore::frame_link().install(&main_frame);
        record = open_record(0);
        // A fatal failure in SetUp makes the test body be skipped, so the tests can use record
        // without checking it again.
        ASSERT_NE(record, nullptr);
    }

    static void set(sAttributes* a, const sKey& key, const sValue& value)
    {
        ASSERT_EQ(a->set_value(key, value), 0);
    }

    static sElement* column_of(sElement* layout, const char* field)
    {
        auto* column = new sElement(types::column);
        set(column, keys::field, field);
        EXPECT_EQ(layout->insert(column), 0);
        return column;
    }

    // A missing layout and a layout without columns both give a marker text, so a failed lookup
    // shows up as a wrong field name and not as a crash.
    static std::string first_field(const sElement* layout)
    {
        const sElement* column = layout ? layout->get_member(0, types::column, 0) : nullptr;
        return column ? text(column, keys::field) : std::string("<none>");
    }

    Frame main_frame;
    OC_Document* record = nullptr;
};

TEST_F(DocumentListPane, UserLayoutBeatsTheBuiltInOne)
{
    QWidget frame;
    // Declared after its parent widget and so destroyed before it; a parent that went first would
    // delete this child, which lives on the stack.
    LindralListView view(&frame);
    EXPECT_EQ(first_field(view.find_layout(types::erp_folder)), "description");

    // The pane already exists when the user's layout is added, and the next find_layout returns
    // it, so the settings are looked at when the call is made and not copied when the pane is
    // built.
    auto* own = new sElement(types::erp_folder);
    column_of(own, "id");
    ASSERT_EQ(record->get_settings(types::gct, {types::list_view})->insert(own), 0);
    EXPECT_EQ(first_field(view.find_layout(types::erp_folder)), "id");
    // Types the user has not laid out keep the built-in layout.
    EXPECT_EQ(first_field(view.find_layout(types::pxb_folder)), "description");
}

// The release is set after the row exists, and resolve_key still answers type4, so the key is
// chosen at the time of the call. The name field carries a t4key too, yet keeps name_attr: of
// these two fields, the release 4 key counts for field_type alone.
TEST_F(DocumentListPane, FieldTypeReadsItsReleaseFourKeyOnReleaseFour)
{
    sElement definition(sType("release_test_object"));
    auto* fields = new sElement(types::fields);
    ASSERT_EQ(definition.insert(fields), 0);
    auto* field_type = new sElement(types::field_type);
    set(field_type, keys::key, "type5");
    set(field_type, keys::t4key, "type4");
    ASSERT_EQ(fields->insert(field_type), 0);
    auto* name = new sElement(sType("name"));
    set(name, keys::key, "name_attr");
    set(name, keys::t4key, "never");
    ASSERT_EQ(fields->insert(name), 0);

    CoreObject object;
    object.set_type(sType("release_test_object"));
    object.set_post_fallback(&definition);
    set(&object, sKey("type4"), "from release 4");
    set(&object, sKey("type5"), "from release 5");
    sElement rows(types::list_items);
    auto* row = new LindralListItem(&object);
    ASSERT_EQ(rows.insert(row), 0);

    set(record->get_settings(types::sct, {types::erp, types::TevoConnection}), keys::tw_version,
        "T4.1");
    ASSERT_TRUE(record->is_release4());
    EXPECT_EQ(row->resolve_key("field_type"), "type4");
    EXPECT_EQ(row->get_text("field_type", LindralListItem::string_kind, false), "from release 4");
    EXPECT_EQ(row->resolve_key("name"), "name_attr");
}

// The definition gives field_type the same two keys as in the release 4 test, but with T5.0 the
// row passes over t4key and takes key. The row stands alone on the stack, as resolve_key needs no
// parent element.
TEST_F(DocumentListPane, FieldTypeReadsItsOwnKeyOnLaterReleases)
{
    sElement definition(sType("release_test_object"));
    auto* fields = new sElement(types::fields);
    ASSERT_EQ(definition.insert(fields), 0);
    auto* field_type = new sElement(types::field_type);
    set(field_type, keys::key, "type5");
    set(field_type, keys::t4key, "type4");
    ASSERT_EQ(fields->insert(field_type), 0);
    CoreObject object;
    object.set_type(sType("release_test_object"));
    object.set_post_fallback(&definition);
    LindralListItem row(&object);

    set(record->get_settings(types::sct, {types::erp, types::TevoConnection}), keys::tw_version,
        "T5.0");
    ASSERT_FALSE(record->is_release4());
    EXPECT_EQ(row.resolve_key("field_type"), "type5");
}

} // namespace
