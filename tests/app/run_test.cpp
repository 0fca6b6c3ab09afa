// The batch run `vorn run`, started as a user or a job script starts it, with no display at all:
// bad usage (status 2) and failures (status 1) in one line, recordings that hold the workbench's
// own cycles in its own format and as CSV that Python reads, signals that end a run with every
// record and the state kept, the map's errors QE and TE recorded without changing the run, and a
// resumed run, stopped by SIGTERM and killed any number of
// times, that ends as one made without a stop.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/builtin_experiment.h"
#include "batch/batch_run.h"
#include "batch/file_table.h"
#include "child_program.h"
#include "experiment/experiment.h"
#include "model/history.h"
#include "model/map_measures.h"
#include "model/model.h"
#include "model/state_file.h"
#include "model/testing.h"
#include "shell/experiment_interface.h"
#include "shell/run_windows.h"
#include "shell/testing.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Lines(const std::string& path) {
  const std::string text = Contents(path);
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// What a command prints, and whether it succeeded.
std::string Output(const std::string& command, int* status = nullptr) {
  return CommandOutput(command, status);
}

std::string Check(const std::string& args, int* status = nullptr) {
  return Output("python3 " RUN_CHECK " " + args, status);
}

// A started `vorn run`: no display, no Qt platform set, stderr into a file, in `dir`.
class started_run {
 public:
  started_run(const std::string& dir, const std::vector<std::string>& args) : dir_(dir) {
    const std::string errors = dir + "/errors.txt";
    pid_ = ::fork();
    if (pid_ == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(err, 2);
      std::vector<std::string> words = {"run"};
      words.insert(words.end(), args.begin(), args.end());
      char* envp[] = {nullptr};
      BecomeProgram(VORN_PROGRAM, words, envp);
    }
  }
  ~started_run() {
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }

  void Signal(int signal_number) const { ::kill(pid_, signal_number); }
  // Waits (10 s at most) until the program has a handler for the signal (SigCgt in its status).
  void WaitUntilItCatches(int signal_number) const {
    const std::string status = "/proc/" + std::to_string(pid_) + "/status";
    for (int wait = 0; wait < 1000 && Running(); ++wait) {
      std::ifstream in(status);
      for (std::string line; std::getline(in, line);)
        if (line.starts_with("SigCgt:") &&
            (std::stoull(line.substr(7), nullptr, 16) >> (signal_number - 1) & 1) != 0)
          return;
      std::this_thread::sleep_for(5ms);
    }
  }
  bool Running() const {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }

  // Waits for the end, for 60 s at most (then it is killed).
  outcome Wait() {
    outcome result;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    pid_t got = 0;
    while ((got = ::waitpid(pid_, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(5ms);
    if (got == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
    waited_ = true;
    TakeStatus(status, result);
    result.Errors = Contents(dir_ + "/errors.txt");
    return result;
  }

 private:
  std::string dir_;
  pid_t pid_ = -1;
  bool waited_ = false;
};

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vorn-run-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    ResetFileTable();
    ResetShell();
    ResetModel();
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  outcome Run(const std::vector<std::string>& args) { return started_run(dir_, args).Wait(); }

  std::string dir_;
};

TEST_F(RunTest, BadUsageIsStatus2AndOneLineNamingTheWord) {
  const struct {
    std::vector<std::string> Args;
    const char* Named;
  } cases[] = {
      {{"--cycles", "10", "--frob"}, "--frob"},
      {{"--cycles", "ten"}, "ten"},
      {{"--cycles", "-3"}, "-3"},
      {{"--until", "1e3"}, "1e3"},
      {{"--seed", "4294967296", "--cycles", "1"}, "4294967296"},
      {{}, "--cycles N or --until TOTAL"},
      {{"--cycles", "1", "--until", "2"}, "not both"},
      {{"--cycles", "1", "--every", "0"}, "--every"},
      {{"--cycles", "1", "--set", "lrat=0.1"}, "lrat"},
      {{"--cycles", "1", "--set", "lrate=0.1x"}, "0.1x"},
      {{"--cycles", "1", "--set", "lrate"}, "lrate"},
      {{"--cycles", "1", "--record", "a.csv=lrate,Outputset:1:Output"}, "Outputset"},
      {{"--cycles", "1", "--record", "a.txt=OutputSet:100:Output"}, "100"},
      {{"--cycles", "1", "--record", "a.csv=OutputSet:Outptu"}, "Outptu"},
      {{"--cycles", "1", "--record", "a.csv"}, "a.csv"},
      {{"--cycles", "1", "--feed", "f.txt=NoSet:Output"}, "NoSet"},
      {{"--cycles", "1", "--feed", "f.txt=lrate"}, "lrate"},
      {{"--cycles", "1", "--record", "a.csv=lrate", "--record", "a.csv=lrate"}, "a.csv"},
      {{"--cycles", "1", "--checkpoint-every", "5"}, "--checkpoint-every"},
      // Counts are decimal, and within range.
      {{"--cycles", "0x10"}, "0x10"},
      {{"--cycles", "18446744073709551616"}, "18446744073709551616"},
      {{"--cycles", "1", "--every", "1e2"}, "1e2"},
      {{"--seed", "-0", "--cycles", "1"}, "-0"},
      {{"--cycles", "1", "--load", ""}, "--load"},
      {{"--cycles", "1", "--save", ""}, "--save"},
      // One file for one use, whatever it is called.
      {{"--cycles", "1", "--record", "x.csv=lrate", "--record", "./x.csv=lrate"},
       "./x.csv is x.csv"},
      {{"--cycles", "1", "--record", "s.vorn=lrate", "--save", "./s.vorn"}, "./s.vorn is s.vorn"},
      {{"--cycles", "1", "--feed", "f.txt=InputSet:Output", "--resume", "f.txt"}, "f.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Named);
    const outcome result = Run(c.Args);
    EXPECT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 2);
    EXPECT_TRUE(OneLine(result.Errors)) << result.Errors;
    EXPECT_NE(result.Errors.find(c.Named), std::string::npos) << result.Errors;
  }
  // Nothing was made by a refused command line.
  EXPECT_EQ(Output("ls -A '" + dir_ + "'"), "errors.txt\n");
}

// "cycle" is the "# All Cycles" count of the cycle a record is made after, going on from a
// loaded state's count.
TEST_F(RunTest, TheCycleIsAValueToRecord) {
  ASSERT_EQ(
      Run({"--cycles", "10", "--every", "3", "--record", "c.csv=cycle,lrate", "--save", "s.vorn"})
          .Status,
      0);
  EXPECT_EQ(Contents(Path("c.csv")), "cycle,lrate\n3,0.05\n6,0.05\n9,0.05\n");
  ASSERT_EQ(Run({"--load", "s.vorn", "--cycles", "3", "--record", "c.txt=cycle"}).Status, 0);
  EXPECT_EQ(Contents(Path("c.txt")), "11.00000 \n12.00000 \n13.00000 \n");
}

// A run's files say where they came from: a CSV recording's .json (read by Python's json) and
// the state's meta table (read by sqlite3) name the program, the experiment, the seed, every
// --set and the command line; counts are INTEGER; the declared patterns' labels are kept.
TEST_F(RunTest, TheFilesSayWhereTheyCameFrom) {
  const std::vector<std::string> args = {"--seed", "5",          "--cycles", "20",
                                         "--set",  "lrate=0.02", "--record", "r.csv=cycle,QE",
                                         "--save", "s.vorn",     "--quiet"};
  ASSERT_EQ(Run(args).Status, 0);
  std::string words = "run";
  for (const std::string& a : args) words += " " + a;
  EXPECT_EQ(Check("provenance " + Path("r.csv") + " " + Path("s.vorn")),
            "program=vorn\nversion=" VORN_VERSION
            "\nexperiment=vorn:builtin:animal-feature-map\nseed=5\nsets=['lrate=0.02']\n"
            "command_line=" +
                words +
                "\nhost given=True started=True\n"
                "experiment_id=vorn:builtin:animal-feature-map (text)\n"
                "sets=[\"lrate=0.02\"] (text)\nrun.cycles=20 (integer)\n"
                "run.recording.1.rows=20 (integer)\ncommand_line=" +
                words + "\npattern_labels=14\n");
}

// A resumed state that claims a huge run.cycles: more than all its cycles is refused; as many
// as all its cycles makes a long catching up of the feeds, which SIGTERM ends.
TEST_F(RunTest, AHugeRunCountIsRefusedOrEndedBySigterm) {
  std::ofstream(Path("feed.txt")) << "0.5 0.25\n";
  const std::vector<std::string> args = {
      "--until", "10", "--resume", "ck.vorn", "--feed", "feed.txt=InputSet:Output", "--quiet"};
  ASSERT_EQ(Run(args).Status, 0);
  const std::string huge = "1000000000000000";
  auto claim = [&](const std::string& all_cycles) {
    ASSERT_EQ(std::system(("python3 -c \"import sqlite3; db = sqlite3.connect('" + Path("ck.vorn") +
                           "'); db.execute(\\\"UPDATE meta SET value = " + huge +
                           " WHERE key = 'run.cycles'\\\"); db.execute(\\\"UPDATE meta "
                           "SET value = " +
                           all_cycles + " WHERE key = 'all_cycles'\\\"); db.commit()\"")
                              .c_str()),
              0);
  };
  claim("10");
  const outcome refused = Run(args);
  EXPECT_EQ(refused.Status, 1);
  EXPECT_NE(refused.Errors.find("run.cycles is more than all its cycles"), std::string::npos)
      << refused.Errors;

  claim(huge);
  std::vector<std::string> longer = args;
  longer[1] = huge + "5";
  started_run run(dir_, longer);
  run.WaitUntilItCatches(SIGTERM);
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(run.Running());
  run.Signal(SIGTERM);
  const auto asked = std::chrono::steady_clock::now();
  const outcome ended = run.Wait();
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
  EXPECT_TRUE(ended.Exited);
  EXPECT_EQ(ended.Status, 128 + SIGTERM) << ended.Errors;
}

// A feed that reaches text that is no number ends the run with status 1, saying where, with the
// records made before it kept.
TEST_F(RunTest, AFeedThatReachesTextEndsTheRunSayingWhere) {
  {
    std::ofstream feed(Path("feed.txt"));
    for (int i = 0; i < 30 * 3; ++i) feed << "0.5 ";
    feed << "x\n";
  }
  const outcome result =
      Run({"--cycles", "10", "--feed", "feed.txt=InputSet:Output", "--record", "r.csv=cycle"});
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Errors,
            "vorn run: cycle 4: no number in feed.txt at byte 360 (found \"x\"): it "
            "gives no more values, and what it fed keeps its values.\n");
  EXPECT_EQ(Contents(Path("r.csv")), "cycle\n1\n2\n3\n");
}

// A state's count of all cycles at the 32-bit limit goes on past it: the run saves the whole
// count, which loads again.
TEST_F(RunTest, ACountAtThe32BitLimitGoesOnPastIt) {
  ASSERT_EQ(Run({"--cycles", "3", "--save", "s.vorn"}).Status, 0);
  ASSERT_EQ(std::system(("python3 -c \"import sqlite3; db = sqlite3.connect('" + Path("s.vorn") +
                         "'); db.execute(\\\"UPDATE meta SET value = 2147483645 WHERE key = "
                         "'all_cycles'\\\"); db.commit()\"")
                            .c_str()),
            0);
  const outcome past = Run({"--load", "s.vorn", "--cycles", "5", "--save", "t.vorn"});
  ASSERT_EQ(past.Status, 0) << past.Errors;
  EXPECT_EQ(Check("count " + Path("t.vorn")), "2147483650\n");
  const outcome again = Run({"--load", "t.vorn", "--cycles", "1", "--record", "c.csv=cycle"});
  EXPECT_EQ(again.Status, 0) << again.Errors;
}

// A leading zero is no octal: --seed 010 seeds with ten and --cycles 010 makes ten cycles.
TEST_F(RunTest, NumbersAreReadInDecimal) {
  ASSERT_EQ(Run({"--seed", "010", "--cycles", "010", "--save", "octal.vorn"}).Status, 0);
  ASSERT_EQ(Run({"--seed", "08", "--cycles", "10", "--save", "eight.vorn"}).Status, 0);
  EXPECT_EQ(Check("meta " + Path("octal.vorn") + " seed all_cycles"), "10\n10\n");
  EXPECT_EQ(Check("meta " + Path("eight.vorn") + " seed"), "8\n");
}

TEST_F(RunTest, AFailureWhileRunningIsStatus1AndOneLineSayingWhy) {
  ::mkdir(Path("dir.csv").c_str(), 0755);
  ::mkdir(Path("dir.txt").c_str(), 0755);
  std::ofstream(Path("text.vorn")) << "not a state\n";
  const struct {
    std::vector<std::string> Args;
    std::string Says;
  } cases[] = {
      {{"--cycles", "1", "--record", "nodir/a.csv=lrate"}, "nodir/a.csv"},
      {{"--cycles", "1", "--record", "nodir/a.txt=lrate"}, "cannot open nodir/a.txt"},
      {{"--cycles", "1", "--record", "dir.csv=lrate"}, "dir.csv"},
      {{"--cycles", "1", "--record", "dir.txt=lrate"},
       "cannot open dir.txt: it is no regular file"},
      {{"--cycles", "1", "--record", "/dev/null=lrate"}, "no regular file"},
      {{"--cycles", "1", "--feed", "none.txt=InputSet:Output"}, "cannot open none.txt"},
      {{"--cycles", "1", "--load", "none.vorn"}, "cannot load none.vorn: no such file"},
      {{"--cycles", "1", "--load", "text.vorn"}, "not a VORN state file"},
      {{"--cycles", "1", "--save", "nodir/s.vorn"}, "nodir"},
      // Pipes are refused, never waited on; nor is one replaced by a state.
      {{"--cycles", "5", "--record", "pipe.csv=lrate"},
       "cannot open pipe.csv: it is no regular file"},
      {{"--cycles", "5", "--record", "pipe.txt=lrate"},
       "cannot open pipe.txt: it is no regular file"},
      {{"--cycles", "5", "--save", "pipe.vorn"}, "cannot save to pipe.vorn: it is no regular file"},
      {{"--cycles", "5", "--save", "to_pipe.vorn"}, "it is no regular file"},
  };
  for (const char* pipe : {"pipe.csv", "pipe.txt", "pipe.vorn"})
    ASSERT_EQ(::mkfifo(Path(pipe).c_str(), 0644), 0);
  ASSERT_EQ(::symlink("pipe.vorn", Path("to_pipe.vorn").c_str()), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Says);
    const outcome result = Run(c.Args);
    EXPECT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 1);
    EXPECT_TRUE(OneLine(result.Errors)) << result.Errors;
    EXPECT_NE(result.Errors.find(c.Says), std::string::npos) << result.Errors;
  }
  struct stat st {};
  ASSERT_EQ(::lstat(Path("to_pipe.vorn").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::lstat(Path("pipe.vorn").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A run that diverges (lrate 0.2 grows the built-in map's weights past a float's range) says so
// once, naming the first cycle after which the network is not finite; the map's errors of a
// map that is not finite are NaN, never a number; --stop-on-nonfinite ends the run there with
// status 3, every record and the state kept.
TEST_F(RunTest, ADivergingRunIsToldAndMayStopThere) {
  const outcome told = Run({"--seed", "3", "--cycles", "2000", "--set", "lrate=0.2", "--every",
                            "100", "--record", "q.csv=QE,TE"});
  EXPECT_EQ(told.Status, 0) << told.Errors;
  const std::string says = "vorn run: the network is no longer finite after cycle ";
  ASSERT_EQ(told.Errors.rfind(says, 0), 0u) << told.Errors;
  EXPECT_EQ(told.Errors.find(says, 1), std::string::npos) << told.Errors;
  const int diverged = std::stoi(told.Errors.substr(says.size()));
  EXPECT_GT(diverged, 100);
  EXPECT_LT(diverged, 2000);
  // Python reads every error after it as NaN.
  int status = 0;
  const std::string nan_rows =
      Output("python3 -c \"import csv,math,sys; rows=list(csv.DictReader(open('" + Path("q.csv") +
                 "'))); print(sum(1 for i, r in enumerate(rows) if (i + 1) * 100 > " +
                 std::to_string(diverged) +
                 " and math.isnan(float(r['TE'])) and math.isnan(float(r['QE'])))); \"",
             &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::stoi(nan_rows), 20 - diverged / 100);

  const outcome stopped =
      Run({"--seed", "3", "--cycles", "2000", "--set", "lrate=0.2", "--stop-on-nonfinite",
           "--record", "r.csv=lrate", "--save", "s.vorn"});
  EXPECT_EQ(stopped.Status, 3) << stopped.Errors;
  EXPECT_EQ(stopped.Errors.rfind(says + std::to_string(diverged) + ": ", 0), 0u) << stopped.Errors;
  EXPECT_EQ(Lines(Path("r.csv")), diverged + 1);
  EXPECT_EQ(Check("count " + Path("s.vorn")), std::to_string(diverged) + "\n");
}

// SIGKILL at any moment leaves whole rows only, in CSV files as Python's csv reads them and in
// value files alike.
TEST_F(RunTest, AKilledRunLeavesWholeRowsOnly) {
  std::srand(static_cast<unsigned>(::testing::UnitTest::GetInstance()->random_seed()));
  int with_rows = 0;
  for (int kill = 0; kill < 6; ++kill) {
    SCOPED_TRACE(kill);
    started_run run(dir_, {"--cycles", "100000000", "--record", "r.csv=OutputSet:Output,lrate",
                           "--record", "r.txt=OutputSet:Output"});
    run.WaitUntilItCatches(SIGTERM);
    // Every other kill comes once rows are in the file, however slowly a busy machine lets the
    // run begin: the first pieces reach the writer only some kilobytes into the recording.
    struct stat st {};
    for (int wait = 0; kill % 2 == 1 && wait < 6000 && run.Running() &&
                       (::stat(Path("r.txt").c_str(), &st) != 0 || st.st_size == 0);
         ++wait)
      std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + std::rand() % 200));
    ASSERT_TRUE(run.Running());
    run.Signal(SIGKILL);
    run.Wait();
    int status = 0;
    const std::string rows = Check("whole " + Path("r.csv") + " " + Path("r.txt"), &status);
    EXPECT_EQ(status, 0) << rows;
    with_rows += rows != "0 0\n";
  }
  EXPECT_GT(with_rows, 0);
}

// A full disk: the run ends at once with status 1, saying which cycles' records are lost, and
// every file holds whole rows up to the last record the disk took.
TEST_F(RunTest, AFullDiskEndsTheRunWithWholeRowsAndTheCyclesLost) {
  ::mkdir(Path("small").c_str(), 0755);
  if (::mount("tmpfs", Path("small").c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs: " << std::strerror(errno);
  for (const char* file : {"small/r.csv", "small/r.txt"}) {
    SCOPED_TRACE(file);
    const outcome result =
        Run({"--cycles", "1000000", "--record", std::string(file) + "=OutputSet:Output"});
    EXPECT_EQ(result.Status, 1) << result.Errors;
    EXPECT_TRUE(OneLine(result.Errors)) << result.Errors;
    EXPECT_NE(result.Errors.find("cannot write " + std::string(file) +
                                 ": No space left on device; the record"),
              std::string::npos)
        << result.Errors;
    int status = 0;
    const std::string rows = Check("whole " + Path(file), &status);
    EXPECT_EQ(status, 0) << rows;
    // The first cycle lost is the one after the last row kept.
    const std::size_t lost = result.Errors.find(" cycle");
    ASSERT_NE(lost, std::string::npos);
    const std::string first = result.Errors.substr(result.Errors.find_first_of("0123456789", lost));
    EXPECT_EQ(std::stoi(first), std::stoi(rows) + 1) << result.Errors;
    ::unlink(Path(file).c_str());
  }
  ::umount2(Path("small").c_str(), MNT_DETACH);
}

// The run's records are the workbench's cycles: the same network, seeded alike, run cycle by
// cycle through the shell's own cycle with the file table writing, gives the same value file
// byte for byte, and the CSV holds the same floats exactly, as Python's csv reads them.
TEST_F(RunTest, RecordsHoldTheWorkbenchsCyclesInItsFormatAndAsCsv) {
  const std::string values = "OutputSet:37:Output,lrate,InputSet:3:Output";
  const outcome result =
      Run({"--seed", "11", "--cycles", "300", "--set", "lrate=0.02", "--record", "r.txt=" + values,
           "--record", "r.csv=" + values, "--save", "s.vorn"});
  ASSERT_EQ(result.Status, 0) << result.Errors;
  // Not a terminal: no progress line, only the summary.
  EXPECT_TRUE(OneLine(result.Errors)) << result.Errors;
  EXPECT_TRUE(result.Errors.starts_with("300 cycles in ")) << result.Errors;

  SetSeed(11u);
  Build();
  lrate = 0.02f;
  const std::string expected = Path("expected.txt");
  std::FILE* stream = OpenRegularFile(expected.c_str(), open_mode::writing);
  ASSERT_NE(stream, nullptr);
  TakeSlot(0, stream, 0, expected);
  ASSERT_TRUE(BindValueToFile(expected.c_str(), &OutputSet->Members[37]->Output));
  ASSERT_TRUE(BindValueToFile(expected.c_str(), &lrate));
  ASSERT_TRUE(BindValueToFile(expected.c_str(), &InputSet->Members[3]->Output));
  std::ostringstream bits;
  const experiment exp{&Build, &vorn::Run};
  for (int i = 1; i <= 300; ++i) {
    DoOneCycle(exp, i);
    const float recorded[] = {OutputSet->Members[37]->Output, lrate, InputSet->Members[3]->Output};
    for (std::size_t j = 0; j < 3; ++j) {
      uint32_t b;
      std::memcpy(&b, &recorded[j], sizeof b);
      char hex[16];
      std::snprintf(hex, sizeof hex, "%s%08x", j == 0 ? "" : " ", b);
      bits << hex;
    }
    bits << "\n";
  }
  CloseAllFiles();
  EXPECT_EQ(Contents(Path("r.txt")), Contents(expected));
  EXPECT_EQ(Check("csv " + Path("r.csv")), values + "\n" + bits.str());
  EXPECT_EQ(Check("count " + Path("s.vorn")), "300\n");

  // With --every 7, the records after cycles 7, 14, ..., 294 alone.
  ASSERT_EQ(Run({"--seed", "11", "--cycles", "300", "--set", "lrate=0.02", "--every", "7",
                 "--record", "every.csv=" + values})
                .Status,
            0);
  std::istringstream all(bits.str());
  std::string sevenths = values + "\n";
  int row = 0;
  for (std::string line; std::getline(all, line);)
    if (++row % 7 == 0) sevenths += line + "\n";
  EXPECT_EQ(Check("csv " + Path("every.csv")), sevenths);
}

// Values named as the windows write them record, set and feed what their colon names do.
TEST_F(RunTest, TheWindowsSpellingOfAValueNamesTheSameValue) {
  {
    std::ofstream feed(Path("f.txt"));
    for (int i = 0; i < 30; ++i) feed << i / 30.0 << ' ';
  }
  ASSERT_EQ(Run({"--seed", "3", "--cycles", "20", "--set", "OutputSet 37 Free2=0.5", "--feed",
                 "f.txt=InputSet Free1", "--record",
                 "a.csv=OutputSet 37 Output,OutputSet 37 Free2,InputSet 4 Free1,"
                 "OutputSet 37 <- InputSet 3 Weight"})
                .Status,
            0);
  ASSERT_EQ(Run({"--seed", "3", "--cycles", "20", "--set", "OutputSet:37:Free2=0.5", "--feed",
                 "f.txt=InputSet:Free1", "--record",
                 "b.csv=OutputSet:37:Output,OutputSet:37:Free2,InputSet:4:Free1,"
                 "OutputSet:37<-InputSet:3:Weight"})
                .Status,
            0);
  const std::string spaced = Check("csv " + Path("a.csv"));
  EXPECT_EQ(spaced, Check("csv " + Path("b.csv")));
  EXPECT_EQ(spaced.rfind("OutputSet:37:Output,OutputSet:37:Free2,InputSet:4:Free1,"
                         "OutputSet:37<-InputSet:3:Weight\n",
                         0),
            0u);
}

// SIGTERM, SIGINT and SIGHUP end the run after the cycle in progress: every record is in its
// file, the state is saved with the count of the cycles recorded, and the status is 128 + signal.
TEST_F(RunTest, ASignalEndsTheRunWithEveryRecordAndTheStateKept) {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    started_run run(dir_, {"--seed", "3", "--cycles", "100000000", "--save", "s.vorn", "--record",
                           "r.csv=lrate,OutputSet:0:Output", "--record", "r.txt=OutputSet:Output"});
    // Signalled once it catches the signal: a loaded machine may take long to start a program.
    run.WaitUntilItCatches(signal_number);
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(run.Running());
    run.Signal(signal_number);
    const outcome result = run.Wait();
    EXPECT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 128 + signal_number) << result.Errors;
    EXPECT_TRUE(OneLine(result.Errors)) << result.Errors;
    EXPECT_NE(result.Errors.find("; stopped by SIG"), std::string::npos) << result.Errors;
    const int cycles = std::stoi(Check("count " + Path("s.vorn")));
    EXPECT_GT(cycles, 0);
    EXPECT_EQ(Lines(Path("r.csv")), cycles + 1);
    EXPECT_EQ(Lines(Path("r.txt")), cycles);
  }
}

// The same command line started again and again, stopped by SIGTERM or killed each time, ends
// with the very recordings and state of one run made without a stop.
TEST_F(RunTest, AResumedRunStoppedAndKilledEndsAsOneWithoutAStop) {
  {
    std::ofstream feed(Path("feed.txt"));
    for (int line = 0; line < 7; ++line) {
      for (int i = 0; i < 30; ++i) feed << (line * 31 + i * 7) % 97 / 97.0 << ' ';
      feed << '\n';
    }
  }
  ::mkdir(Path("whole").c_str(), 0755);
  ::mkdir(Path("stopped").c_str(), 0755);
  for (const char* d : {"whole", "stopped"})
    std::system(("cp '" + Path("feed.txt") + "' '" + Path(d) + "/'").c_str());
  const std::vector<std::string> args = {"--seed",
                                         "5",
                                         "--until",
                                         "150000",
                                         "--checkpoint-every",
                                         "2000",
                                         "--resume",
                                         "ck.vorn",
                                         "--record",
                                         "r.csv=lrate,OutputSet:37:Output,InputSet:Free1",
                                         "--record",
                                         "r.txt=OutputSet:Output",
                                         "--every",
                                         "3",
                                         "--feed",
                                         "feed.txt=InputSet:Free1",
                                         "--quiet"};

  const outcome whole = started_run(Path("whole"), args).Wait();
  ASSERT_EQ(whole.Status, 0) << whole.Errors;

  // Six stops, then one start left to finish: slow builds (the sanitizers) take longer to get
  // through, and the starts are timed, so the last one is left alone.
  int stops = 0;
  outcome last;
  for (int start = 0; start < 40 && stops < 6; ++start) {
    started_run run(Path("stopped"), args);
    // Signalled once it catches SIGTERM: a loaded machine may take long to start a program.
    run.WaitUntilItCatches(SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(60 + 25 * start));
    if (!run.Running()) {
      last = run.Wait();
      break;
    }
    const int signal_number = start % 2 == 0 ? SIGKILL : SIGTERM;
    run.Signal(signal_number);
    last = run.Wait();
    if (last.Exited && last.Status == 0) break;  // it ended before the signal came
    ++stops;
    if (signal_number == SIGTERM) {
      EXPECT_TRUE(last.Exited);
      EXPECT_EQ(last.Status, 128 + SIGTERM) << last.Errors;
    } else {
      EXPECT_FALSE(last.Exited);
    }
  }
  if (!(last.Exited && last.Status == 0)) last = started_run(Path("stopped"), args).Wait();
  ASSERT_EQ(last.Status, 0) << last.Errors;
  EXPECT_GE(stops, 2) << "the run was never stopped on its way";
  // A finished run started again makes no further cycle and changes nothing.
  ASSERT_EQ(started_run(Path("stopped"), args).Wait().Status, 0);

  for (const char* file : {"r.csv", "r.txt"}) {
    SCOPED_TRACE(file);
    const std::string a = Contents(Path("whole") + "/" + file);
    EXPECT_EQ(a.size(), Contents(Path("stopped") + "/" + file).size());
    EXPECT_TRUE(a == Contents(Path("stopped") + "/" + file));
  }
  EXPECT_EQ(Lines(Path("whole/r.csv")), 1 + 50000);
  int same = -1;
  EXPECT_EQ(Check("same " + Path("whole/ck.vorn") + " " + Path("stopped/ck.vorn"), &same), "");
  EXPECT_EQ(same, 0);
}

// QE and TE are the model's own errors of the map after the same cycles, once per record, in
// either format; measuring them changes nothing, so the run ends in the state of the same seeded
// run recording nothing.
TEST_F(RunTest, MapErrorsAreTheModelsOwnAndLeaveTheRunAsItWas) {
  const outcome measured =
      Run({"--seed", "11", "--cycles", "300", "--every", "25", "--record", "q.csv=QE,TE,lrate",
           "--record", "q.txt=TE,QE", "--save", "q.vorn"});
  ASSERT_EQ(measured.Status, 0) << measured.Errors;
  const outcome plain = Run({"--seed", "11", "--cycles", "300", "--save", "plain.vorn"});
  ASSERT_EQ(plain.Status, 0) << plain.Errors;

  SetSeed(11u);
  Build();
  const experiment exp{&Build, &vorn::Run};
  std::ostringstream bits, text;
  std::set<float> qes, tes;
  for (int i = 1; i <= 300; ++i) {
    DoOneCycle(exp, i);
    if (i % 25 != 0) continue;
    const float qe = static_cast<float>(QuantisationError(builtin_patterns));
    const float te = static_cast<float>(TopographicError(builtin_patterns));
    qes.insert(qe);
    tes.insert(te);
    char line[64];
    uint32_t b[3];
    const float row[] = {qe, te, lrate};
    std::memcpy(b, row, sizeof b);
    std::snprintf(line, sizeof line, "%08x %08x %08x\n", b[0], b[1], b[2]);
    bits << line;
    std::snprintf(line, sizeof line, "%7.5f %7.5f \n", te, qe);
    text << line;
  }
  // The errors move over the run, so a record taken at another cycle would differ.
  EXPECT_GT(qes.size(), 6u);
  EXPECT_GT(tes.size(), 1u);
  EXPECT_EQ(Check("csv " + Path("q.csv")), "QE,TE,lrate\n" + bits.str());
  EXPECT_EQ(Contents(Path("q.txt")), text.str());

  network_snapshot a, b;
  std::string why;
  ASSERT_TRUE(ReadStateFile(Path("q.vorn"), a, nullptr, &why)) << why;
  ASSERT_TRUE(ReadStateFile(Path("plain.vorn"), b, nullptr, &why)) << why;
  EXPECT_TRUE(SameNetwork(a, b));
  EXPECT_EQ(a.Counters.Cycles, b.Counters.Cycles);
  EXPECT_EQ(a.Counters.AllCycles, b.Counters.AllCycles);
}

float qe_parameter = 0.0f;
void BuildWithParameterQE() {
  Build();
  qe_parameter = 7.5f;
  InstallParameter("QE", &qe_parameter);
}

// Without declared patterns QE and TE are bad usage, said in one line naming the word, and
// nothing is made; a parameter named QE is that parameter, patterns or not.
TEST_F(RunTest, MapErrorsNeedDeclaredPatternsAndYieldToAParameterOfTheirName) {
  for (const char* name : {"QE", "TE"}) {
    SCOPED_TRACE(name);
    batch_options options;
    options.Cycles = 1;
    options.Records = {Path("q.csv") + "=lrate," + name};
    batch_run run(options, experiment{&Build, &vorn::Run, nullptr}, "VORN", "vorn");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run.Start(), batch_usage);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(OneLine(errors)) << errors;
    EXPECT_NE(
        errors.find("\"" + std::string(name) + "\" needs an experiment that declares its patterns"),
        std::string::npos)
        << errors;
    EXPECT_EQ(WhatIs(Path("q.csv").c_str()), on_disk::nothing);
    ResetFileTable();
    ResetShell();
    ResetModel();
  }

  batch_options options;
  options.Cycles = 3;
  options.Quiet = true;
  options.Records = {Path("p.csv") + "=QE,TE"};
  batch_run run(options, experiment{&BuildWithParameterQE, &vorn::Run, &builtin_patterns}, "VORN",
                "vorn");
  ASSERT_LT(run.Start(), 0);
  ASSERT_EQ(run.Run(), batch_done);
  std::istringstream rows(Check("csv " + Path("p.csv")));
  std::string line;
  ASSERT_TRUE(std::getline(rows, line));
  EXPECT_EQ(line, "QE,TE");
  int count = 0;
  for (; std::getline(rows, line); ++count) EXPECT_TRUE(line.starts_with("40f00000 ")) << line;
  EXPECT_EQ(count, 3);
}

}  // namespace
}  // namespace vorn
