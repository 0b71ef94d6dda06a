#pragma once

#include <kesto/sElement.h>

#include <string>

class SystemImageList;

// A shortcut of the work bar: an element of type "shortcut" whose one member, owned like every
// member, is its target, the event description that activating the shortcut publishes. The item
// keeps the label shown and where its icons are: indexes into its folder's image lists, and for a
// program shortcut (target "external_application") the shell's icons of the program file.
class CBarItem : public sElement
{
public:
    // Takes the target (may be null: no member) through SetTarget.
    explicit CBarItem(sElement* target);
    CBarItem(const CBarItem&) = delete;
    CBarItem& operator=(const CBarItem&) = delete;
    ~CBarItem() override;

    // Replaces the member by `target` (owned from now on) and takes label, program flag and
    // program path from it: a program keeps its own "label"; any other target without a "label"
    // gets its "description" as label and as "label".
    void SetTarget(sElement* target);
    // The target (owned by the item); null when it has none.
    sElement* GetTarget() const { return get_member(0); }

    // Sets the label shown and the target's "label".
    void SetLabel(const std::string& text);
    const std::string& GetLabel() const { return label; }

    // The shell's icon of the program file and its index there; null (and -1) for a shortcut that
    // is not a program, or whose file the shell cannot describe.
    SystemImageList* GetSystemImage(bool small, int& index) const;
    bool IsProgram() const { return program; }
    const std::string& GetProgramPath() const { return program_path; }

    int GetLargeImageIndex() const { return large_image; }
    void SetLargeImageIndex(int index) { large_image = index; }
    int GetSmallImageIndex() const { return small_image; }
    void SetSmallImageIndex(int index) { small_image = index; }

private:
    int large_image = -1;
    int small_image = -1;
    std::string program_path;
    std::string label;
    bool program = false;
    SystemImageList* system_small = nullptr; // not owned: the process's lists
    int system_small_index = -1;
    SystemImageList* system_large = nullptr;
    int system_large_index = -1;
};
