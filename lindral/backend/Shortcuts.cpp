#include <backend/Shortcuts.h>

#include <model/bus/Vocabulary.h>
#include <model/places/Installation.h>
#include <model/places/lxPlace.h>

#include <kesto/sElement.h>

#include <platform/Files.h>
#include <platform/Folders.h>

namespace {

// The text after the last slash, with every ".lxd" taken out.
std::string document_name(const std::string& document_path)
{
    const std::size_t slash = document_path.find_last_of('/');
    std::string name = slash == std::string::npos ? document_path : document_path.substr(slash + 1);
    for (std::size_t at = name.find(".lxd"); at != std::string::npos; at = name.find(".lxd", at))
        name.erase(at, 4);
    return name;
}

} // namespace

std::string make_template_file_name(const std::string& document_path, const sType& kind)
{
    std::string extension;
    if (kind == types::gct)
        extension = ".gct";
    else if (kind == types::sct)
        extension = ".sct";
    // The computer name comes from the system: it must not lead out of the templates folder.
    const std::string stem = SafeFileName(get_computer_name()) + "_" + document_name(document_path);

    lxPlace place("", "templates");
    const std::string folder = place.get_path();
    if (folder.empty())
        return stem + extension; // no folder to look in: nothing can collide
    Folders::create_folders(folder);
    std::string name = stem + extension;
    for (int n = 1; Folders::exists(folder + "/" + name) && n > 0; ++n)
        name = stem + "_" + std::to_string(n) + extension;
    return name;
}

void remove_dead_shortcuts(sElement* shortcut_bar)
{
    if (!shortcut_bar || read_setting_int(false, "Settings", "AutoRemoveShortcuts") != 1)
        return;
    for (int f = 0; f < shortcut_bar->get_n_members(); ++f) {
        sElement* folder = shortcut_bar->get_member(f);
        for (int i = 0; i < folder->get_n_members();) {
            sElement* item = folder->get_member(i);
            const sElement* target = item->get_member(types::external_application);
            const std::string argument =
                target ? target->get_value(keys::argument).get_string() : std::string();
            // The item is deleted, not only taken out: nothing else holds it.
            if (!argument.empty() && !FileExists(argument) && !DirectoryExists(argument) &&
                folder->destroy(item) == 0)
                continue; // the next item has taken this place
            ++i;
        }
    }
}
