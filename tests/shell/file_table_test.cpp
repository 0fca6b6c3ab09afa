// The file table without any window: lookups, bindings, the checks before an open, and the
// sink that is told of lost records.

#include "shell/file_table.h"

#include <cstdio>
#include <cstring>
#include <string>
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
  EXPECT_EQ(told, std::vector<std::string>{"Cannot write to full: values are lost!"});
  EXPECT_TRUE(WriteErrorTold(0));
  EXPECT_EQ(EmptySlot(0), file_loss::write_failed);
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
  EXPECT_EQ(told.size(), 1u);
  EXPECT_EQ(EmptySlot(0), file_loss::write_failed);
  ResetFileTable();
}

}  // namespace
}  // namespace vorn
