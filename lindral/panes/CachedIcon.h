#pragma once

#include <QIcon>

#include <map>
#include <string>

// The icon of the image file for the items of a tree or list, read the first time it is asked
// for and kept in `icons` (by file) from then on. The icon of a file that cannot be read, and of
// no file, is the null icon.
QIcon cached_icon(std::map<std::string, QIcon>& icons, const std::string& file);
