/*
 * Builds file names from a name, an object type and an icon size, and checks the resulting path
 * for each combination.
 */
#include <model/text/lxFileName.h>

#include <gtest/gtest.h>

#include <string>

TEST(lxFileNameTest, FileNamesByTypeAndIconSize)
{
    // For a bitmap the sizes 1, 2 and 3 add 16, 32 and 48, and sizes outside that range add
    // nothing. A gif_file differs: 3 adds no number and 4 leaves out even the extension. Types are
    // matched with their case, and an unknown or empty type gives an empty path.
    const struct
    {
        const char* name;
        const char* type;
        int size;
        const char* want;
    } cases[] = {
        {"My Proc", "business_process_diagram", 0, "My_Proc.tpd"},
        {"read me", "text_file", 0, "read_me.txt"},
        {"a b", "help_file", 0, "a_b.txt"},
        {"inst 1", "wf_process_instance", 0, "inst_1.tpi"},
        {"data", "xml_file", 2, "data.xml"},
        {"logo", "bitmap", 1, "logo16.bmp"},
        {"logo", "bitmap", 2, "logo32.bmp"},
        {"logo", "bitmap", 3, "logo48.bmp"},
        {"my logo", "bitmap", 0, "my_logo.bmp"},
        {"my logo", "bitmap", 4, "my_logo.bmp"},
        // A GIF named in full is taken as it is, blanks and all.
        {"logo.GIF", "bitmap", 2, "logo.GIF"},
        {"my logo.gif", "bitmap", 1, "my logo.gif"},
        {"gif", "bitmap", 2, "gif32.bmp"},
        {"logo", "gif_file", 1, "logo16.gif"},
        {"logo", "gif_file", 2, "logo32.gif"},
        {"logo", "gif_file", 3, "logo.gif"},
        {"logo", "gif_file", 4, "logo"},
        {"my logo", "gif_file", 0, "my_logo.gif"},
        {"My Proc", "Business_Process_Diagram", 0, ""},
        {"My Proc", "unknown", 0, ""},
        {"My Proc", "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.type + " / " + std::to_string(c.size));
        lxFileName file_name(c.name, c.type, c.size);
        EXPECT_EQ(std::string(file_name.get_path()), c.want);
    }
}

// Blanks are replaced one for one, neither trimmed nor merged, so the six characters of the
// example stay six.
TEST(lxFileNameTest, UnderscoredNameReplacesEveryBlank)
{
    EXPECT_EQ(lxFileName::underscored_name(" a  b "), "_a__b_");
}
