// The display check's questions put to the real system (libxcb, sockets, Qt's plugin metadata),
// and the check as a program makes it; no QApplication is made for them.
#include "platform/qt_display.h"

#include <gtest/gtest.h>

#include "x_servers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vorn {
namespace {

using namespace std::chrono_literals;

// Sets environment variables for one test and puts them back afterwards.
class scoped_environment {
 public:
  // Puts each saved name back to what it held before its first Set: a recorded value is written
  // again, and a name that was not set at all is unset. This runs even when an ASSERT leaves the
  // test early, because it is a destructor.
  ~scoped_environment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  // Saves the old value only on the first Set of a name, so setting one name twice still restores
  // what stood there before the test. A null value removes the variable, which is different from
  // setting it to an empty string.
  void Set(const std::string& name, const char* value) {
    if (std::none_of(saved_.begin(), saved_.end(),
                     [&](const auto& s) { return s.first == name; })) {
      const char* old = std::getenv(name.c_str());
      // The old value is copied here, before the change below, since getenv's pointer need not
      // stay good after setenv.
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    if (value) {
      ::setenv(name.c_str(), value, 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A local TCP port that takes connections and never says a word: an X server that hangs.
class silent_server {
 public:
  // Tries displays 400 to 599 until one port can be bound and listened on. X over TCP puts display
  // n on port 6000 + n, so display 400 is port 6400. If none is free, display_ stays -1 and the
  // test stops at its check.
  silent_server() {
    for (int n = 400; n < 600 && display_ < 0; ++n) {
      fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<uint16_t>(6000 + n));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      // Nothing calls accept: the kernel completes connections out of the listen queue, so a
      // client gets through and then waits for an X reply that does not come.
      if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
          ::listen(fd_, 4) == 0) {
        display_ = n;
      } else {
        ::close(fd_);
        fd_ = -1;
      }
    }
  }
  ~silent_server() {
    if (fd_ >= 0) ::close(fd_);  // the waiting connection is reset, and its thread ends
  }
  int Display() const { return display_; }

 private:
  int fd_ = -1;
  int display_ = -1;
};

TEST(system_display_probes, XServersAsQtsXcbPlatformMeetsThem) {
  system_display_probes probes("");
  const int free = FreeDisplay();
  ASSERT_GE(free, 0);
  // A name that cannot be read as a display gives bad_name; a well-formed one with nobody behind
  // it gives no_connection. A screen suffix such as ".7" makes no difference here, as there is no
  // server to be asked about its screens.
  const struct {
    std::string Display;
    x_status Status;
  } cases[] = {
      {"garbage", x_status::bad_name},
      {":", x_status::bad_name},
      {"nonexistent.invalid:0", x_status::no_connection},  // refused without a lookup
      {"NONEXISTENT.INVALID.:0", x_status::no_connection},
      {":" + std::to_string(free), x_status::no_connection},
      {":" + std::to_string(free) + ".7", x_status::no_connection},
      {"localhost:" + std::to_string(free), x_status::no_connection},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Display);
    EXPECT_EQ(probes.AskX(c.Display).Status, c.Status);
  }
}

TEST(system_display_probes, ASilentServerIsWaitedForOnlySoLong) {
  silent_server server;
  ASSERT_GE(server.Display(), 0);
  // The second argument is the time allowed for an answer. The bound of 5 s below is far above the
  // 200 ms, so a loaded machine does not fail the test while a probe that waits without limit
  // still does.
  system_display_probes probes("", 200ms);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(probes.AskX("localhost:" + std::to_string(server.Display())).Status,
            x_status::no_answer);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(system_display_probes, ScreensOfARealServer) {
  const virtual_x server;
  if (server.Display().empty()) GTEST_SKIP() << "no Xvfb";
  system_display_probes probes("");
  const x_answer first = probes.AskX(server.Display());
  EXPECT_EQ(first.Status, x_status::answers);
  EXPECT_EQ(first.Screens, 1);
  // The server is reached but has only screen 0, so asking for screen 7 gives no_screen. The
  // answer still carries both the number asked for and the count there is.
  const x_answer seventh = probes.AskX(server.Display() + ".7");
  EXPECT_EQ(seventh.Status, x_status::no_screen);
  EXPECT_EQ(seventh.Screen, 7);
  EXPECT_EQ(seventh.Screens, 1);
}

TEST(system_display_probes, ARefusalInTheServersWords) {
  // Declared before the server, so it is destroyed after it and the path handed over stays with a
  // live object for the server's whole life.
  const authority_file authority;
  ASSERT_TRUE(authority.Written());
  const virtual_x server(authority.Path());
  if (server.Display().empty()) GTEST_SKIP() << "no Xvfb";
  scoped_environment env;
  env.Set("XAUTHORITY", "/nonexistent");  // this client shows no cookie
  system_display_probes probes("");
  const x_answer answer = probes.AskX(server.Display());
  EXPECT_EQ(answer.Status, x_status::no_connection);
  // libxcb's own report of it is taken in, none of it is left on stderr.
  EXPECT_NE(answer.Reason.find("uthoriz"), std::string::npos) << answer.Reason;
  EXPECT_EQ(answer.Reason.find('\n'), std::string::npos) << answer.Reason;
}

TEST(system_display_probes, WaylandSockets) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("vorn-wayland-" + std::to_string(::getpid())))
          .string();
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copies at most one byte less than the array holds; address was zeroed above, so the path stays
  // terminated.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The socket passes through three states below: listening, closed with its file still present,
  // and file removed. Closing a Unix socket does not remove its file, so the mere presence of the
  // path must not count as an answer.
  ASSERT_EQ(::listen(fd, 4), 0);
  system_display_probes probes("");
  EXPECT_TRUE(probes.WaylandAnswers(path));
  ::close(fd);
  EXPECT_FALSE(probes.WaylandAnswers(path));  // the file is there, nobody listens
  ::unlink(path.c_str());
  EXPECT_FALSE(probes.WaylandAnswers(path));
  // With "/tmp/" this path is 205 characters, more than sun_path holds (108 bytes on Linux). It
  // has to be answered with false, not cut short or written past the end.
  EXPECT_FALSE(probes.WaylandAnswers("/tmp/" + std::string(200, 'w')));
}

TEST(system_display_probes, InstalledPlatformKeys) {
  system_display_probes probes("");
  const std::vector<std::string> keys = probes.PlatformKeys();
  // The tests run on the offscreen platform, so its plugin is installed.
  EXPECT_NE(std::find(keys.begin(), keys.end(), "offscreen"), keys.end());
  for (const std::string& key : keys) {
    EXPECT_TRUE(std::none_of(key.begin(), key.end(), [](char c) { return std::isupper(c); }));
  }
  // A directory given is searched first; one without plugins adds nothing.
  system_display_probes empty("/nonexistent");
  EXPECT_EQ(empty.PluginDirectories().front(), "/nonexistent");
  EXPECT_EQ(empty.PlatformKeys(), keys);
}

TEST(prepare_display, TheCommandLineIsReadAndPointedAtTheChoice) {
  scoped_environment env;
  // Both variables differ from the command line below, so the values read show that the arguments
  // win over the environment.
  env.Set("QT_QPA_PLATFORM", "xcb");
  env.Set("DISPLAY", "garbage");
  env.Set("QT_QPA_PLATFORM_PLUGIN_PATH", nullptr);
  char program[] = "vorn";
  char platform_option[] = "--platform";
  char platforms[] = "bogus;OffScreen:x=1";
  char display_option[] = "-display";
  char display[] = ":3";
  char* argv[] = {program, platform_option, platforms, display_option, display, nullptr};
  const display_environment read = ProcessDisplayEnvironment(5, argv);
  EXPECT_EQ(read.Platform, "bogus;OffScreen:x=1");
  EXPECT_TRUE(read.PlatformArgument);
  EXPECT_EQ(read.Display, ":3");
  EXPECT_TRUE(read.DisplayArgument);

  std::string why;
  // The list is tried from the left: "bogus" is not installed and is dropped, "OffScreen" matches
  // without regard to case and keeps its ":x=1". The choice is written both to argv and to the
  // variable, while the display argument is left alone.
  ASSERT_TRUE(PrepareDisplay(&why, 5, argv)) << why;
  EXPECT_STREQ(argv[2], "OffScreen:x=1");
  EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "OffScreen:x=1");
  EXPECT_STREQ(argv[4], ":3");
}

TEST(prepare_display, RefusedWithOneLine) {
  scoped_environment env;
  env.Set("QT_QPA_PLATFORM", "bogus");
  std::string why;
  // No arguments and a null argv: the platform then comes from the environment alone.
  EXPECT_FALSE(PrepareDisplay(&why, 0, nullptr));
  EXPECT_NE(why.find("Qt has no platform \"bogus\" (installed: "), std::string::npos) << why;
  EXPECT_NE(why.find("offscreen"), std::string::npos) << why;
  EXPECT_EQ(why.find('\n'), std::string::npos);
  EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "bogus");  // left as it was
}

}  // namespace
}  // namespace vorn
