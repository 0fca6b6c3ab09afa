// The system's answers to the display check's questions, and the check as a program makes it
// before its QApplication: the installed platform plugins are read with QtCore only (their
// metadata, no plugin is loaded), X servers are asked with libxcb, Wayland sockets with a connect.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/display_check.h"

namespace vorn {

class system_display_probes : public display_probes {
 public:
  // plugin_directory: a directory of platform plugins searched first (-platformpluginpath, else
  // QT_QPA_PLATFORM_PLUGIN_PATH), or "". An X server must answer within x_bound.
  explicit system_display_probes(std::string plugin_directory,
                                 std::chrono::milliseconds x_bound = std::chrono::seconds(5));

  std::vector<std::string> PlatformKeys() override;
  x_answer AskX(const std::string& display) override;
  bool WaylandAnswers(const std::string& path) override;

  // The directories searched for platform plugins, in order.
  std::vector<std::string> PluginDirectories() const;

 private:
  std::string plugin_directory_;
  std::chrono::milliseconds x_bound_;
};

// The environment and command line as Qt reads them to choose its platform.
display_environment ProcessDisplayEnvironment(int argc, const char* const* argv);

// Decides the platform for a QApplication to be made with argc and argv (argv may be null) and,
// when one can be opened, makes Qt take exactly that one: QT_QPA_PLATFORM names it and a
// -platform argument, if any, is pointed at it. When none can, why gets a one-line explanation.
bool PrepareDisplay(std::string* why, int argc, char** argv);

}  // namespace vorn
