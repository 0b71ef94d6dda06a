// The list pane's cells and columns: how a row finds a field's attribute through its object's
// type, how each field kind reads, shows and sorts, and how a layout's column becomes a column.
// The locale is pinned so that dates read the same on every machine.
#include "PaneTestKit.h"

#include <panes/LindralListItem.h>
#include <panes/LindralListView.h>

#include <model/core/CoreObject.h>

#include <kesto/TaggedElementReceiver.h>
#include <kesto/TaggedFileReader.h>
#include <kesto/sElementFactory.h>

#include <QDate>
#include <QHeaderView>
#include <QLocale>
#include <QTime>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace pane_test;

namespace {

using Kind = LindralListItem::Kind;

// Reads tagged text into `root`, as the pane's files are read.
void read_into(sElement* root, const char* text)
{
    std::istringstream in(text);
    sElementFactory factory;
    TaggedElementReceiver receiver(&factory, root, root, 0, nullptr);
    TaggedFileReader reader(&receiver);
    // A failed ASSERT here leaves only this helper, so the calling test runs on with whatever was
    // read before the failure.
    ASSERT_EQ(reader.read(in), TaggedDataReceiver::read_done);
}

// An object type listing its fields, each field kept under an attribute of its own name.
constexpr const char* object_types = R"(
<cell_test_object>
  <fields>
    <day><atr name="key">day_attr</atr></day>
    <stamp><atr name="key">stamp_attr</atr></stamp>
    <count><atr name="key">count_attr</atr></count>
    <name><atr name="key">name_attr</atr></name>
    <label><atr name="key">label_attr</atr></label>
    <field_type><atr name="key">type5</atr><atr name="t4key">type4</atr></field_type>
  </fields>
</cell_test_object>
)";

// Keeps the objects and rows of one test together. Members are destroyed in reverse order, so the
// rows go before the objects they were made over, and those before the type definitions the
// objects fall back on.
class ListCells : public ::testing::Test
{
protected:
    ListCells()
    {
        // QLocale() takes the default at the moment it is constructed, so this must come before a
        // test works out the dates it expects.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        read_into(&types_root, object_types);
    }
    ~ListCells() override { QLocale::setDefault(QLocale::c()); }

    // A row over a fresh object whose attribute `key` holds `value`.
    LindralListItem& row(const char* key, const char* value)
    {
        // Each call makes a new object and a new row, so the two sides of a comparison share no
        // attribute. The reference stays good until the fixture ends, as nothing here takes rows
        // out.
        auto* object = new CoreObject();
        object->set_type(sType("cell_test_object"));
        object->set_post_fallback(types_root.get_member(0));
        set(object, sKey(key), value);
        // EXPECT and not ASSERT, because this function returns a value and ASSERT needs a function
        // that returns void.
        EXPECT_EQ(objects.insert(object), 0);
        auto* made = new LindralListItem(object);
        EXPECT_EQ(rows.insert(made), 0);
        return *made;
    }

    static std::string date(int y, int m, int d)
    {
        return QLocale().toString(QDate(y, m, d), QLocale::ShortFormat).toStdString();
    }

    sElement types_root{sType("types")};
    sElement objects{sType("objects")};
    sElement rows{types::list_items};
};

// A row takes its type from its object and not from the list_items element that holds it. A field
// the type does not list resolves to an empty key, and its cell is then blank.
TEST_F(ListCells, RowResolvesTheFieldKeyThroughItsObjectType)
{
    LindralListItem& r = row("name_attr", "x");
    EXPECT_EQ(r.get_type(), sType("cell_test_object"));
    EXPECT_EQ(r.resolve_key("name"), "name_attr");
    EXPECT_EQ(r.resolve_key("field_type"), "type5");
    EXPECT_EQ(r.resolve_key("unlisted"), "");
    EXPECT_EQ(r.get_text("unlisted", Kind::string_kind, false), "");
}

// The pmx date is a day number: 719163 shows as 1 January 1970 and 719162, the day before, as a
// blank cell. The wf date has a two-digit year: 59 shows as 2059, 70 and 99 as 1970 and 1999,
// while the cases with 60 and 69 are blank, as is 01.01.01-00:00:00.
TEST_F(ListCells, CellTextByKind)
{
    const std::string time = QLocale().toString(QTime(23, 59, 59), "HH:mm:ss").toStdString();
    const struct
    {
        const char* field;
        const char* value;
        int kind;
        bool string_id;
        std::string want;
    } cases[] = {
        {"day", "719163", Kind::pmx_date_kind, false, date(1970, 1, 1)},
        {"day", "719164", Kind::pmx_date_kind, false, date(1970, 1, 2)},
        {"day", "719162", Kind::pmx_date_kind, false, ""},
        {"day", "", Kind::pmx_date_kind, false, ""},
        {"stamp", "31.12.59-23:59:59", Kind::wf_date_kind, false, date(2059, 12, 31) + " " + time},
        {"stamp", "01.01.99-12:00:00", Kind::wf_date_kind, false,
         date(1999, 1, 1) + " " + QLocale().toString(QTime(12, 0), "HH:mm:ss").toStdString()},
        {"stamp", "01.01.01-00:00:00", Kind::wf_date_kind, false, ""},
        {"stamp", "01.01.60-00:00:00", Kind::wf_date_kind, false, ""},
        {"stamp", "31.12.69-23:59:59", Kind::wf_date_kind, false, ""},
        {"stamp", "01.01.70-00:00:00", Kind::wf_date_kind, false,
         date(1970, 1, 1) + " " + QLocale().toString(QTime(0, 0), "HH:mm:ss").toStdString()},
        {"stamp", "31.12.59-23:59:5", Kind::wf_date_kind, false, ""},
        {"count", "  42", Kind::int_kind, false, "42"},
        {"name", "0", Kind::bool_kind, false, "0"},
        {"label", "1328", Kind::string_kind, true, "Description"},
        {"label", "1328", Kind::string_kind, false, "1328"},
        {"label", "", Kind::string_kind, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.value);
        const std::string key = std::string(c.field) + "_attr";
        // A wf date one digit short is blank too. An int cell drops leading spaces, and a bool
        // cell shows its raw value. With string_id set, 1328 shows as the text Description;
        // without it the number itself is shown.
        EXPECT_EQ(row(key.c_str(), c.value).get_text(c.field, c.kind, c.string_id), c.want);
    }
    // The object holds x under name_attr, yet the user defined text for that name is empty, so a
    // user defined column does not read the plain attribute.
    EXPECT_EQ(row("name_attr", "x").get_user_defined_text("name_attr"), "");
}

// Int cells compare as numbers, so 9 comes before 10 and 07 equals 7. String and bool cells
// compare byte by byte, which puts B before a. Dates compare by the day they mean: 01.01.99 is in
// 1999 and sorts before 31.12.59, which is in 2059.
TEST_F(ListCells, ComparisonByKind)
{
    const struct
    {
        const char* field;
        const char* a;
        const char* b;
        int kind;
        // Zero also covers a pair in which one date cannot be shown: 719162 against 719164 gives
        // 0, and so does 15.06.65 against 31.12.59.
        int want;
    } cases[] = {
        {"count", "9", "10", Kind::int_kind, -1},
        {"count", "10", "9", Kind::int_kind, 1},
        {"count", "07", "7", Kind::int_kind, 0},
        {"name", "B", "a", Kind::string_kind, -1},
        {"name", "a", "B", Kind::bool_kind, 1},
        {"day", "719163", "719164", Kind::pmx_date_kind, -1},
        {"day", "719164", "719163", Kind::pmx_date_kind, 1},
        {"day", "719162", "719164", Kind::pmx_date_kind, 0},
        {"stamp", "01.01.99-12:00:00", "31.12.59-23:59:59", Kind::wf_date_kind, -1},
        {"stamp", "01.01.01-00:00:00", "31.12.59-23:59:5", Kind::wf_date_kind, 0},
        {"stamp", "01.01.01-00:00:00", "31.12.59-23:59:59", Kind::wf_date_kind, 0},
        {"stamp", "15.06.65-12:00:00", "31.12.59-23:59:59", Kind::wf_date_kind, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const std::string key = std::string(c.field) + "_attr";
        LindralListItem& a = row(key.c_str(), c.a);
        LindralListItem& b = row(key.c_str(), c.b);
        const int got = a.compare(b, c.field, c.kind, false);
        // Only the sign of the result matters, so it is cut down to -1, 0 or 1 before the check;
        // 12 would count as 1.
        EXPECT_EQ((got > 0) - (got < 0), c.want);
    }
    // String ids sort by the texts they stand for: "Description" (1328) before "TW Version"
    // (1273), although the ids themselves sort the other way.
    LindralListItem& first = row("label_attr", "1328");
    LindralListItem& last = row("label_attr", "1273");
    EXPECT_LT(first.compare(last, "label", Kind::string_kind, true), 0);
    EXPECT_GT(first.compare(last, "label", Kind::string_kind, false), 0);
    EXPECT_EQ(row("name_attr", "a").compare_user_defined(row("name_attr", "b"), "name_attr"), 0);
}

// A component_bitmap value is a whole path and is returned as it stands. A bitmap value is a base
// name: erp_session becomes a path that contains erp_session16.bmp, and the folder in front of it
// is not checked.
TEST_F(ListCells, RowIconComesFromTheComponentBitmapFirst)
{
    EXPECT_EQ(row("component_bitmap", "/icons/own.bmp").get_icon_file(), "/icons/own.bmp");
    const std::string built = row("bitmap", "erp_session").get_icon_file();
    EXPECT_NE(built.find("erp_session16.bmp"), std::string::npos) << built;
}

// activate publishes an event of the type named in the object's activation_event_type, with the
// object's description. begin_drag puts an element of that same type into a drag_xml_event as its
// one member and stamps the event with the active document, here 5.
TEST_F(ListCells, ActivateAndDragPublishTheActivationElementThroughTheRow)
{
    ActiveDocument active(5);
    LindralListItem& r = row("description", "Session S1");
    set(r.get_core_object(), keys::activation_event_type, "open_erp_session_event");
    set(r.get_core_object(), keys::id, "S1");
    EventLog log(&r);
    r.activate();
    r.begin_drag();
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[0].type, "open_erp_session_event");
    EXPECT_EQ(text(log.events[0].copy.get(), keys::description), "Session S1");
    EXPECT_EQ(log.events[1].type, "drag_xml_event");
    const sElement* drag = log.events[1].copy.get();
    EXPECT_EQ(text(drag, keys::stamp), "5");
    ASSERT_EQ(drag->get_n_members(), 1);
    EXPECT_TRUE(drag->get_member(0)->get_type() == types::open_erp_session_event);
}

// Field definitions of every kind, one without a heading.
constexpr const char* field_definitions = R"(
<int_field/>
<string_field/>
<bool_field/>
<pmx_date_field/>
<wf_date_field/>
<count isa="int_field"><atr name="rid">1328</atr></count>
<flag isa="bool_field"><atr name="rid">1328</atr></flag>
<day isa="pmx_date_field"><atr name="rid">1328</atr></day>
<stamp isa="wf_date_field"><atr name="rid">1328</atr></stamp>
<label isa="string_field"><atr name="rid">1328</atr><atr name="value">1328</atr></label>
<state isa="string_field"><atr name="rid">1328</atr><atr name="value">rid</atr></state>
<plain isa="string_field"><atr name="rid">1328</atr><atr name="value">text</atr></plain>
<bare isa="int_field"/>
)";

// A column's kind comes from the kind its field definition names in isa. A string field holds
// string ids when its value is 1328 or rid, and plain text when it is text. A missing width gives
// -1, and an undefined field becomes a string column without a heading.
TEST(ListColumns, ColumnFromLayoutElement)
{
    sElement metamodel(sType("metamodel"));
    read_into(&metamodel, field_definitions);
    const struct
    {
        const char* attribute;
        const char* name;
        const char* width;
        int kind;
        bool string_id;
        bool user_defined;
        int want_width;
        const char* heading;
    } cases[] = {
        {"field", "count", "80", Kind::int_kind, false, false, 80, "Description"},
        {"field", "flag", nullptr, Kind::bool_kind, false, false, -1, "Description"},
        {"field", "day", "-1", Kind::pmx_date_kind, false, false, -1, "Description"},
        {"field", "stamp", nullptr, Kind::wf_date_kind, false, false, -1, "Description"},
        {"field", "label", nullptr, Kind::string_kind, true, false, -1, "Description"},
        {"field", "state", nullptr, Kind::string_kind, true, false, -1, "Description"},
        {"field", "plain", nullptr, Kind::string_kind, false, false, -1, "Description"},
        {"field", "bare", nullptr, Kind::int_kind, false, false, -1, ""},
        {"field", "undefined", nullptr, Kind::string_kind, false, false, -1, ""},
        {"userdef", "Approver", "50", Kind::string_kind, false, true, 50, "Approver"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first letter of the table's attribute picks the key. A userdef column needs no
        // definition: Approver is absent from field_definitions and still gets its own name as the
        // heading.
        sElement column(types::column);
        set(&column, c.attribute[0] == 'f' ? keys::field : keys::userdef, c.name);
        if (c.width)
            set(&column, keys::width, c.width);
        // Starts with a text that no case expects, so a make_column that leaves the heading alone
        // fails for bare and undefined, where an empty heading is wanted.
        QString heading = "unset";
        const LindralListView::ColumnInfo info =
            LindralListView::make_column(column, &metamodel, &heading);
        EXPECT_EQ(info.key, c.name);
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_EQ(info.value_is_string_id, c.string_id);
        EXPECT_EQ(info.user_defined, c.user_defined);
        EXPECT_EQ(info.width, c.want_width);
        EXPECT_FALSE(info.ascending);
        EXPECT_FALSE(info.sorted);
        EXPECT_EQ(heading.toStdString(), c.heading);
    }
}

TEST(ListColumns, AutomaticWidthIsHalfAsMuchAgainAsTheHeading)
{
    Frame frame;
    LindralListView view(&frame);
    LindralListView::ColumnInfo automatic;
    const QString heading = "Description";
    const int text = view.header()->fontMetrics().horizontalAdvance(heading);
    // The width is worked out in whole numbers, where 1 * 3 / 2 is still 1, so a narrower heading
    // could not show that half is added. A text of 61 pixels gives 91.
    ASSERT_GT(text, 1);
    EXPECT_EQ(view.insert_width(automatic, heading), text * 3 / 2);
    LindralListView::ColumnInfo fixed;
    fixed.width = 33;
    EXPECT_EQ(view.insert_width(fixed, heading), 33);
}

// This test opens no document and adds no layout of its own, so the erp_folder layout found here
// is a built-in one. A type without a layout gives a null pointer, which callers must expect.
TEST(ListColumns, BuiltInLayoutsComeFromTheLayoutFile)
{
    Frame frame;
    LindralListView view(&frame);
    const sElement* layout = view.find_layout(types::erp_folder);
    ASSERT_NE(layout, nullptr);
    const sElement* column = layout->get_member(0, types::column, 0);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(text(column, keys::field), "description");
    EXPECT_EQ(view.find_layout(sType("no_such_layout_type")), nullptr);
}

// Reads the program's metamodel file into a local element and checks that description is defined
// there as a string field with a heading.
TEST(ListColumns, MetamodelDefinesTheDescriptionField)
{
    sElement metamodel(sType("metamodel"));
    sElementFactory factory;
    TaggedElementReceiver receiver(&factory, &metamodel, &metamodel, 0, nullptr);
    TaggedFileReader reader(&receiver);
    ASSERT_EQ(reader.read(LINDRAL_METAMODEL_FILE), TaggedDataReceiver::read_done);
    sElement column(types::column);
    set(&column, keys::field, "description");
    QString heading;
    const LindralListView::ColumnInfo info =
        LindralListView::make_column(column, &metamodel, &heading);
    EXPECT_EQ(info.kind, Kind::string_kind);
    EXPECT_EQ(heading.toStdString(), "Description");
}

} // namespace
