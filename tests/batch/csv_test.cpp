/*
 * Drives csv_recorder against real files and compares the bytes on disk with the expected text.
 * The fixture gives each test its own directory and a two-column header; rows go in through
 * RecordRows and come back through Contents, which opens the file anew and so sees only what the
 * recorder has already handed over. The cases run from plain recording through resuming at a
 * checkpoint to refused files and a full disk. Errors are strings, with an empty one meaning
 * success, so a failed assertion prints the message itself.
 */
#include "batch/csv.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace vorn {
namespace {

class CsvRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the directory's, so tests of this fixture never share files.
    dir_ = std::filesystem::temp_directory_path() /
           ("vorn_csv_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "run.csv").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Contents() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Records rows first .. last - 1, each "row, row / 2".
  static void RecordRows(csv_recorder& recorder, int first, int last) {
    for (int i = first; i < last; ++i) {
      // Halves of small integers are exact in a float, so the expected text stays short: i = 3
      // gives "3,1.5".
      const float row[] = {static_cast<float>(i), static_cast<float>(i) / 2};
      recorder.Record(row);
    }
  }

  std::filesystem::path dir_;
  std::string path_;
  const std::vector<std::string> names_ = {"cycle", "half"};
};

TEST_F(CsvRecorderTest, RowsAreInTheFileOnceFlushed) {
  csv_recorder recorder;
  ASSERT_EQ(recorder.Create(path_, names_), "");
  // The header is already on disk after Create, before any row or Flush.
  EXPECT_EQ(Contents(), "cycle,half\n");
  RecordRows(recorder, 0, 3);
  EXPECT_EQ(recorder.Rows(), 3);
  ASSERT_EQ(recorder.Flush(), "");
  EXPECT_EQ(Contents(), "cycle,half\n0,0\n1,0.5\n2,1\n");
  RecordRows(recorder, 3, 4);
  ASSERT_EQ(recorder.Close(), "");
  EXPECT_FALSE(recorder.IsOpen());
  EXPECT_EQ(Contents(), "cycle,half\n0,0\n1,0.5\n2,1\n3,1.5\n");
}

TEST_F(CsvRecorderTest, ManyRowsAreWrittenWhole) {
  {
    csv_recorder recorder;
    ASSERT_EQ(recorder.Create(path_, names_), "");
    RecordRows(recorder, 0, 20000);
  }  // destroying closes
  std::istringstream lines(Contents());
  std::string line;
  std::getline(lines, line);
  int count = 0;
  while (std::getline(lines, line)) {
    ASSERT_EQ(line, FloatText(static_cast<float>(count)) + "," +
                        FloatText(static_cast<float>(count) / 2));
    ++count;
  }
  // The loop above would also pass on a file cut short at a line end; only the count shows that
  // the last rows arrived.
  EXPECT_EQ(count, 20000);
}

TEST_F(CsvRecorderTest, ResumingCutsTheRowsWrittenAfterTheCheckpoint) {
  {
    csv_recorder recorder;
    ASSERT_EQ(recorder.Create(path_, names_), "");
    RecordRows(recorder, 0, 6);
  }
  // Killed in the middle of a row: the part-written row goes too.
  std::ofstream(path_, std::ios::app | std::ios::binary) << "6,";

  csv_recorder recorder;
  // Of rows 0 to 5 and the torn "6,", the first four stay. The contents are compared before
  // anything is recorded, so the cut must happen in Resume itself.
  ASSERT_EQ(recorder.Resume(path_, names_, 4), "");
  EXPECT_EQ(recorder.Rows(), 4);
  EXPECT_EQ(Contents(), "cycle,half\n0,0\n1,0.5\n2,1\n3,1.5\n");
  RecordRows(recorder, 4, 5);
  ASSERT_EQ(recorder.Close(), "");
  EXPECT_EQ(Contents(), "cycle,half\n0,0\n1,0.5\n2,1\n3,1.5\n4,2\n");

  // Resuming at the end keeps everything; at 0 keeps the header alone.
  ASSERT_EQ(recorder.Resume(path_, names_, 5), "");
  ASSERT_EQ(recorder.Close(), "");
  EXPECT_EQ(Contents(), "cycle,half\n0,0\n1,0.5\n2,1\n3,1.5\n4,2\n");
  ASSERT_EQ(recorder.Resume(path_, names_, 0), "");
  ASSERT_EQ(recorder.Close(), "");
  EXPECT_EQ(Contents(), "cycle,half\n");
}

TEST_F(CsvRecorderTest, FailuresNameTheFile) {
  csv_recorder recorder;
  const std::string missing = (dir_ / "no" / "such.csv").string();
  EXPECT_EQ(recorder.Create(missing, names_),
            "cannot open " + missing + ": No such file or directory");
  EXPECT_EQ(recorder.Resume(missing, names_, 0),
            "cannot open " + missing + ": No such file or directory");
  EXPECT_FALSE(recorder.IsOpen());

  ASSERT_EQ(recorder.Create(path_, names_), "");
  RecordRows(recorder, 0, 2);
  ASSERT_EQ(recorder.Close(), "");
  // Same number of columns but another name: the header's text is compared, not just its width.
  EXPECT_EQ(recorder.Resume(path_, {"cycle", "double"}, 1),
            path_ + " does not begin with the header of these columns");
  // "cycle" is a beginning of "cycle,half", so a match must reach the end of the header line.
  EXPECT_EQ(recorder.Resume(path_, {"cycle"}, 1),
            path_ + " does not begin with the header of these columns");
  EXPECT_EQ(recorder.Resume(path_, names_, 3),
            path_ + " holds 2 rows; the checkpoint was made after 3");
  EXPECT_FALSE(recorder.IsOpen());
  // The three refused resumes left the file untouched, although one asked for fewer rows than it
  // holds.
  EXPECT_EQ(Contents(), "cycle,half\n0,0\n1,0.5\n");

  // Only a regular file is written: a pipe is refused at once, never waited on.
  const std::string fifo = (dir_ / "fifo.csv").string();
  // Opening a pipe for writing normally blocks until a reader comes, and none does here, so a
  // plain open would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_EQ(recorder.Create(fifo, names_), "cannot open " + fifo + ": it is no regular file");
  EXPECT_EQ(recorder.Resume(fifo, names_, 0), "cannot open " + fifo + ": it is no regular file");
}

// A disk that fills up: the file ends with the last whole row it took, the loss is kept from the
// first row that did not fit, and it names the cycles whose rows were lost.
TEST_F(CsvRecorderTest, AFullDiskLeavesWholeRowsAndNamesTheCyclesLost) {
  const std::filesystem::path small = dir_ / "small";
  std::filesystem::create_directories(small);
  if (::mount("tmpfs", small.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs: " << std::strerror(errno);
  const std::string path = (small / "full.csv").string();
  {
    csv_recorder recorder;
    ASSERT_EQ(recorder.Create(path, names_), "");
    int64_t cycle = 0;
    // The bound ends the loop if no failure is ever reported. It is ample: even at 4 bytes a row,
    // 100000 rows need 400000 bytes, far over 64 KiB.
    while (!recorder.Failed() && cycle < 100000) {
      const float row[] = {static_cast<float>(cycle) + 0.123456f, 1.0f / 3};
      // The row is built before the increment, so the value 0.123456 belongs to cycle 1, and after
      // the loop cycle is the number of the last record passed in.
      recorder.Record(row, ++cycle);
    }
    ASSERT_TRUE(recorder.Failed());
    const std::string why = recorder.Close();
    // rfind with position 0 tests for a beginning. The text stops at "the record" so that it fits
    // both the singular and the plural message.
    EXPECT_EQ(why.rfind("cannot write " + path + ": No space left on device; the record", 0), 0u)
        << why;
    const std::string last = std::to_string(cycle);
    EXPECT_TRUE(why.ends_with(" to " + last + " are lost") ||
                why.ends_with("; the record of cycle " + last + " is lost"))
        << why;
  }
  std::ifstream in(path, std::ios::binary);
  // The text is copied into memory before the unmount takes the file out of reach.
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ::umount2(small.c_str(), MNT_DETACH);
  // getline accepts a last line without its line end, so a torn row has to be ruled out here.
  ASSERT_EQ(text.back(), '\n');
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  // row counts from 0 as cycle did, so the same float is computed again; a row missing in the
  // middle would shift all later ones and fail.
  for (int row = 0; std::getline(lines, line); ++row)
    ASSERT_EQ(line, FloatText(static_cast<float>(row) + 0.123456f) + "," + FloatText(1.0f / 3));
}

}  // namespace
}  // namespace vorn
