#pragma once

#include <com/Guid.h>

#include <string>
#include <string_view>

// The stand-in for the back end's automation server, the program lindral-standin-backend, as
// tests and scripts set it up. Its command line is that of the client program it replaces:
//   lindral-standin-backend /Automation "<client configuration>"       (activation adds -Embedding)
//   lindral-standin-backend /RegServer /Automation "<client configuration>"
//   lindral-standin-backend /UnregServer /Automation "<client configuration>"
// The last two register or unregister it (register_backend_standin) in the registry whose
// machine hive $LINDRAL_REGISTRY_DIR names; they refuse to run without it, so that the user's
// registry is never written.
//
// The client configuration, an ini file, says what it serves (BackendStandinSettings):
//   [Automation] className  the ProgID; "Tevo.Application" when missing
//                classId    its class id; when missing, the one registered for the ProgID, else
//                           BackendStandinClsid
//   [Standin]    release    4 or 5: the release of the dispatch interface; 5 when missing
//                fixtures   the fixture data folder that its libraries answer from
//                journal    the journal file (BackendJournal); none when missing
//                switches   the fault switches file (BackendSwitches); none when missing
// Relative paths are taken from the configuration's folder.

// The class that the stand-in serves when nothing else names one.
constexpr CLSID BackendStandinClsid = make_guid("376C4B6D-2550-48E7-ACAB-ADA59D33569F");
constexpr const char* BackendStandinProgID = "Tevo.Application";

struct BackendStandinSettings
{
    std::string prog_id = BackendStandinProgID;
    std::string class_id; // braces optional; empty: found through prog_id
    int release = 5;
    std::string fixtures;
    std::string journal;
    std::string switches;

    // The settings of a client configuration; a missing file or key keeps the default.
    static BackendStandinSettings read(const std::string& configuration);
    // Writes every setting into the configuration, keeping its other sections and keys. The
    // folder must exist.
    [[nodiscard]] bool write(const std::string& configuration) const;
    // The class served: class_id, else the class registered for prog_id, else
    // BackendStandinClsid. False when class_id is given but is not a class id.
    [[nodiscard]] bool served_class(CLSID& clsid) const;
};

// The LocalServer32 command line: the program, a blank, "/Automation", a blank and the
// configuration in double quotes. The program is quoted only when it holds a blank, which the
// program's registration check then cannot take apart.
std::string backend_standin_command_line(const std::string& program,
                                         const std::string& configuration);

// Registers `program` as the local server of `clsid` under `prog_id`, started with the
// configuration, in the registry this process sees:
//   HKEY_CLASSES_ROOT\<prog_id>\CLSID                = {clsid}
//   HKEY_CLASSES_ROOT\CLSID\{clsid}\LocalServer32    = backend_standin_command_line
//   HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocHandler32  = "ole32.dll"
//   HKEY_CLASSES_ROOT\CLSID\{clsid}\ProgID           = <prog_id>
// ERROR_SUCCESS, or the registry's code of the first write that failed.
[[nodiscard]] long register_backend_standin(const std::string& program,
                                            const std::string& configuration,
                                            std::string_view prog_id, const CLSID& clsid);
// Removes both keys with everything below them. ERROR_SUCCESS also when they were not there.
[[nodiscard]] long unregister_backend_standin(std::string_view prog_id, const CLSID& clsid);
