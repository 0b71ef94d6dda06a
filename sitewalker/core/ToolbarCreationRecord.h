#pragma once

#include <cstdint>
#include <string>

struct ColourSet;

// What a toolbar is made from: filled by the control's AddToolbar and by the toolbar list, which
// also takes the name of a toolbar whose definition ended from the definition parser. The texts
// but the name hold at most their widths.
struct ToolbarCreationRecord
{
    static constexpr std::size_t definition_url_width = 255;
    static constexpr std::size_t target_width = 64;
    static constexpr std::size_t user_name_width = 32;
    static constexpr std::size_t protocol_width = 32;
    static constexpr std::size_t isapi_path_width = 256;

    std::string definition_url;
    std::string target;    // empty stands for "_blank"
    std::string user_name; // added to the toolbar's requests
    std::string protocol;  // "http" or "https"
    std::string isapi_path;
    std::string name;                      // empty for a toolbar made by AddToolbar
    const ColourSet* colour_set = nullptr; // not owned
    std::int32_t version_argument = 0;
    // The credentials the definition URL came with, which the toolbar's requests carry.
    std::string login_name;
    std::string login_password;
};
