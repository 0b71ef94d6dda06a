#pragma once

#include <cstdint>
#include <string>

class WebToolBar;
struct ColourSet;

// The record of one item of a toolbar definition: the parser fills it, the toolbar completes it
// (toolbar, active mode, colours) and the atom factory makes the atom from it. The record list
// that holds it owns it. Texts are cut to the widths the portal's format gives them.
struct AtomRecord
{
    static constexpr std::size_t name_width = 255;
    static constexpr std::size_t server_width = 512;
    static constexpr std::size_t type_path_width = 255;
    static constexpr std::size_t image_url_width = 255;
    static constexpr std::size_t application_width = 64;
    static constexpr std::size_t parameters_width = 2047;

    std::int32_t id = 0;           // the atom's number on the portal server
    std::string name;              // no blanks: every "_" shows as one
    std::string server;            // host and port (for https also "/" and a path)
    std::string type_path;         // prefix "/" type word "/" rest; the type word picks the class
    std::string image_url;         // the image's path on the server
    std::string application;       // the server application behind the atom
    std::int16_t child_count = 0;  // for a folder: how many of the following records are its own
    WebToolBar* toolbar = nullptr; // not owned
    std::string parameters;        // KEY=VALUE items joined by "&"
    std::int16_t active_mode = 0;
    const ColourSet* colour_set = nullptr; // not owned
};
