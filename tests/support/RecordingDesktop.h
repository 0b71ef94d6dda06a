#pragma once

#include <platform/Shell.h>

#include <string>
#include <vector>

// Records what the program hands to the desktop instead of handing it over; install it as the
// shell service in use.
class RecordingDesktop : public ShellService
{
public:
    bool open_document(const std::string& path_or_url) override
    {
        opened.push_back(path_or_url);
        return true;
    }
    bool start_program(const std::string& path) override
    {
        started.push_back(path);
        return true;
    }
    std::vector<std::string> opened;
    std::vector<std::string> started;
};
