// The probe that asks the system the display check's questions.
#include "platform/qt_display.h"

#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QString>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>

namespace vorn {

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool IsSet(const char* name) { return std::getenv(name) != nullptr; }

// Names under .invalid never resolve (RFC 6761), so no lookup is made that might wait on DNS.
bool NeverResolves(std::string host) {
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (host.ends_with('.')) host.pop_back();
  return host == "invalid" || host.ends_with(".invalid");
}

// The display without its screen: "host:1.2" -> "host:1".
std::string WithoutScreen(const std::string& display) {
  const size_t colon = display.rfind(':');
  const size_t dot = display.find('.', colon == std::string::npos ? 0 : colon);
  return dot == std::string::npos ? display : display.substr(0, dot);
}

int ScreensOn(const std::string& display) {
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  const int screens =
      xcb_connection_has_error(connection) ? 0 : xcb_setup_roots_length(xcb_get_setup(connection));
  xcb_disconnect(connection);
  return screens;
}

// What Qt's xcb platform will meet: it connects the same way and gives up on the same errors.
x_answer ConnectX(const std::string& display) {
  x_answer answer;
  char* host = nullptr;
  int number = 0;
  if (!xcb_parse_display(display.c_str(), &host, &number, &answer.Screen)) {
    answer.Status = x_status::bad_name;
    return answer;
  }
  const std::string host_name = host ? host : "";
  std::free(host);
  if (NeverResolves(host_name)) {
    answer.Status = x_status::no_connection;
    return answer;
  }
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(display.c_str(), &screen);
  switch (xcb_connection_has_error(connection)) {
    case 0:
      answer.Screens = xcb_setup_roots_length(xcb_get_setup(connection));
      answer.Status = answer.Screen < answer.Screens ? x_status::answers : x_status::no_screen;
      break;
    case XCB_CONN_CLOSED_PARSE_ERR: answer.Status = x_status::bad_name; break;
    case XCB_CONN_CLOSED_INVALID_SCREEN:
      answer.Status = x_status::no_screen;
      answer.Screens = ScreensOn(WithoutScreen(display));
      break;
    default:  // no server, no such host, refused authorisation, ...
      answer.Status = x_status::no_connection;
      break;
  }
  xcb_disconnect(connection);
  return answer;
}

// Calls visit(name, index of its value) for each of Qt's options on the command line that take a
// value: "-platform xcb" or "--platform xcb" both give "-platform". Later ones override earlier.
template <typename visitor>
void ForEachOption(int argc, const char* const* argv, visitor visit) {
  for (int i = 1; argv && i + 1 < argc; ++i) {
    const char* arg = argv[i];
    if (!arg || arg[0] != '-' || !argv[i + 1]) continue;
    if (arg[1] == '-') ++arg;
    const std::string_view name(arg);
    if (name == "-platform" || name == "-platformpluginpath" || name == "-display") {
      visit(name, ++i);
    }
  }
}

// While it lives, what is written on stderr goes into a pipe (up to its size; more is dropped).
class stderr_capture {
 public:
  stderr_capture() {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    saved_ = ::dup(STDERR_FILENO);
    if (saved_ < 0 || ::dup2(pipe_[1], STDERR_FILENO) < 0) Restore();
  }
  ~stderr_capture() {
    Restore();
    for (const int fd : pipe_) {
      if (fd >= 0) ::close(fd);
    }
  }
  stderr_capture(const stderr_capture&) = delete;
  stderr_capture& operator=(const stderr_capture&) = delete;

  // What was written so far, as a part of a sentence: on one line, at most 200 characters,
  // without spaces around it or a full stop at its end.
  std::string Text() const {
    std::string text;
    char buffer[512];
    for (ssize_t got; pipe_[0] >= 0 && (got = ::read(pipe_[0], buffer, sizeof buffer)) > 0;) {
      text.append(buffer, static_cast<size_t>(got));
    }
    for (char& c : text) {
      if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    text.resize(std::min<size_t>(text.size(), 200));
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" .") + 1 - first);
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }

  int pipe_[2] = {-1, -1};
  int saved_ = -1;
};

}  // namespace

system_display_probes::system_display_probes(std::string plugin_directory,
                                             std::chrono::milliseconds x_bound)
    : plugin_directory_(std::move(plugin_directory)), x_bound_(x_bound) {}

std::vector<std::string> system_display_probes::PluginDirectories() const {
  // As Qt's plugin loader looks: the directory given, then every library path's "platforms":
  // QT_PLUGIN_PATH, the program's own directory, Qt's installed plugins.
  std::vector<std::string> directories;
  if (!plugin_directory_.empty()) directories.push_back(plugin_directory_);
  for (std::string_view rest = Variable("QT_PLUGIN_PATH"); !rest.empty();) {
    const size_t colon = rest.find(':');
    const std::string_view path = rest.substr(0, colon);
    if (!path.empty()) directories.push_back(std::string(path) + "/platforms");
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) directories.push_back((program.parent_path() / "platforms").string());
  directories.push_back(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/platforms");
  return directories;
}

std::vector<std::string> system_display_probes::PlatformKeys() {
  std::vector<std::string> keys;
  for (const std::string& directory : PluginDirectories()) {
    const QDir dir(QString::fromStdString(directory));
    for (const QString& file : dir.entryList(QDir::Files | QDir::Readable)) {
      const QString path = dir.filePath(file);
      if (!QLibrary::isLibrary(path)) continue;
      // The metadata is read from the file; the plugin is not loaded.
      const QJsonObject meta = QPluginLoader(path).metaData();
      if (!meta.value("IID").toString().contains("QPlatformIntegrationFactoryInterface")) continue;
      for (const auto& key : meta.value("MetaData").toObject().value("Keys").toArray()) {
        keys.push_back(key.toString().toLower().toStdString());
      }
    }
  }
  return keys;
}

x_answer system_display_probes::AskX(const std::string& display) {
  // A lookup or a connection to a distant host may take long; the answer is waited for x_bound_
  // at most. A connection that answers later is closed by the thread that made it.
  struct pending {
    std::mutex lock;
    std::condition_variable done;
    bool answered = false;
    x_answer answer;
  };
  auto state = std::make_shared<pending>();
  // libxcb writes a server's refusal ("Authorization required, ...") on stderr; it is taken in
  // instead, to become a part of the program's one line.
  const stderr_capture capture;
  std::thread([state, display] {
    const x_answer answer = ConnectX(display);
    const std::lock_guard hold(state->lock);
    state->answer = answer;
    state->answered = true;
    state->done.notify_all();
  }).detach();
  std::unique_lock hold(state->lock);
  if (!state->done.wait_for(hold, x_bound_, [&state] { return state->answered; })) {
    x_answer late;
    late.Status = x_status::no_answer;
    return late;
  }
  x_answer answer = state->answer;
  if (answer.Status == x_status::no_connection) answer.Reason = capture.Text();
  return answer;
}

bool system_display_probes::WaylandAnswers(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof(address.sun_path)) return false;  // no socket can have that name
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool connected =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return connected;
}

display_environment ProcessDisplayEnvironment(int argc, const char* const* argv) {
  display_environment env;
  env.Platform = Variable("QT_QPA_PLATFORM");
  env.Display = Variable("DISPLAY");
  env.WaylandDisplaySet = IsSet("WAYLAND_DISPLAY");
  env.WaylandDisplay = Variable("WAYLAND_DISPLAY");
  env.WaylandSocketSet = IsSet("WAYLAND_SOCKET");
  env.SessionType = Variable("XDG_SESSION_TYPE");
  env.RuntimeDir = Variable("XDG_RUNTIME_DIR");
  env.PluginDirectory = Variable("QT_QPA_PLATFORM_PLUGIN_PATH");
  ForEachOption(argc, argv, [&env, argv](std::string_view name, int value) {
    if (name == "-platform") {
      env.Platform = argv[value];
      env.PlatformArgument = true;
    } else if (name == "-platformpluginpath") {
      env.PluginDirectory = argv[value];
    } else if (name == "-display") {
      env.Display = argv[value];
      env.DisplayArgument = true;
    }
  });
  return env;
}

bool PrepareDisplay(std::string* why, int argc, char** argv) {
  const display_environment env = ProcessDisplayEnvironment(argc, argv);
  system_display_probes probes(env.PluginDirectory);
  const display_choice choice = ChooseDisplay(env, probes);
  if (!choice.Available) {
    if (why) *why = choice.Why;
    return false;
  }
  ::setenv("QT_QPA_PLATFORM", choice.Platform.c_str(), 1);
  // The command line's choice overrides the environment's, so it must name the same platform.
  // The text lives as long as the program; argv keeps only its address.
  static std::string chosen;
  chosen = choice.Platform;
  ForEachOption(argc, argv, [argv](std::string_view name, int value) {
    if (name == "-platform") argv[value] = chosen.data();
  });
  return true;
}

}  // namespace vorn
