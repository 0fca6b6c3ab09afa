// Which of Qt's platforms a program will be shown on, and whether that platform can work, decided
// before Qt's GUI starts: Qt aborts the program when no platform it tries can be opened, so the
// program looks first and, when none can, says why in one line.
//
// The decision is a pure function of the environment and of a few questions put to the system
// (which platform plugins are installed, whether an X server answers on a display, whether a
// Wayland socket takes a connection). The system's own answers are in qt_display.h.
#pragma once

#include <string>
#include <vector>

namespace vorn {

// What Qt reads to choose a platform and to find its display server.
struct display_environment {
  std::string Platform;            // the platforms asked for (-platform, else QT_QPA_PLATFORM):
                                   // "" for Qt's default, "name", "name:options", or a list a;b
  bool PlatformArgument = false;   // Platform came from the command line's -platform
  std::string Display;             // the X display: -display, else DISPLAY
  bool DisplayArgument = false;    // Display came from the command line's -display
  bool WaylandDisplaySet = false;  // WAYLAND_DISPLAY is in the environment, even empty
  std::string WaylandDisplay;      // WAYLAND_DISPLAY: a socket name, or an absolute path
  bool WaylandSocketSet = false;   // WAYLAND_SOCKET: a connection handed down by the compositor
  std::string SessionType;         // XDG_SESSION_TYPE
  std::string RuntimeDir;          // XDG_RUNTIME_DIR, where relative Wayland sockets live
  std::string PluginDirectory;     // searched first for platform plugins (-platformpluginpath,
                                   // else QT_QPA_PLATFORM_PLUGIN_PATH), or ""
};

// What an X server said to a connection on a display.
enum class x_status {
  answers,        // connected, and the display's screen exists
  bad_name,       // the display is not a display name (host:number[.screen])
  no_connection,  // nothing accepted the connection: no server, unknown host, or refused
  no_screen,      // connected, but the server has no such screen
  no_answer,      // nothing came back in time
};

struct x_answer {
  x_status Status = x_status::no_connection;
  int Screen = 0;      // the screen the display names
  int Screens = 0;     // how many screens the server has (when connected)
  std::string Reason;  // the server's words when it refused the connection, or ""
};

// The questions the decision puts to the system.
class display_probes {
 public:
  virtual ~display_probes() = default;
  // The keys of the installed platform plugins, in lower case ("xcb", "offscreen", ...).
  virtual std::vector<std::string> PlatformKeys() = 0;
  // Connects to the X server on display (never empty) as Qt's xcb platform would.
  virtual x_answer AskX(const std::string& display) = 0;
  // Whether the Wayland socket at path takes a connection.
  virtual bool WaylandAnswers(const std::string& path) = 0;
};

struct display_choice {
  bool Available = false;  // a platform of the list can be opened
  std::string Platform;    // that platform's entry as written, options included ("xcb:foo")
  std::string Why;         // when none can: one line saying why, and the way out
};

// The platforms Qt tries when none is asked for, as Qt 6 on Linux orders them: xcb, after
// wayland when WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is "wayland".
std::string DefaultPlatforms(const display_environment& env);

// The first platform of the list asked for (or of the default one) that can be opened, tried in
// order as Qt tries them; when none can, why not.
display_choice ChooseDisplay(const display_environment& env, display_probes& probes);

}  // namespace vorn
