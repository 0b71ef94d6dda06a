/*
 * Wraps one target element as a shortcut and caches what the bar needs to draw it. Construction
 * and later changes both go through SetTarget(), which refreshes the label, the program path and
 * the system icons together, so none of them outlasts the target it came from.
 */
#include <shell/workbar/CBarItem.h>

#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>

#include <platform/SystemImageList.h>

namespace {

} // namespace

CBarItem::CBarItem(sElement* target) : sElement(types::shortcut)
{
    SetTarget(target);
}

CBarItem::~CBarItem() = default;

void CBarItem::SetTarget(sElement* target)
{
    // The old target goes first, so that the new one becomes member 0, where the next call looks
    // for it.
    if (sElement* old = get_member(0))
        static_cast<void>(destroy(old));
    system_small = system_large = nullptr;
    system_small_index = system_large_index = -1;
    if (!target) {
        program = false;
        program_path.clear();
        label.clear();
        return;
    }
    static_cast<void>(insert(target));

    if (target->get_type() == types::external_application) {
        program = true;
        program_path = text_of(target, keys::argument);
        label = text_of(target, keys::label);
        system_small_index = SystemImageList::small_icons().GetFileIconIndex(program_path);
        // The list pointer is set only for a found icon; otherwise GetSystemImage() returns null
        // with a negative index.
        if (system_small_index >= 0)
            system_small = &SystemImageList::small_icons();
        system_large_index = SystemImageList::large_icons().GetFileIconIndex(program_path);
        if (system_large_index >= 0)
            system_large = &SystemImageList::large_icons();
        return;
    }
    program = false;
    program_path.clear();
    if (target->has_value(keys::label, 1)) {
        label = text_of(target, keys::label);
    } else {
        // The description stands in for a missing label and is written back, so the target carries
        // the same label as the shortcut.
        label = text_of(target, keys::description);
        set_attribute(target, keys::label, sValue(label.c_str()));
    }
}

void CBarItem::SetLabel(const std::string& text)
{
    label = text;
    if (sElement* target = GetTarget())
        set_attribute(target, keys::label, sValue(text.c_str()));
}

SystemImageList* CBarItem::GetSystemImage(bool small, int& index) const
{
    index = small ? system_small_index : system_large_index;
    return small ? system_small : system_large;
}
