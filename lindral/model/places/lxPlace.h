#pragma once

#include <model/places/aPlace.h>

#include <platform/Service.h>

#include <functional>
#include <string>

// A place by its kind: below the program's parent folder ("metafile", "bitmap_directory",
// "bitmap", "bin", "lang"), in the user's documents folder ("lindraldoc"), below the
// installation root ("templates", "msg", "help"), in the installation or the per-user data
// folder ("log", "cache_directory"), or below the active document's cache folder (every other
// kind). An installed prefix (Folders::is_installed_prefix) is not written: its "templates",
// "log" and "cache_directory" are per-user, its "msg" lies with the machine's settings. Kinds compare exactly. File kinds
// append the file name unchanged; folder kinds ignore it. A place creates no folder.
//
// The path is empty when the folder it lies in cannot be had: no per-user data folder (the log
// then holds entry 30), no active document, or an empty cache folder. It never falls back to a
// folder at the root of the file system.
class lxPlace : public aPlace
{
public:
    // Callers pass "" as file name when they want a folder.
    lxPlace(const char* file_name, const char* kind);

    // Gives the active document's cache folder, created, or "" without an active document.
    using CacheFolderFinder = std::function<std::string()>;
    // The document core installs it; while it is empty the document kinds resolve to "".
    static Service<CacheFolderFinder>& cache_folder_finder();

protected:
    std::string resolve() override;

private:
    std::string resolve_in_cache() const;
};
