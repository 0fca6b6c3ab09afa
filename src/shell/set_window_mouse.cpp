// The mouse in set windows: the unit hover window, Shift flips and double clicks.
#include "shell/set_windows.h"

namespace vorn {

void SetWindow::WMMouseMove(TMessage&) {}
void SetWindow::WMMouseMoveNC(TMessage&) {}
void SetWindow::WMLButtonDown(TMessage&) {}
void SetWindow::WMRButtonDown(TMessage&) {}

}  // namespace vorn
