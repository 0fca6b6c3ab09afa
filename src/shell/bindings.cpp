// Binding a feature to the Files window's file or to an axis of the newest plot.
#include "shell/bindings.h"

#include <string>

#include "platform/application.h"
#include "shell/files_window.h"
#include "shell/plots_window.h"
#include "shell/window_registry.h"

namespace vorn {

void BindToNamedFile(window_handle owner, float* value) {
  if (filewindow_open == 0) {
    MessageBox(owner, "No filename specified!", "Error", mb_ok);
    return;
  }
  const std::string name = FileNameField();
  if (name.empty()) {
    MessageBox(owner, "No filename specified!", "Error", mb_ok);
    return;
  }
  if (value != nullptr) BindValueToFile(name.c_str(), value);
}

void BindToCurrentPlot(int achse, window_handle owner, float* value) {
  if (plotwindow_open == 0) {
    MessageBox(owner, "Open 'Plots!' window first", "Error", mb_ok);
    return;
  }
  if (PlotNameField().empty()) {
    MessageBox(owner, "No plotname specified!", "Error", mb_ok);
    return;
  }
  // The plot being prepared takes it, whatever the name says; with every plot opened, none does.
  if (value != nullptr && achse >= 0 && achse <= 2) BindToPlot(static_cast<int16_t>(achse), value);
}

}  // namespace vorn
