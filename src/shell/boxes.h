#pragma once
// The message boxes the windows tell the user with: an "Error" or a "Warning" and one "OK".

#include <string_view>

#include "platform/platform.h"

namespace vorn {

// Owned by the window of owner; 0 for none.
void ErrorBox(window_handle owner, std::string_view text);
void WarningBox(window_handle owner, std::string_view text);

}  // namespace vorn
