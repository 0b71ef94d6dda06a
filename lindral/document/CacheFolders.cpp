/*
 * Picks and creates the cache folder of one record. Both ways of asking end in keep, which records
 * the folder given or clears it on failure, and named_folder reads that record on its next call.
 * The temporary folder is remembered separately, so the destructor still removes it after the
 * record has moved to a named one.
 */
#include <document/CacheFolders.h>

#include <platform/Folders.h>

#include <filesystem>
#include <system_error>

#include <stdlib.h>

CacheFolders::~CacheFolders()
{
    if (!temp_folder.empty()) {
        std::error_code ignored;
        // With an error code, file system errors are reported there instead of being thrown out of
        // the destructor.
        std::filesystem::remove_all(temp_folder, ignored);
    }
}

std::string CacheFolders::unsaved_folder(const std::string& root)
{
    if (root.empty() || !Folders::create_folders(root))
        return keep({});
    if (temp_folder.empty()) {
        std::string made = root + "/temp/" + std::to_string(identity) + "_XXXXXX";
        // mkdtemp replaces the six X in place and needs an existing parent, hence the writable
        // string and "temp" being created first.
        if (!Folders::create_folders(root + "/temp") || !::mkdtemp(made.data()))
            return keep({});
        temp_folder = made;
    }
    return keep(temp_folder);
}

std::string CacheFolders::named_folder(const std::string& root, const std::string& name,
                                       const std::function<bool(const std::string&)>& taken)
{
    if (root.empty() || !Folders::create_folders(root))
        return keep({});
    std::string own = name;
    // An unchanged name reuses the last step without asking `taken` again: if "p12" became
    // "p12_3", it stays "p12_3".
    if (name == name_given && !folder.empty()) {
        own = last_folder_name();
    } else {
        name_given = name;
        // Documents made while the cache counter could not be read, or copied from one
        // another, carry the same name: the second one open gets a folder of its own.
        if (taken(name))
            own = name + "_" + std::to_string(identity);
    }
    return keep(root + "/" + own);
}

std::string CacheFolders::last_folder_name() const
{
    const std::size_t slash = folder.find_last_of('/');
    return slash == std::string::npos ? std::string() : folder.substr(slash + 1);
}

std::string CacheFolders::keep(const std::string& made)
{
    if (made.empty() || !Folders::create_folders(made)) {
        folder.clear();
        return {};
    }
    folder = made;
    return folder;
}
