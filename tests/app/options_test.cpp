// The program's command line, as a user types it: --help, --version, a bad word (status 2, one
// line naming it), --load of a file that cannot be loaded (status 1, one line saying why) and of
// one that can (the program starts and runs).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "child_program.h"
#include "experiment/experiment.h"
#include "model/model.h"
#include "model/testing.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;

// Reads a pipe to its end (or to the deadline) into `into`.
void Drain(int fd, std::string& into) {
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
    into.append(buffer, static_cast<size_t>(got));
}

// Runs vorn with `args` on Qt's offscreen platform. With keep_for, the program is expected to
// still run after that long and is then sent SIGTERM.
outcome Vorn(const std::vector<std::string>& args, std::chrono::milliseconds keep_for = 0ms) {
  static const std::string runtime = [] {
    char pattern[] = "/tmp/vorn-options-runtime-XXXXXX";
    return std::string(::mkdtemp(pattern));
  }();
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
    std::string platform = "QT_QPA_PLATFORM=offscreen";
    std::string xdg = "XDG_RUNTIME_DIR=" + runtime;
    char* envp[] = {platform.data(), xdg.data(), nullptr};
    BecomeProgram(VORN_PROGRAM, args, envp);
  }
  ::close(out[1]);
  ::close(err[1]);
  outcome result;
  if (keep_for > 0ms) {
    std::this_thread::sleep_for(keep_for);
    if (::waitpid(pid, nullptr, WNOHANG) == 0) ::kill(pid, SIGTERM);
  }
  Drain(out[0], result.Out);
  Drain(err[0], result.Errors);
  ::close(out[0]);
  ::close(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  TakeStatus(status, result);
  return result;
}

TEST(vorn_options, HelpListsEveryOptionAndVersionSaysWhich) {
  const outcome help = Vorn({"--help"});
  EXPECT_EQ(help.Status, 0);
  for (const char* option : {"--seed N", "--load FILE", "--help", "--version", "run"})
    EXPECT_NE(help.Out.find(option), std::string::npos) << option << " in\n" << help.Out;
  EXPECT_EQ(help.Errors, "");
  // The batch run's options, in the workbench's help and each with its words in the run's.
  const outcome run_help = Vorn({"run", "--help"});
  EXPECT_EQ(run_help.Status, 0);
  for (const char* option :
       {"--cycles N", "--until TOTAL", "--seed S", "--load FILE", "--save FILE", "--resume FILE",
        "--checkpoint-every K", "--set NAME=VALUE", "--record FILE=VALUE[,VALUE...]", "--every K",
        "--feed FILE=SET:FEATURE", "--quiet"}) {
    EXPECT_NE(run_help.Out.find(option), std::string::npos) << option << " in\n" << run_help.Out;
    EXPECT_NE(help.Out.find(option), std::string::npos) << option << " in\n" << help.Out;
  }
  const outcome version = Vorn({"--version"});
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Out, "vorn " VORN_VERSION "\n");
}

TEST(vorn_options, AWordItDoesNotKnowIsOneLineAndStatus2) {
  const struct {
    std::vector<std::string> Args;
    const char* Named;  // what the line must name
  } cases[] = {
      {{"--frob"}, "--frob"},
      {{"stray"}, "stray"},
      {{"--seed", "abc"}, "abc"},
      {{"--seed", "-1"}, "-1"},
      {{"--seed", "4294967296"}, "4294967296"},
      {{"--seed"}, "--seed"},
      {{"--load"}, "--load"},
      {{"--load", ""}, "--load"},
      {{"--seed", "0x10"}, "0x10"},
      {{"--seed", "+5"}, "+5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Named);
    const outcome result = Vorn(c.Args);
    EXPECT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 2);
    EXPECT_TRUE(OneLine(result.Errors)) << result.Errors;
    EXPECT_NE(result.Errors.find(c.Named), std::string::npos) << result.Errors;
    EXPECT_NE(result.Errors.find("usage: vorn [--seed N] [--load FILE]"), std::string::npos);
  }
}

class LoadOptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vorn-load-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    ResetModel();
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  // The built-in network (or another made by `build`) after a few cycles, saved.
  std::string Saved(const std::string& name, void (*build)() = &Build) {
    ResetModel();
    SetSeed(7u);
    build();
    for (int i = 0; i < 5; ++i) vorn::Run();
    network_snapshot state;
    CaptureState({5, 5}, state);
    const std::string path = dir_ + "/" + name;
    std::string why;
    EXPECT_TRUE(SaveStateFile(path, state, "VORN", &why)) << why;
    return path;
  }

  std::string dir_;
};

TEST_F(LoadOptionTest, AFileThatCannotBeLoadedIsOneLineAndStatus1) {
  const std::string text = dir_ + "/text.vorn";
  std::FILE* f = std::fopen(text.c_str(), "w");
  std::fputs("not a state\n", f);
  std::fclose(f);
  // A network of another shape: the map is 12 x 12.
  const std::string other = Saved("other.vorn", [] {
    InputSet = MakeNamedSet("InputSet", input_unit_names, 2, 15);
    OutputSet = MakeSet("OutputSet", 12, 12);
  });
  const struct {
    std::string Path;
    std::string Line;
  } cases[] = {
      {text,
       "vorn: cannot load " + text + ": it is not a VORN state file (not an SQLite database)\n"},
      {dir_ + "/none.vorn",
       "vorn: cannot load " + dir_ + "/none.vorn: no such file or directory\n"},
      {other, "vorn: cannot load " + other +
                  ": the state's set 1 is OutputSet 12 \u00d7 12; this experiment's is OutputSet "
                  "10 \u00d7 10\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    const outcome result = Vorn({"--load", c.Path});
    EXPECT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Errors, c.Line);
  }
}

TEST_F(LoadOptionTest, AFileOfThisExperimentStartsTheProgram) {
  const std::string path = Saved("good.vorn");
  const outcome result = Vorn({"--seed", "7", "--load", path}, 1500ms);
  // Still running when asked to end, idle: it loaded the file and waits for the user, so SIGTERM
  // ends it by the signal's own action.
  EXPECT_FALSE(result.Exited) << result.Errors;
  EXPECT_EQ(result.Status, SIGTERM) << result.Errors;
  EXPECT_EQ(result.Errors, "");
}

}  // namespace
}  // namespace vorn
