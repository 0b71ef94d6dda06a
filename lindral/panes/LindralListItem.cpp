/*
 * Presents one core object as a list row: cell texts, an order against other rows, an icon path
 * and events for activation and dragging. A cell is read in two lookups, from the column's field
 * to the core object's attribute name and from that name to the raw text, which the field's kind
 * then tells how to format or compare. Cell texts are read afresh on each call while the icon path
 * is fixed at construction, so the core object must stay alive as long as the row is used.
 */
#include <panes/LindralListItem.h>

#include <document/FieldFinder.h>
#include <document/OC_Document.h>
#include <document/ObjectCore.h>

#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/core/CoreObject.h>
#include <model/core/DocumentStamper.h>
#include <model/core/lxEvent.h>
#include <model/places/lxPlace.h>
#include <model/text/cResString.h>
#include <model/text/lxFileName.h>

#include <platform/AsciiText.h>

#include <QDateTime>
#include <QLocale>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The back end's day numbers count from 1 January of year 1; this one is 1 January 1970.
constexpr long pmx_day_1970 = 719163;
// The back end writes "no date" as this text.
constexpr const char* empty_wf_date = "01.01.01-00:00:00";
// The icon size code of the 16-pixel bitmaps.
constexpr int small_icon = 1;

bool is_release4_document()
{
    // Without an object core or an active document the answer is false, and resolve_key then uses
    // the ordinary key.
    if (!ObjectCore::exists())
        return false;
    OC_Document* document = ObjectCore::instance().get_active_document();
    return document && document->is_release4();
}

// Days before 1970 have no calendar time, so they show no date.
QDate pmx_date(const std::string& text)
{
    if (text.empty())
        return {};
    const long day = std::atol(text.c_str());
    // Day 719163 gives 1 January 1970 and 719164 the day after. Text that is no number reads as 0
    // and so also ends here.
    if (day < pmx_day_1970)
        return {};
    return QDate(1970, 1, 1).addDays(day - pmx_day_1970);
}

int two_digits(const std::string& text, std::size_t at)
{
    return std::atoi(text.substr(at, 2).c_str());
}

// DD.MM.YY-hh:mm:ss; two-digit years below 60 lie in this century. Years from 1960 to 1969 lie
// before 1970 and, like the day numbers before it, have no calendar time: no date.
QDateTime wf_date(const std::string& text)
{
    // The length check keeps every fixed offset below inside the text. The "no date" text needs
    // its own test, since it would otherwise read as 1 January 2001.
    if (text.size() != 17 || text == empty_wf_date)
        return {};
    const int yy = two_digits(text, 6);
    // 59 becomes 2059, 70 becomes 1970, and 60 becomes 1960, which the next test turns away.
    const int year = yy < 60 ? 2000 + yy : 1900 + yy;
    if (year < 1970)
        return {};
    const QDate date(year, two_digits(text, 3), two_digits(text, 0));
    const QTime time(two_digits(text, 9), two_digits(text, 12), two_digits(text, 15));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

std::string short_date(const QDate& date)
{
    return QLocale().toString(date, QLocale::ShortFormat).left(80).toStdString();
}

// The locale's time with seconds and without a time zone.
std::string locale_time(const QTime& time)
{
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    // Every zone letter goes; trimming then drops the blank left at the end of the format.
    format.remove(QLatin1Char('t'));
    return QLocale().toString(time, format.trimmed()).toStdString();
}

template <class T> int order(const T& a, const T& b)
{
    return a == b ? 0 : (a < b ? -1 : 1);
}

} // namespace

LindralListItem::LindralListItem(CoreObject* core) : sElement(core->get_type()), core(core)
{
    const char* component = core->get_value(keys::component_bitmap).get_string();
    // A component bitmap is taken as the path just as it stands; only the plain bitmap name is
    // resolved through the "bitmap" place.
    if (component && *component) {
        icon_file = component;
    } else {
        lxFileName name(core->get_value(keys::bitmap).get_string(), "bitmap", small_icon);
        icon_file = lxPlace(name.get_path(), "bitmap").get_path();
    }
}

LindralListItem::~LindralListItem() = default;

std::string LindralListItem::resolve_key(const std::string& field) const
{
    FieldFinder finder(field.c_str());
    // The finder goes through the core object's definitions and keeps the match; no match gives an
    // empty name, which raw_text turns into an empty cell.
    core->fall_back(finder);
    const sElement* definition = finder.get_result();
    if (!definition)
        return {};
    // Only "field_type" depends on the active document: in a release 4 document its attribute name
    // comes from another key of the same definition.
    const sKey& key =
        field == "field_type" && is_release4_document() ? keys::t4key : keys::key;
    const char* name = definition->get_value(key).get_string();
    return name ? name : "";
}

std::string LindralListItem::raw_text(const std::string& field) const
{
    const std::string key = resolve_key(field);
    if (key.empty())
        return {};
    const char* text = core->get_value(sKey(key.c_str())).get_string();
    return text ? text : "";
}

std::string LindralListItem::get_text(const std::string& key, int kind,
                                      bool value_is_string_id) const
{
    const std::string raw = raw_text(key);
    std::string text;
    // A date that is missing or cannot be read leaves the cell empty. The string id flag counts
    // only for the kinds that are not dates.
    switch (kind) {
    case pmx_date_kind:
        if (const QDate date = pmx_date(raw); date.isValid())
            text = short_date(date);
        break;
    case wf_date_kind:
        if (const QDateTime at = wf_date(raw); at.isValid())
            text = short_date(at.date()) + " " + locale_time(at.time());
        break;
    default:
        text = raw;
        // The test for empty text keeps a missing value from being looked up as string 0.
        if (value_is_string_id && !text.empty())
            text = cResString(unsigned(std::atol(text.c_str()))).get_text();
        break;
    }
    return std::string(without_leading_blanks(text, " "));
}

std::string LindralListItem::get_user_defined_text(const std::string&) const
{
    return {};
}

int LindralListItem::compare(const LindralListItem& other, const std::string& key, int kind,
                             bool value_is_string_id) const
{
    switch (kind) {
    case pmx_date_kind: {
        const QDate a = pmx_date(raw_text(key)), b = pmx_date(other.raw_text(key));
        // A row without a valid date ties with whatever it is compared to.
        return a.isValid() && b.isValid() ? order(a, b) : 0;
    }
    case wf_date_kind: {
        const QDateTime a = wf_date(raw_text(key)), b = wf_date(other.raw_text(key));
        return a.isValid() && b.isValid() ? order(a, b) : 0;
    }
    default:
        break;
    }
    // The other kinds sort by what the cells show.
    const std::string mine = get_text(key, kind, value_is_string_id);
    const std::string theirs = other.get_text(key, kind, value_is_string_id);
    // Compared as numbers, 9 sorts before 10; as text, "10" would come first. An empty cell counts
    // as 0.
    if (kind == int_kind)
        return order(std::atoi(mine.c_str()), std::atoi(theirs.c_str()));
    return order(std::strcmp(mine.c_str(), theirs.c_str()), 0);
}

int LindralListItem::compare_user_defined(const LindralListItem&, const std::string&) const
{
    return 0;
}

void LindralListItem::activate()
{
    // The row owns the element made here and frees it on return. An element that is not an event
    // is dropped unpublished.
    std::unique_ptr<sAttributes> made(core->make_activation_event());
    if (auto* event = dynamic_cast<sEvent*>(made.get()))
        publish(*event);
}

void LindralListItem::begin_drag()
{
    std::unique_ptr<sAttributes> made(core->make_activation_event());
    auto* element = dynamic_cast<sElement*>(made.get());
    if (!element)
        return;
    // From here the element has no smart pointer: a successful insert leaves it to the drag event,
    // and a failed one means it must be deleted here. Releasing it only after the cast lets the
    // early return above still free it.
    made.release();
    lxEvent drag(types::drag_xml_event);
    DocumentStamper::stamp_with_active(&drag);
    if (drag.insert(element) != 0) {
        delete element;
        return;
    }
    publish(drag);
}
