#pragma once

#include <platform/Service.h>

#include <string>
#include <vector>

// One installed environment of the back end's desktop client, as the start-up environment check
// collects it. The check owns the records; readers of client configurations share them and set
// the selected configuration, which every other reader of the environment then sees.
struct TevoEnvironment
{
    std::string name;                             // the environment's registry key name
    std::string client_version;                   // "FileVersion" of its client program
    std::string install_folder;                   // its "TSE" folder
    std::string storage_path;                     // folder of its client configuration files
    std::string default_configuration;            // file name, without folder
    std::vector<std::string> configuration_files; // names of its ".twc" files, in find order
    std::string selected_configuration;           // set by the configuration readers
};

// The process-wide environment list, in list order. The records are not owned here: the check
// keeps them alive for the whole run and installs the list once.
using TevoEnvironmentList = std::vector<TevoEnvironment*>;
// The installed list (not owned); null before the check ran, which reads as an empty list.
Service<const TevoEnvironmentList*>& environment_list();
