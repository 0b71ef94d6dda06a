#pragma once

#include <functional>
#include <string>

// The folders of one document record below the cache place: for a record without a file a new
// folder of its own in "temp" (one an earlier run left, or another running one uses, holds
// back-end files that are not this record's), removed with this object; for a record with a
// file the folder its cache name gives, made distinct from the folders of the other open
// records. Each folder is created when asked for. UI thread only.
class CacheFolders
{
public:
    // `identity`: the record's, which the distinct names carry.
    explicit CacheFolders(int identity) : identity(identity) {}
    CacheFolders(const CacheFolders&) = delete;
    CacheFolders& operator=(const CacheFolders&) = delete;
    // Removes the temporary folder, if one was made: nobody else knows it.
    ~CacheFolders();

    // The record's folder below `root` while it has no file: `root`/temp/<identity>_XXXXXX, made
    // once and kept. Empty when a folder cannot be created.
    std::string unsaved_folder(const std::string& root);
    // The record's folder below `root` for the cache name `name`: `root`/`name`, or
    // `root`/`name`_<identity> when `taken` says another record's folder has that name. A
    // folder once given stays the record's while its name does. Empty when a folder cannot be
    // created.
    std::string named_folder(const std::string& root, const std::string& name,
                             const std::function<bool(const std::string&)>& taken);

    // The last folder given, empty when the last one could not be had; its last step.
    const std::string& last_folder() const { return folder; }
    std::string last_folder_name() const;

private:
    // Keeps `made` as the last folder once it exists; otherwise forgets the last one.
    std::string keep(const std::string& made);

    int identity;
    std::string name_given;  // the name the folder was made from
    std::string folder;      // the last folder given
    std::string temp_folder; // made while the record has no file; removed with it
};
