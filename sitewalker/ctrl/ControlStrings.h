#pragma once

#include <platform/Service.h>

#include <map>
#include <memory>
#include <string>

// The control's own texts by resource number: 136 the look of its atom trees ("0": buttons and
// lines), 137-145 its colours as decimal red, green, blue (local bitmaps' transparent colour,
// remote images' transparent colour, background). A table installed in place of the shipped one
// stands for other resources; a number it lacks cannot be loaded.
using ControlStringTable = std::map<int, std::string>;

const ControlStringTable& ShippedControlStrings();
// The table in use; null: the shipped one.
Service<std::shared_ptr<const ControlStringTable>>& control_strings();
// False, and `text` untouched, when the table has no such number.
bool LoadControlString(int id, std::string& text);
