#include <model/places/lxPlace.h>

#include <model/bus/Vocabulary.h>
#include <model/places/Installation.h>
#include <platform/Folders.h>

#include <utility>

namespace {

// The text up to its last slash, without it; "" when it has none.
std::string cut_at_last_slash(const std::string& text)
{
    const std::size_t slash = text.find_last_of('/');
    return slash == std::string::npos ? std::string() : text.substr(0, slash);
}

// ProgramData: the program's read-only data (metafiles, bitmaps, language files). An installed
// program finds it in the prefix's data folder (<prefix>/share/lindral); a build tree or an
// installation folder laid out as on the platform keeps it beside "bin".
enum class Base { ProgramRoot, ProgramData, InstallRoot, Documents, Writable, MachineSettings };

#ifndef LINDRAL_DATA_SUBDIR
#define LINDRAL_DATA_SUBDIR "share/lindral"
#endif

std::string program_data_root(const std::string& program_root)
{
    if (program_root.empty())
        return {};
    const std::string installed = program_root + "/" LINDRAL_DATA_SUBDIR;
    return Folders::is_folder(installed) ? installed : program_root;
}

// A local installation keeps what it writes below its root, unless the root is an installed
// prefix (/usr, ~/.local, /opt/...), which its user does not write: then, as for a central
// installation, the user's own data folder holds it.
bool writes_below_root()
{
    return is_local_installation() && !Folders::is_installed_prefix(get_install_root());
}

// The root of the writable places that the installation shares ("templates").
std::string writable_root()
{
    if (!Folders::is_installed_prefix(get_install_root()))
        return get_install_root();
    const std::string folder = get_user_data_folder();
    return folder;
}

struct KindRow
{
    const char* kind;
    Base base;
    const char* folder;
    bool file; // the file name is appended
};

} // namespace

lxPlace::lxPlace(const char* file_name, const char* kind) : aPlace(file_name, kind) {}

Service<lxPlace::CacheFolderFinder>& lxPlace::cache_folder_finder()
{
    static Service<CacheFolderFinder> finder;
    return finder;
}

std::string lxPlace::resolve()
{
    // The program folder ends in a slash: the first cut drops it, the second the program's own
    // folder, which leaves its parent.
    const std::string program_root = cut_at_last_slash(cut_at_last_slash(aPlace::resolve()));

    const KindRow rows[] = {
        {keys::metafile, Base::ProgramData, "/tvm", true},
        {keys::bitmap_directory, Base::ProgramData, "/resources", false},
        {keys::bitmap, Base::ProgramData, "/resources", true},
        {"bin", Base::ProgramRoot, "/bin", false},
        {"lang", Base::ProgramData, "/lang", true},
        // Workplace documents are the user's documents, wherever the program is installed.
        {keys::lindraldoc, Base::Documents, "", true},
        {"templates", Base::Writable, "/templates", false},
        {"msg", Base::MachineSettings, "/msg", false},
        {keys::help, Base::InstallRoot, "/help", true},
    };
    for (const KindRow& row : rows) {
        if (kind != row.kind)
            continue;
        std::string path;
        switch (row.base) {
        case Base::ProgramRoot:
            path = program_root;
            break;
        case Base::ProgramData:
            path = program_data_root(program_root);
            break;
        case Base::InstallRoot:
            path = get_install_root();
            break;
        case Base::Documents:
            path = Folders::documents_folder();
            break;
        case Base::Writable:
            path = writable_root();
            break;
        case Base::MachineSettings:
            // The administrator's files of an installed prefix lie with its machine settings.
            path = Folders::is_installed_prefix(get_install_root())
                       ? Folders::machine_settings_folder(get_install_root())
                       : get_install_root();
            break;
        }
        if (path.empty())
            return {}; // no root known: never resolve below the file-system root
        path += row.folder;
        if (row.file)
            path += "/" + file_name;
        return path;
    }

    if (kind == "log") {
        if (writes_below_root())
            return get_install_root().empty() ? std::string() : get_install_root() + "/log/" + file_name;
        const std::string folder = get_user_data_folder("log");
        return folder.empty() ? std::string() : folder + "/" + file_name;
    }
    if (kind == static_cast<const char*>(keys::cache_directory)) {
        if (writes_below_root())
            return get_install_root().empty() ? std::string() : get_install_root() + "/cache";
        return get_user_data_folder("cache");
    }
    return resolve_in_cache();
}

std::string lxPlace::resolve_in_cache() const
{
    const CacheFolderFinder& finder = cache_folder_finder().get();
    const std::string cache = finder ? finder() : std::string();
    if (cache.empty())
        return {};

    const struct
    {
        const char* kind;
        const char* folder;
        bool file;
    } rows[] = {
        {keys::business_process_diagram, "/processes", true},
        {keys::process_directory, "/processes", false},
        {keys::help_directory, "/Help", false},
        {types::help_file, "/Help", true},
        {keys::component_icons_directory, "/icons", false},
        {keys::component_icons, "/icons", true},
        {keys::erp_nodes_directory, "/erpNodes", false},
        {keys::pxb_nodes_directory, "/pxbNodes", false},
        {keys::pxb_attributes_directory, "/pxbAttributes", false},
    };
    for (const auto& row : rows) {
        if (kind == row.kind)
            return cache + row.folder + (row.file ? "/" + file_name : std::string());
    }
    return cache;
}
