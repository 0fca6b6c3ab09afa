// The file table without any window: lookups, bindings, the checks before an open, and the
// sink that is told of lost records.

#include "batch/file_table.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "model/model.h"
#include "model/testing.h"

namespace vorn {
namespace {

// The table and its lookups.

TEST(FileTableTest, LookupsMatchNameBeginningsAndNeverReadPastTheTable) {
  ResetFileTable();
  std::strcpy(file_name_array[0], "data.txt");
  std::strcpy(file_name_array[2], "data");
  EXPECT_EQ(FindFile("data"), 0);
  EXPECT_EQ(FindFile("data.txt"), 0);
  EXPECT_EQ(FindFile("data.txt2"), max_files);
  EXPECT_EQ(FindFile("Data"), max_files);
  EXPECT_EQ(FindFile(""), 0);
  EXPECT_EQ(FFirstEmptySlotFileName(), 1);
  // A name not in the table has no slots; a file's slots fill from 0 and end at 10.
  EXPECT_EQ(FindFirstEmptySlot("other"), max_files);
  EXPECT_EQ(FindFirstEmptySlotWriteFile("other"), max_files);
  float values[max_files];
  for (int k = 0; k < max_files; ++k) {
    EXPECT_EQ(FindFirstEmptySlot("data"), k);
    EXPECT_TRUE(BindValueToFile("data", &values[k]));
  }
  EXPECT_EQ(FindFirstEmptySlot("data"), max_files);
  EXPECT_FALSE(BindValueToFile("data", &values[0]));
  EXPECT_FALSE(BindValueToFile("other", &values[0]));
  EXPECT_FALSE(BindValueToFile("data", nullptr));
  for (int f = 0; f < max_files; ++f) std::strcpy(file_name_array[f], "x");
  EXPECT_EQ(FFirstEmptySlotFileName(), max_files);
  ResetFileTable();
}

TEST(FileTableTest, SetBindingsFollowTheFilesDirection) {
  ResetModel();
  ResetFileTable();
  set* a = MakeSet("A", 1, 2);
  set* b = MakeSet("B", 1, 3);
  std::strcpy(file_name_array[0], "in");
  read_file[0] = 1;
  std::strcpy(file_name_array[1], "out");
  // A reading file holds one feature of one set: a new binding replaces the old.
  EXPECT_TRUE(BindSetFeatureToFile("in", a, 1));
  EXPECT_TRUE(BindSetFeatureToFile("in", b, 3));
  EXPECT_EQ(read_file_param[0], 3);
  EXPECT_EQ(file_set_array[0], b);
  // A writing file gathers features (number + 1); the last set bound holds for all of them.
  EXPECT_TRUE(BindSetFeatureToFile("out", a, 0));
  EXPECT_TRUE(BindSetFeatureToFile("out", b, 4));
  EXPECT_EQ(write_file_array[0][1], 1);
  EXPECT_EQ(write_file_array[1][1], 5);
  EXPECT_EQ(file_set_array[1], b);
  for (int16_t bad : {int16_t{-1}, int16_t{5}}) EXPECT_FALSE(BindSetFeatureToFile("out", a, bad));
  EXPECT_FALSE(BindSetFeatureToFile("out", nullptr, 0));
  EXPECT_FALSE(BindSetFeatureToFile("none", a, 0));
  // "" names slot 0; once that is free, no binding is left there for a file opened later.
  file_name_array[0][0] = '\0';
  read_file[0] = 0;
  float value = 1.0f;
  EXPECT_FALSE(BindSetFeatureToFile("", a, 0));
  EXPECT_FALSE(BindValueToFile("", &value));
  EXPECT_EQ(write_file_array[0][0], 0);
  EXPECT_EQ(file_parameter_pointers_array[0][0], nullptr);
  for (int k = 2; k < max_files; ++k) EXPECT_TRUE(BindSetFeatureToFile("out", a, 0));
  EXPECT_FALSE(BindSetFeatureToFile("out", a, 0));
  ResetFileTable();
  ResetModel();
}

TEST(FileTableTest, NewNamesAreCheckedInOrderBeforeTheDiskIsTouched) {
  ResetFileTable();
  std::strcpy(file_name_array[0], "open.txt");
  struct check {
    std::string Name;
    name_refusal Refusal;
    const char* Text;
  };
  const check cases[] = {
      {"", name_refusal::no_name, "No filename specified!"},
      {std::string(max_file_name + 1, 'a'), name_refusal::too_long,
       "File name is too long: at most 99 characters!"},
      {std::string("a\0b", 3), name_refusal::bad_path, "Path of file is wrong!"},
      {"open", name_refusal::open_already, ""},  // a beginning of an open name
      {std::string(max_file_name, 'a'), name_refusal::none, ""},
  };
  for (const check& c : cases) {
    EXPECT_EQ(CheckNewFile(c.Name), c.Refusal) << c.Name;
    EXPECT_STREQ(RefusalText(c.Refusal), c.Text) << c.Name;
  }
  for (int f = 1; f < max_files; ++f) std::strcpy(file_name_array[f], "x");
  EXPECT_EQ(CheckNewFile("new"), name_refusal::table_full);
  EXPECT_STREQ(RefusalText(name_refusal::table_full),
               "Ten files are open already. Close one first!");
  EXPECT_EQ(CheckNewFile("open.txt"), name_refusal::open_already);  // told before a full table
  ResetFileTable();
}

// What the sink was told, and whether it could tell.
std::vector<std::string> told;
bool sink_takes = false;
bool RecordingSink(const char* text) {
  if (!sink_takes) return false;
  told.emplace_back(text);
  return true;
}

TEST(FileTableTest, ALossIsToldOnceThroughTheSinkOnceItCanTell) {
  ResetFileTable();
  SetFileCycleCounter(nullptr);  // records counted from 1, whatever a test before pointed at
  told.clear();
  sink_takes = false;
  SetFileMessageSink(&RecordingSink);
  // A full disk, as /dev/full plays one.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::setvbuf(full, nullptr, _IONBF, 0);
  TakeSlot(0, full, 0, "full");
  float value = 0.5f;
  ASSERT_TRUE(BindValueToFile("full", &value));

  WriteFiles();  // the sink cannot tell yet
  EXPECT_TRUE(told.empty());
  EXPECT_FALSE(WriteErrorTold(0));
  sink_takes = true;
  for (int i = 0; i < 3; ++i) WriteFiles();
  // Counted from the file's first record, without a cycle counter.
  EXPECT_EQ(told,
            std::vector<std::string>{"Cannot write to full from cycle 1 on (" +
                                     std::string(std::strerror(ENOSPC)) + "): values are lost!"});
  EXPECT_TRUE(WriteErrorTold(0));
  std::string untold = "?";
  EXPECT_EQ(EmptySlot(0, &untold), file_loss::write_failed);
  EXPECT_EQ(untold, "");
  EXPECT_STREQ(LossText(file_loss::write_failed),
               "Not every value could be written to the file (is the disk full?)!");
  EXPECT_EQ(file_array[0], nullptr);
  EXPECT_FALSE(WriteErrorTold(0));

  // Without a sink nothing is told before the close.
  SetFileMessageSink(nullptr);
  full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::setvbuf(full, nullptr, _IONBF, 0);
  TakeSlot(0, full, 0, "quiet");
  ASSERT_TRUE(BindValueToFile("quiet", &value));
  WriteFiles();
  WriteFiles();
  EXPECT_EQ(told.size(), 1u);
  EXPECT_EQ(EmptySlot(0, &untold), file_loss::write_failed);
  EXPECT_EQ(untold, "quiet: cycles 1 to 2 could not be written (" +
                        std::string(std::strerror(ENOSPC)) + "): 2 records are lost!");
  ResetFileTable();
}

// Recording onto a small file system of its own (tmpfs of 1 MiB), which the test can fill.

namespace fs = std::filesystem;

// The lines of a file and the numbers on each, read without VORN's reader.
struct file_lines {
  std::vector<int> Counts;  // numbers on each line
  bool EndsWithLineEnd = true;
};
file_lines LinesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string text = whole.str();
  file_lines lines;
  lines.EndsWithLineEnd = text.empty() || text.back() == '\n';
  std::istringstream rows(text);
  std::string row;
  while (std::getline(rows, row)) {
    std::istringstream numbers(row);
    int n = 0;
    double value;
    while (numbers >> value) ++n;
    lines.Counts.push_back(n);
  }
  return lines;
}

class SmallDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vorn-disk-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    if (::mount("tmpfs", pattern, "tmpfs", 0, "size=1m") != 0) {
      const int why = errno;
      fs::remove(dir_);
      dir_.clear();
      GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(why) << "): needs root";
    }
    ResetFileTable();
    told.clear();
    sink_takes = true;
    SetFileMessageSink(&RecordingSink);
  }
  void TearDown() override {
    ResetFileTable();
    SetFileMessageSink(nullptr);
    if (dir_.empty()) return;
    ::umount2(dir_.c_str(), MNT_DETACH);
    fs::remove_all(dir_);
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  // Fills the disk, then gives back free bytes of it.
  void FillLeaving(off_t free_bytes) {
    const int fd = ::open(Path("filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'x');
    off_t size = 0;
    for (;;) {
      const ssize_t n = ::write(fd, block.data(), block.size());
      if (n <= 0) break;
      size += n;
    }
    ASSERT_EQ(::ftruncate(fd, size - free_bytes), 0);
    ::close(fd);
  }
  void FreeTheDisk() { fs::remove(Path("filler")); }

  // Opens name for writing into slot 0 and binds the 30 values.
  void Record(const char* name) {
    std::FILE* stream = OpenRegularFile(Path(name).c_str(), open_mode::writing);
    ASSERT_NE(stream, nullptr);
    TakeSlot(0, stream, 0, Path(name));
    for (int k = 0; k < 10; ++k) ASSERT_TRUE(BindValueToFile(Path(name).c_str(), &values_[k]));
  }

  fs::path dir_;
  float values_[10] = {0.5f, -0.25f, 1.0f, 2.0f, 3.5f, 4.0f, -5.0f, 6.0f, 7.0f, 8.0f};
};

TEST_F(SmallDiskTest, AFullDiskCostsWholeRecordsOnlyAndTellsWhichCycles) {
  // 10 values of 8 or 9 characters and the line end: 83 bytes a record, 98 records fit in 8 KiB
  // and the 99th would be torn.
  FillLeaving(8192);
  int32_t cycle = 1;
  SetFileCycleCounter(&cycle);
  Record("data.txt");
  for (; cycle <= 150; ++cycle) WriteFiles();
  file_lines lines = LinesOf(Path("data.txt"));
  EXPECT_TRUE(lines.EndsWithLineEnd);
  EXPECT_EQ(lines.Counts, std::vector<int>(98, 10));
  const std::string name = Path("data.txt");
  EXPECT_EQ(told, std::vector<std::string>{"Cannot write to " + name + " from cycle 99 on (" +
                                           std::strerror(ENOSPC) + "): values are lost!"});
  // Space again: recording goes on with whole records, and the gap is told.
  FreeTheDisk();
  for (; cycle <= 160; ++cycle) WriteFiles();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[1], name + " takes its records again from cycle 151: cycles 99 to 150 are lost.");
  std::string untold = "?";
  EXPECT_EQ(EmptySlot(0, &untold), file_loss::write_failed);
  EXPECT_EQ(untold, "");  // all told already
  lines = LinesOf(Path("data.txt"));
  EXPECT_TRUE(lines.EndsWithLineEnd);
  EXPECT_EQ(lines.Counts, std::vector<int>(108, 10));

  // Nobody to tell during the run: the close tells every lost cycle, and the reader reads the
  // file in step.
  sink_takes = false;
  FillLeaving(4096);
  cycle = 1;
  Record("quiet.txt");
  for (; cycle <= 60; ++cycle) WriteFiles();
  EXPECT_EQ(EmptySlot(0, &untold), file_loss::write_failed);
  EXPECT_EQ(untold, Path("quiet.txt") + ": cycles 50 to 60 could not be written (" +
                        std::strerror(ENOSPC) + "): 11 records are lost!");
  lines = LinesOf(Path("quiet.txt"));
  EXPECT_TRUE(lines.EndsWithLineEnd);
  EXPECT_EQ(lines.Counts, std::vector<int>(49, 10));
  SetFileCycleCounter(nullptr);
}

// SIGKILL at any moment leaves whole records, one write() each, with one exception no program
// can prevent: the system copies a write page by page and gives up between pages when the
// writer is killed, so a record whose write was cut there ends the file at a page boundary. A
// kill lands inside a write seldom: a file torn elsewhere, or torn after every kill (as a
// buffered stream's page-sized writes leave it), is the program's fault.
TEST_F(SmallDiskTest, AKilledProgramLeavesWholeRecordsOnly) {
  const auto page = static_cast<std::uintmax_t>(::sysconf(_SC_PAGESIZE));
  int ending_whole = 0;
  for (int kill = 0; kill < 3; ++kill) {
    SCOPED_TRACE(kill);
    ResetFileTable();
    Record("killed.txt");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The real recording path, cycle after cycle until the kill.
      for (;;) WriteFiles();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    struct stat st = {};
    while (std::chrono::steady_clock::now() < deadline &&
           (::stat(Path("killed.txt").c_str(), &st) != 0 || st.st_size < 50000))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    file_lines lines = LinesOf(Path("killed.txt"));
    ASSERT_GT(lines.Counts.size(), 1u);
    if (lines.EndsWithLineEnd) {
      ++ending_whole;
    } else {
      EXPECT_EQ(fs::file_size(Path("killed.txt")) % page, 0u);
      EXPECT_LE(lines.Counts.back(), 10);
      lines.Counts.pop_back();
    }
    EXPECT_EQ(lines.Counts, std::vector<int>(lines.Counts.size(), 10));
    fs::remove(Path("killed.txt"));  // room for the next
  }
  EXPECT_GT(ending_whole, 0);
}

}  // namespace
}  // namespace vorn
