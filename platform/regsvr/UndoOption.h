// The command line of the registration tools: "[-u] <one path>", where "-u" undoes what the tool
// does.
#pragma once

#include <cstdio>
#include <cstring>

// The path's place in argv, with `undo` set for "-u"; 0 after printing the usage line, where
// `path_name` names the path ("<library>").
inline int path_after_undo_option(int argc, char** argv, const char* path_name, bool& undo)
{
    undo = argc > 1 && std::strcmp(argv[1], "-u") == 0;
    const int first = undo ? 2 : 1;
    if (argc != first + 1) {
        std::fprintf(stderr, "usage: %s [-u] %s\n", argv[0], path_name);
        return 0;
    }
    return first;
}
