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
enum class Base { ProgramRoot, ProgramData, InstallRoot };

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
        {keys::lindraldoc, Base::InstallRoot, "/Documents", true},
        {"templates", Base::InstallRoot, "/templates", false},
        {"msg", Base::InstallRoot, "/msg", false},
        {keys::help, Base::InstallRoot, "/help", true},
    };
    for (const KindRow& row : rows) {
        if (kind != row.kind)
            continue;
        std::string path = row.base == Base::ProgramRoot   ? program_root
                           : row.base == Base::ProgramData ? program_data_root(program_root)
                                                           : get_install_root();
        if (path.empty())
            return {}; // no root known: never resolve below the file-system root
        path += row.folder;
        if (row.file)
            path += "/" + file_name;
        return path;
    }

    if (kind == "log") {
        if (is_local_installation())
            return get_install_root().empty() ? std::string() : get_install_root() + "/log/" + file_name;
        const std::string folder = get_user_data_folder("log");
        return folder.empty() ? std::string() : folder + "/" + file_name;
    }
    if (kind == static_cast<const char*>(keys::cache_directory)) {
        if (is_local_installation())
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
