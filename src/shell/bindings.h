#pragma once
// What the "File", "X", "Y" and "Z" buttons of the Unit control and the Link control share: a
// feature's address bound to the file that the Files window names or to an axis of the plot that
// the Plots window prepares, with the same refusals told to the user.

#include <string_view>

#include "platform/types.h"

namespace vorn {

// Binds value to the file named in the Files window, as the column `column` of a CSV file. Tells
// "No filename specified!" (owned by owner) when no Files window is open or its name field is
// empty, and ColumnsFixedText when the file writes CSV and its first record fixed its columns; a
// null value, a file not in the table or one whose value slots are full binds nothing, silently.
void BindToNamedFile(window_handle owner, float* value, std::string_view column);

// Binds value to axis achse (0 X, 1 Y, 2 Z) of the plot being prepared. Tells "Open 'Plots!'
// window first" when no Plots window is open and "No plotname specified!" when its name field is
// empty; a null value (never stored: the first null slot ends an axis's list), another axis or a
// full plot table binds nothing, silently.
// name is what the plot's chart calls it in its legend.
void BindToCurrentPlot(int achse, window_handle owner, float* value, std::string_view name = {});

}  // namespace vorn
