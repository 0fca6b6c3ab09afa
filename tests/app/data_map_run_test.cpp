// `vorn run --map`, as a user starts it: the errors of a trained iris map against a plain
// computation from the state file in Python, refusals of a table (status 1) and of an option
// (status 2) that open and write nothing, a run saved and loaded that goes on as one made
// without a stop, online and batch, and a batch epoch that comes out the same on any number of
// threads.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_program.h"

namespace vorn {
namespace {

const std::string data_dir = VORN_SOURCE_DIR "/data";

// What a command prints on stdout and stderr together, and its exit status.
std::string Output(const std::string& command, int* status = nullptr) {
  return CommandOutput(command + " 2>&1", status);
}

std::string Quoted(const std::string& word) { return "'" + word + "'"; }

class DataMapRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vorn-map-run-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf " + Quoted(dir_)).c_str()); }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  bool Exists(const std::string& name) const {
    struct stat st {};
    return ::stat(Path(name).c_str(), &st) == 0;
  }
  // `vorn run` with these words, in the test's folder; its output and status.
  std::string Run(const std::string& words, int* status = nullptr, const std::string& env = "") {
    return Output("cd " + Quoted(dir_) + " && " + env + " " VORN_PROGRAM " run --quiet " + words,
                  status);
  }
  bool Same(const std::string& a, const std::string& b) {
    int status = -1;
    const std::string said =
        Output("python3 " RUN_CHECK " same " + Path(a) + " " + Path(b), &status);
    EXPECT_EQ(said, "");
    return status == 0;
  }

  std::string dir_;
};

// The last record's values of a CSV recording.
std::vector<double> LastRecord(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::string last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  std::vector<double> values;
  std::stringstream cells(last);
  for (std::string cell; std::getline(cells, cell, ',');) values.push_back(std::stod(cell));
  return values;
}

TEST_F(DataMapRunTest, TheErrorsOfATrainedIrisMapAreThoseAPlainComputationFindsInTheState) {
  struct grid {
    const char* shape;
    const char* topology;
  };
  for (const grid& g : {grid{"rect", "flat"}, grid{"hex", "torus"}}) {
    SCOPED_TRACE(std::string(g.shape) + " " + g.topology);
    int status = -1;
    const std::string said = Run(
        "--map " + data_dir + "/iris.csv --rows 6 --cols 10 --grid " + g.shape + " --topology " +
            g.topology + " --cycles 1500 --seed 5 --record e.csv=QE,TE --every 1500 --save s.vorn",
        &status);
    ASSERT_EQ(status, 0) << said;
    const std::vector<double> recorded = LastRecord(Path("e.csv"));
    ASSERT_EQ(recorded.size(), 2u);
    std::stringstream plain(Output("python3 " MAP_CHECK " errors " + Path("s.vorn") + " " +
                                   data_dir + "/iris.csv " + g.shape + " " + g.topology));
    double qe = -1;
    double te = -1;
    plain >> qe >> te;
    EXPECT_NEAR(recorded[0], qe, 1e-6);
    EXPECT_NEAR(recorded[1], te, 1e-6);
    EXPECT_GT(qe, 0.1);  // a map, not a copy of the rows
    EXPECT_LT(qe, 0.9);
    // The state names the map it came from by the data file and every option as resolved.
    const std::string id = Output(
        "python3 -c \"import sqlite3,sys; print(sqlite3.connect("
        "'file:'+sys.argv[1]+'?mode=ro',uri=True).execute("
        "\\\"SELECT value FROM meta WHERE key='experiment_id'\\\")"
        ".fetchone()[0])\" " +
        Path("s.vorn"));
    EXPECT_EQ(id.rfind("vorn:data-map:iris.csv --rows 6 --cols 10 --grid " + std::string(g.shape) +
                           " --topology " + g.topology + " --neighbourhood gaussian",
                       0),
              0u)
        << id;
    EXPECT_NE(id.find(" --steps 1500 --init pca --normalise zscore --training online\n"),
              std::string::npos)
        << id;
  }
}

TEST_F(DataMapRunTest, ARefusedTableIsStatus1AndARefusedOptionStatus2NothingWritten) {
  std::ofstream(Path("bad.csv")) << "a,b\n1,2\n3,x\n";
  struct refusal {
    std::string words;
    int status;
    std::string line;
  };
  for (const refusal& r :
       {refusal{"--map bad.csv", 1, "vorn: bad.csv:3: column \"b\": \"x\" is not a number\n"},
        refusal{"--map none.csv", 1, "vorn: none.csv: No such file or directory\n"},
        refusal{"--map bad.csv --grid hexagonal", 2,
                "vorn: --grid: \"hexagonal\" is not rect or hex"},
        refusal{"--map bad.csv --rows 1", 2, "vorn: --rows: \"1\" is not a whole number from 2"},
        refusal{"--grid hex", 2, "vorn: --grid: a map option needs --map DATA.csv"}}) {
    SCOPED_TRACE(r.words);
    int status = -1;
    const std::string said = Run(r.words + " --cycles 5 --save s.vorn --record r.csv=QE", &status);
    EXPECT_EQ(status, r.status);
    EXPECT_EQ(said.substr(0, r.line.size()), r.line);
    EXPECT_EQ(said.find('\n'), said.size() - 1);  // one line
    EXPECT_FALSE(Exists("s.vorn"));
    EXPECT_FALSE(Exists("r.csv"));
  }
}

// Run N cycles and save, then load and run M more (--resume does both): the state is that of
// N + M cycles made at once, all but the time of saving. The schedule is given its length, so
// that both follow the same one.
TEST_F(DataMapRunTest, RunNSaveLoadRunMIsRunNPlusMOnlineAndBatch) {
  for (const std::string training : {"online", "batch"}) {
    SCOPED_TRACE(training);
    const std::string map = "--map " + data_dir +
                            "/iris.csv --grid hex --steps 400 --seed 11 "
                            "--training " +
                            training + " --init sample";
    int status = -1;
    Run(map + " --until 250 --resume stopped.vorn", &status);
    ASSERT_EQ(status, 0);
    Run(map + " --until 400 --resume stopped.vorn", &status);
    ASSERT_EQ(status, 0);
    Run(map + " --until 400 --resume whole.vorn", &status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(Same("stopped.vorn", "whole.vorn"));
  }
}

TEST_F(DataMapRunTest, ABatchEpochIsTheSameOnAnyNumberOfThreads) {
  const std::string map =
      "--map " + data_dir + "/clusters.csv --training batch --cycles 3 --seed 2";
  int status = -1;
  Run(map + " --save one.vorn", &status, "VORN_THREADS=1");
  ASSERT_EQ(status, 0);
  Run(map + " --save many.vorn", &status, "VORN_THREADS=8");
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(Same("one.vorn", "many.vorn"));
}

TEST(DataMapHelpTest, HelpListsEveryMapOptionWithItsDefault) {
  for (const std::string words : {"--help", "run --help"}) {
    const std::string help = Output(VORN_PROGRAM " " + words);
    for (const char* option :
         {"--map DATA.csv", "--rows R", "--cols C", "--grid rect|hex", "--topology flat|torus",
          "--neighbourhood gaussian|bubble", "--rate START[:END]", "--radius START[:END]",
          "--decay linear|exponential|inverse", "--steps N", "--init random|sample|pca",
          "--normalise none|zscore|range", "--training online|batch", "--label COLUMN"})
      EXPECT_NE(help.find(option), std::string::npos) << words << ": " << option;
    EXPECT_NE(help.find("(default: 0.05:0.01)"), std::string::npos) << words;
  }
}

}  // namespace
}  // namespace vorn
