#pragma once

#include "sSymbolPainter.h"

#include <string>

// A small image from the current process view's image lists: a symbol icon, the trigger mark of
// a state or the mark of an activity the user may not run. Light grey pixels show what lies
// below. Has no colours, border, font or flags of its own.
class sBitmapPainter : public sSymbolPainter
{
public:
    void paint(sCanvas& canvas) override;
    void init(sElement* model) override;

    // 16 or 32: which list of the view the image is in.
    int get_image_size() const { return image_size; }
    int get_image_index() const { return image_index; }
    const std::string& get_file_path() const { return file_path; }

private:
    int image_size = 16;
    int image_index = -1;
    std::string file_path;
};
