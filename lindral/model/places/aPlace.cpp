/*
 * Resolves a place to the program folder unless a subclass overrides resolve().
 */
#include <model/places/aPlace.h>

#include <platform/Folders.h>

aPlace::aPlace(const char* file_name, const char* kind)
    : file_name(file_name ? file_name : ""), kind(kind ? kind : "")
{
}

const char* aPlace::get_path()
{
    // The member keeps the returned pointer's text alive after this call.
    last_path = resolve();
    return last_path.c_str();
}

const std::string& aPlace::find_program_folder()
{
    static const std::string folder = [] {
        const std::string program = Folders::program_folder();
        // A lone "/" would name the file-system root.
        return program.empty() ? std::string() : program + "/";
    }();
    return folder;
}

std::string aPlace::resolve()
{
    return find_program_folder();
}
