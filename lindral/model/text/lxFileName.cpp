#include <model/text/lxFileName.h>

#include <platform/AsciiText.h>

#include <model/bus/Vocabulary.h>

namespace {

// One extension per file type; help files are text files, but keep an extension of their own.
const std::string business_process_diagram_extension = ".tpd";
const std::string text_file_extension = ".txt";
const std::string help_file_extension = ".txt";
const std::string wf_process_instance_extension = ".tpi";
const std::string xml_file_extension = ".xml";
const std::string bitmap_extension = ".bmp";
const std::string gif_file_extension = ".gif";

bool ends_with_gif(std::string_view name)
{
    if (name.size() < 4)
        return false;
    const std::string_view tail = name.substr(name.size() - 4);
    const char* const gif = ".gif";
    for (std::size_t i = 0; i < 4; ++i)
        if (ascii_lower(tail[i]) != gif[i])
            return false;
    return true;
}

// The picture's file name for an icon size code: the size the code asks for (1: "16", 2: "32",
// 3: "48", up to the largest the kind comes in) before the extension; for any other code the
// name and the extension alone.
std::string sized_picture(const std::string& name, int code, int largest,
                          const std::string& extension)
{
    static const char* const sizes[] = {"16", "32", "48"};
    if (code >= 1 && code <= largest)
        return name + sizes[code - 1] + extension;
    return name + extension;
}

} // namespace

lxFileName::lxFileName(const char* name, const char* file_type, int icon_size_code)
    : name(name ? name : ""), file_type(file_type ? file_type : ""), icon_size_code(icon_size_code)
{
}

const char* lxFileName::get_path()
{
    last_file_name = build();
    return last_file_name.c_str();
}

std::string lxFileName::underscored_name(std::string_view name)
{
    std::string result(name);
    for (char& c : result)
        if (c == ' ')
            c = '_';
    return result;
}

std::string lxFileName::build() const
{
    const std::string n = underscored_name(name);
    const auto is = [this](const char* type) { return file_type == type; };
    if (is(types::business_process_diagram))
        return n + business_process_diagram_extension;
    if (is(types::text_file))
        return n + text_file_extension;
    if (is(types::help_file))
        return n + help_file_extension;
    if (is("wf_process_instance"))
        return n + wf_process_instance_extension;
    if (is(types::xml_file))
        return n + xml_file_extension;
    if (is(types::bitmap)) {
        // A GIF picture named in full is used as it is.
        if (ends_with_gif(name))
            return name;
        return sized_picture(n, icon_size_code, 3, bitmap_extension);
    }
    if (is(types::gif_file)) {
        if (icon_size_code == 4)
            return n;
        return sized_picture(n, icon_size_code, 2, gif_file_extension);
    }
    return {};
}
