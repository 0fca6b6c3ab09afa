// The program vorn started as a user starts it, with environments in which no display can be
// opened: it must say so in one line and exit with 1, never abort inside Qt.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <xcb/xcb.h>

#include "x_servers.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;

struct run_result {
  bool Exited = false;  // ended by itself with a status, not by a signal
  int Status = -1;      // the exit status, or the signal that ended it
  std::string Errors;   // what it wrote on stderr
};

// Starts vorn with exactly the variables given (and PATH), stderr to a pipe, stdout away.
pid_t Start(const std::vector<std::string>& variables, int* errors) {
  std::vector<std::string> env = variables;
  if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 2);
    ::close(fds[0]);
    ::close(fds[1]);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    char program[] = VORN_PROGRAM;
    char* argv[] = {program, nullptr};
    ::execve(program, argv, envp.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  *errors = fds[0];
  return pid;
}

// Waits for the end of the program, for 20 s at most (then it is killed and counts as hung).
run_result Finish(pid_t pid, int errors) {
  run_result result;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  char buffer[4096];
  for (;;) {
    pollfd readable{errors, POLLIN, 0};
    if (::poll(&readable, 1, 100) > 0) {
      const ssize_t got = ::read(errors, buffer, sizeof buffer);
      if (got > 0) {
        result.Errors.append(buffer, static_cast<size_t>(got));
        continue;
      }
      break;  // the program closed stderr: it has ended
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      break;
    }
  }
  ::close(errors);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.Exited = WIFEXITED(status);
  result.Status = result.Exited ? WEXITSTATUS(status) : WTERMSIG(status);
  return result;
}

TEST(vorn_program, WithoutADisplayOneLineAndExit1) {
  const int free = FreeDisplay();
  ASSERT_GE(free, 0);
  const std::string number = std::to_string(free);
  const std::vector<std::vector<std::string>> cases = {
      {"DISPLAY=garbage"},
      {"DISPLAY=nonexistent.invalid:0"},
      {"DISPLAY=localhost:" + number},  // nothing listens on that TCP port
      {"DISPLAY=:" + number + ".7"},
      {"QT_QPA_PLATFORM=bogus", "DISPLAY=garbage"},
      {"WAYLAND_DISPLAY=wayland-99"},
      {},
  };
  for (const auto& variables : cases) {
    SCOPED_TRACE(variables.empty() ? "nothing set" : variables.front());
    int errors = -1;
    const pid_t pid = Start(variables, &errors);
    ASSERT_GT(pid, 0);
    const run_result result = Finish(pid, errors);
    EXPECT_TRUE(result.Exited) << "ended by signal " << result.Status << ":\n" << result.Errors;
    EXPECT_EQ(result.Status, 1);
    EXPECT_TRUE(result.Errors.starts_with("vorn needs a display: ")) << result.Errors;
    EXPECT_TRUE(result.Errors.ends_with(". `vorn run` runs without one.\n")) << result.Errors;
    ASSERT_FALSE(result.Errors.empty());
    EXPECT_EQ(result.Errors.find('\n'), result.Errors.size() - 1) << result.Errors;
  }
}

TEST(vorn_program, ARefusingXServerOneLineAndExit1) {
  const authority_file authority;
  ASSERT_TRUE(authority.Written());
  const virtual_x server(authority.Path());
  if (server.Display().empty()) GTEST_SKIP() << "no Xvfb";
  int errors = -1;
  const pid_t pid = Start({"DISPLAY=" + server.Display(), "XAUTHORITY=/nonexistent"}, &errors);
  ASSERT_GT(pid, 0);
  const run_result result = Finish(pid, errors);
  EXPECT_TRUE(result.Exited) << "ended by signal " << result.Status << ":\n" << result.Errors;
  EXPECT_EQ(result.Status, 1);
  EXPECT_TRUE(result.Errors.starts_with("vorn needs a display: the X server on DISPLAY=" +
                                        server.Display() + " refused the connection: "))
      << result.Errors;
  EXPECT_EQ(result.Errors.find('\n'), result.Errors.size() - 1) << result.Errors;
}

TEST(vorn_program, StartsOnAnXServer) {
  const virtual_x server;
  if (server.Display().empty()) GTEST_SKIP() << "no Xvfb";
  // Wayland is asked for first but not there: the program falls back to X, as Qt would.
  int errors = -1;
  const pid_t pid = Start({"DISPLAY=" + server.Display(), "WAYLAND_DISPLAY=wayland-99"}, &errors);
  ASSERT_GT(pid, 0);
  // Still running after a while: it has opened the display and waits for the user.
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0);
  ::kill(pid, SIGKILL);
  const run_result result = Finish(pid, errors);
  EXPECT_FALSE(result.Exited) << result.Errors;
  EXPECT_EQ(result.Errors.find("vorn needs a display"), std::string::npos) << result.Errors;
}

// The top-level window named name on the display, 0 when there is none (yet).
xcb_window_t WindowNamed(xcb_connection_t* x, const std::string& name) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
  if (tree == nullptr) return 0;
  xcb_window_t found = 0;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree) && found == 0; ++i) {
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        x, xcb_get_property(x, 0, children[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
        nullptr);
    if (property == nullptr) continue;
    const std::string title(static_cast<const char*>(xcb_get_property_value(property)),
                            static_cast<size_t>(xcb_get_property_value_length(property)));
    if (title == name) found = children[i];
    std::free(property);
  }
  std::free(tree);
  return found;
}

TEST(vorn_program, ADestroyedMainWindowEndsTheProgramAsItsCloseDoes) {
  const virtual_x server;
  if (server.Display().empty()) GTEST_SKIP() << "no Xvfb";
  // A program that runs to its end under LeakSanitizer: libdbus (below Qt) leaves a buffer behind
  // at exit, which is not ours to free.
  const std::string suppressions =
      ::testing::TempDir() + "vorn-lsan-" + std::to_string(::getpid()) + ".txt";
  { std::ofstream(suppressions) << "leak:libdbus-1.so\n"; }
  int errors = -1;
  const pid_t pid =
      Start({"DISPLAY=" + server.Display(), "LSAN_OPTIONS=suppressions=" + suppressions}, &errors);
  ASSERT_GT(pid, 0);
  xcb_connection_t* x = xcb_connect(server.Display().c_str(), nullptr);
  ASSERT_EQ(xcb_connection_has_error(x), 0);
  xcb_window_t main = 0;
  for (int i = 0; i < 200 && main == 0; ++i) {
    std::this_thread::sleep_for(50ms);
    main = WindowNamed(x, "VORN");
  }
  ASSERT_NE(main, 0u) << "the main window never appeared";
  // As xkill or a crashed window manager may: the window is gone, not closed.
  xcb_destroy_window(x, main);
  xcb_flush(x);
  const run_result result = Finish(pid, errors);
  xcb_disconnect(x);
  std::remove(suppressions.c_str());
  EXPECT_TRUE(result.Exited) << result.Errors;
  EXPECT_EQ(result.Status, 0) << result.Errors;
}

}  // namespace
}  // namespace vorn
