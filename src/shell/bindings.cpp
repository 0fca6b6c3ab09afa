// Binding a feature to the Files window's file or to an axis of the newest plot.
#include "shell/bindings.h"

#include <string>

#include "platform/application.h"
#include "shell/boxes.h"
#include "shell/files_window.h"
#include "shell/plots_window.h"
#include "shell/window_registry.h"

namespace vorn {

void BindToNamedFile(window_handle owner, float* value, std::string_view column) {
  if (filewindow_open == 0) {
    ErrorBox(owner, "No filename specified!");
    return;
  }
  const std::string name = FileNameField();
  if (name.empty()) {
    ErrorBox(owner, "No filename specified!");
    return;
  }
  if (value == nullptr) return;
  if (const int f = FindFile(name.c_str()); ColumnsFixed(f)) {
    ErrorBox(owner, ColumnsFixedText(f));
    return;
  }
  BindValueToFile(name.c_str(), value, column);
}

void BindToCurrentPlot(int achse, window_handle owner, float* value, std::string_view name) {
  if (plotwindow_open == 0) {
    ErrorBox(owner, "Open 'Plots!' window first");
    return;
  }
  if (PlotNameField().empty()) {
    ErrorBox(owner, "No plotname specified!");
    return;
  }
  // The plot being prepared takes it, whatever the name says; with every plot opened, none does.
  if (value != nullptr && achse >= 0 && achse <= 2)
    BindToPlot(static_cast<int16_t>(achse), value, name);
}

}  // namespace vorn
