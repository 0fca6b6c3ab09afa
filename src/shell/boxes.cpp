// The "Error" and "Warning" boxes, each with one "OK".
#include "shell/boxes.h"

namespace vorn {

void ErrorBox(window_handle owner, std::string_view text) {
  MessageBox(owner, text, "Error", mb_ok);
}

void WarningBox(window_handle owner, std::string_view text) {
  MessageBox(owner, text, "Warning", mb_ok);
}

}  // namespace vorn
