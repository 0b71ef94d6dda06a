/*
 * The test does the marking itself: it writes 1, lowers that to 0 where an eligible activity has
 * no core object or a temporarily created one, then reads the attribute back as its answer. An
 * element left at 0 is thus the one process() hangs a bitmap on.
 */
#include <model/process/sAuthorizationFunction.h>

#include <model/core/Attributes.h>
#include <model/process/lxObject.h>
#include <model/process/lxObjectFactory.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>

#include <kesto/sElement.h>

#include <cstring>

namespace {

void set(sElement* e, const sKey& key, const sValue& value)
{
    set_attribute(e, key, value);
}

bool may_be_unauthorised(lxObject* object)
{
    if (!object->has_content() || !object->has_value(keys::object_type, 1) ||
        !object->is_of_type(types::activity))
        return false;
    if (long(object->get_value(keys::is_dimmed)) == 1)
        return false;
    const char* category = object->get_value(keys::category_description);
    return !(category && std::strcmp(category, "Trigger") == 0);
}

} // namespace

int sAuthorizationFunction::test(sElement* element)
{
    set(element, keys::is_authorized, 1L);
    if (auto* object = dynamic_cast<lxObject*>(element); object && may_be_unauthorised(object)) {
        CoreObject* core = object->get_core_object();
        if (!core || long(core->get_value(keys::temporary_created_coreobject)) == 1)
            set(element, keys::is_authorized, 0L);
    }
    return long(element->get_value(keys::is_authorized)) == 0 ? 1 : 0;
}

void sAuthorizationFunction::process(sElement* element)
{
    lxObjectFactory factory;
    // The mark is centred by the element's width: 100 gives x = 100 / 2 - 7 = 43, and a width
    // below 14 gives a negative x.
    sElement* mark = factory.create_element(types::bitmap);
    set(mark, keys::bitmap, "notauthorized");
    set(mark, keys::painter, "bitmap_painter");
    set(mark, keys::is_visible, 1L);
    set(mark, keys::position_x, long(element->get_value(keys::size_width)) / 2 - 7);
    set(mark, keys::position_y, 2L);
    // A non-zero result means the element did not take the mark, so it is still ours to delete.
    if (element->insert(mark) != 0)
        delete mark;
}
