#pragma once

#include <model/places/InstalledEnvironment.h>
#include <model/status/BrowserControl.h>

#include <platform/Service.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The start-up check of what is installed around the program: the web browser and help views,
// the navigator control, and the environments of the back end's desktop client. It runs once,
// fills the process-wide values below, and installs itself as installed_environment(), which
// holds the client environments it found. UI thread only.
//
// Programs and libraries carry no readable version resource here. A version record is a text
// file beside the file it describes, "<file>.version":
//     2.5.9.9                  first line: the four parts of the file version
//     FileVersion=T40c         then any of the ten standard strings, one "Name=value" a line
// Unknown names are ignored; missing strings are empty; LF or CR LF line ends.

// The navigator control's class, as its library registers it.
inline constexpr const char* navigator_class_id = "{8E64C025-80C6-11D0-9263-00C0D15700EA}";
// The navigator control's library in the program's "bin" place.
inline constexpr const char* navigator_library_name = "sitewalker.so";

// The version record of one file.
struct FileVersionInfo
{
    FileVersion fixed; // the four parts
    std::string comments;
    std::string company_name;
    std::string file_description;
    std::string file_version;
    std::string internal_name;
    std::string legal_copyright;
    std::string legal_trademarks;
    std::string original_filename;
    std::string product_name;
    std::string product_version;
};

// What the check found of the controls; all empty and false until it ran.
struct InstalledControls
{
    std::string system_name;       // the short name of a Windows system: always empty here
    std::string browser_version;   // the web view's version text, or "Not Installed"
    bool browser_usable = false;   // at least 4.71.1008.3
    std::string navigator_version; // "a.b.c.d" of the navigator control, or "Not Installed"
    bool navigator_usable = false; // at least 2.5.9.9
    std::string help_version;      // the help view's version text, or "Not Installed"
    bool help_usable = false;      // at least 4.73.8252
};
// The values the check installed; tests install their own.
Service<InstalledControls>& installed_controls();

// The version texts of the build's web and help views, which stand in for the system's browser
// and help controls; an empty text reads as "not installed". Without a function: the Qt version
// the program runs on, for both.
Service<std::function<std::string()>>& browser_view_version();
Service<std::function<std::string()>>& help_view_version();

// Orders two version texts part by part: runs of digits compare as numbers, other characters
// one by one as bytes, and a text that is a prefix of the other is the older. Negative when `a`
// is older than `b`, 0 when equal, positive when newer ("10.0.1" is newer than "9.0").
int compare_version_texts(std::string_view a, std::string_view b);

// The whole check, once at start-up: system, browser, client environments, navigator control
// (installing it from the program's "bin" place on a central installation), help view.
void CheckInstalledEnvironment();
// Deletes the environments and empties the list; the program calls it at its end.
void FreeEnvironmentList();
// The navigator part of the check; `retry` after a self-install, which never installs again.
void CheckNavigatorControl(bool retry);

// Accepts a client version the sign-on wizard is to use: at least "T40c" for a "T4" client,
// else "7.1a"; an older one only when the user says Yes to going on (string 1524).
bool CheckClientVersion(const std::string& version);

// Reads the version record of `path` ("<path>.version"; for a program in an installed prefix's
// bin/, the one of that name in the prefix's private library folder); false, with the record
// unchanged, when it has none.
bool ReadFileVersionInfo(const std::string& path, FileVersionInfo& record);
// The version record of the file that a class registers under `sub_key` of its class key
// ("CLSID\<class id>\<sub key>" under the classes root); by ProgID through its "CLSID" key.
bool GetServerVersionByClsid(const std::string& class_id, const std::string& sub_key,
                             FileVersionInfo& record);
bool GetServerVersionByProgId(const std::string& prog_id, const std::string& sub_key,
                              FileVersionInfo& record);

// The per-user folder that the self-install copies the navigator control into.
std::string navigator_plugin_folder();
