#pragma once

#include <model/bus/sPublisher.h>

#include <kesto/sElement.h>

#include <string>

class CoreObject;

// A row of the list pane, showing one core object. Rows publish events of their own; receivers
// tell them by their class (events from the list pane do not move the tree). The pane's row
// holder owns the rows; a row does not own its core object.
class LindralListItem : public sElement, public sPublisher
{
public:
    // Field kinds of the columns, as the metamodel's field definitions give them.
    enum Kind : int
    {
        int_kind = 0,
        string_kind = 1,
        bool_kind = 2,
        pmx_date_kind = 3,
        wf_date_kind = 4,
    };

    // `core` is not owned; the row's type is the core object's type.
    explicit LindralListItem(CoreObject* core);
    ~LindralListItem() override;

    CoreObject* get_core_object() const { return core; }
    // Full path of the row's 16-pixel bitmap.
    const std::string& get_icon_file() const { return icon_file; }

    // The text of the cell for field `key` of kind `kind`, without leading blanks.
    std::string get_text(const std::string& key, int kind, bool value_is_string_id) const;
    // No value source exists for user-defined attributes: always empty.
    std::string get_user_defined_text(const std::string& name) const;
    // Negative, 0 or positive as this row's cell sorts before, with or after `other`'s.
    int compare(const LindralListItem& other, const std::string& key, int kind,
                bool value_is_string_id) const;
    int compare_user_defined(const LindralListItem& other, const std::string& name) const;

    // Publishes the core object's activation element through this row.
    void activate();
    // Publishes a "drag_xml_event" holding the core object's activation element.
    void begin_drag();
    // The core object's attribute name for `field`; empty when its type lists no such field.
    std::string resolve_key(const std::string& field) const;

private:
    // The core object's text under the field's attribute.
    std::string raw_text(const std::string& field) const;

    CoreObject* core = nullptr; // not owned
    std::string icon_file;
};
