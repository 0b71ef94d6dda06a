#pragma once

#include <string>
#include <string_view>

// Turns a logical name, a file type and an icon size code into the file name that goes into a
// place: "My Proc" as a "business_process_diagram" is "My_Proc.tpd", "logo" as a "bitmap" of
// size code 2 is "logo32.bmp". A file type it does not know gives "".
//
// Icon size codes: 1 = 16 pixels, 2 = 32 pixels, 3 = 48 pixels; 4 = the name is complete.
class lxFileName
{
public:
    lxFileName(const char* name, const char* file_type, int icon_size_code);

    // Builds the file name anew; the text stays valid until the next get_path or destruction.
    const char* get_path();

    // The name with every blank replaced by an underscore.
    static std::string underscored_name(std::string_view name);

private:
    std::string build() const;

    std::string name;
    std::string file_type;
    int icon_size_code = 0;
    std::string last_file_name; // the result of the latest get_path
};
