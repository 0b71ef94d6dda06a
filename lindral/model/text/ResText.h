#pragma once

#include <QString>

// The text of string-table id `id` as cResString gives it, for the widgets that show it.
QString res_text(unsigned id);
