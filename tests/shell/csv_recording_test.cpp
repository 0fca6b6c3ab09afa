// Files whose names end in ".csv": bound through the windows, recorded every cycle as CSV, read
// back by Python's csv module, and the bindings refused once the first record fixed the columns.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "model/registry.h"
#include "unit_views_test.h"

namespace vorn {
namespace {

class CsvRecordingTest : public UnitViewsTest {
 protected:
  // The windows that bind: the Unit control of OutputSet 37 and the Set control.
  void SetUp() override {
    UnitViewsTest::SetUp();
    unit_control_ = OpenUnitControlAt(37);
    ASSERT_NE(unit_control_, nullptr);
    set_control_ = OpenSetControl(20000);
    ASSERT_NE(set_control_, nullptr);
    ASSERT_NE(Files(), nullptr);
  }

  // The three bindings a user makes: lrate in the Files window, OutputSet 37's Output in the
  // Unit control, InputSet's Output in the Set control.
  void BindThroughTheWindows() {
    ASSERT_TRUE(Driver().Choose(Files(), FilesWindow::id_parameter, "lrate"));
    ASSERT_TRUE(Driver().Press(Files(), FilesWindow::id_bind));
    ASSERT_TRUE(Driver().Choose(unit_control_, UnitWindow::id_features, 0));
    ASSERT_TRUE(Driver().Press(unit_control_, UnitWindow::id_file));
    ASSERT_TRUE(TypeInto(set_control_, set_control_->SetNameField(), "InputSet"));
    ASSERT_TRUE(Driver().Choose(set_control_, SetControlWindow::id_features, 0));
    ASSERT_TRUE(Driver().Press(set_control_, SetControlWindow::id_file));
  }

  // The Error boxes shown since the last call.
  std::vector<std::string> Errors() {
    std::vector<std::string> texts;
    for (const shown_box& box : Driver().Boxes()) {
      EXPECT_EQ(box.Caption, "Error");
      texts.push_back(box.Text);
    }
    Driver().ClearBoxes();
    return texts;
  }

  UnitWindow* unit_control_ = nullptr;
  SetControlWindow* set_control_ = nullptr;
};

std::string Hex(const std::string& text) {
  std::string hex;
  char byte[3];
  for (const unsigned char c : text) {
    std::snprintf(byte, sizeof byte, "%02x", c);
    hex += byte;
  }
  return hex;
}

TEST_F(CsvRecordingTest, EveryBoundValueIsAColumnAndReadsBackAsTheFloatRecorded) {
  const std::string path = TempPath("x.csv");
  FilesButton(FilesWindow::id_open_writing, path);
  const int f = FindFile(path.c_str());
  ASSERT_TRUE(WritesCsv(f));
  // lrate a third, so that "%7.5f" would lose most of it.
  float* rate = ParameterNamed("lrate");
  ASSERT_NE(rate, nullptr);
  *rate = 1.0f / 3.0f;
  BindThroughTheWindows();
  // A value whose name must be quoted, and that takes the floats no fixed format keeps.
  float odd = 0.0f;
  const std::string odd_name = "odd, \"quoted\"";
  ASSERT_TRUE(BindValueToFile(path.c_str(), &odd, odd_name));
  EXPECT_EQ(Errors(), std::vector<std::string>{});

  // The names a batch run gives the same values.
  std::vector<std::string> names = {"lrate", "OutputSet:37:Output"};
  for (int i = 0; i < 30; ++i) names.push_back("InputSet:" + std::to_string(i) + ":Output");
  names.push_back(odd_name);
  EXPECT_EQ(CsvColumnNames(f), names);

  using limits = std::numeric_limits<float>;
  const float odds[] = {
      -0.0f, limits::denorm_min(), limits::max(), -limits::infinity(), limits::quiet_NaN(),
      1e-7f, 123456.789f};
  ASSERT_TRUE(Driver().Press(Main(), VornWindow::id_run));
  TWindow* run = Driver().Find("Run");
  ASSERT_NE(run, nullptr);
  std::vector<std::vector<float>> captured;
  for (const float value : odds) {
    odd = value;
    ASSERT_TRUE(Driver().Press(run, RunWindow::id_run_one));
    std::vector<float> row = {*rate, OutputUnit(37)->Output};
    for (int16_t i = 0; i < 30; ++i) row.push_back(SetMember(FindSet("InputSet"), i)->Output);
    row.push_back(odd);
    captured.push_back(row);
  }
  FilesButton(FilesWindow::id_close, path);
  EXPECT_TRUE(Errors().empty());

  // The header as written: plain names as they are, the odd one quoted.
  const std::string text = Contents(path);
  EXPECT_EQ(text.substr(0, text.find('\n')).substr(0, 32), "lrate,OutputSet:37:Output,InputS");
  EXPECT_NE(text.find(",\"odd, \"\"quoted\"\"\"\n"), std::string::npos);

  const std::string expected = TempPath("expected.txt");
  {
    std::ofstream out(expected);
    for (const std::string& name : names) out << Hex(name) << "\n";
    out << "--\n";
    for (const std::vector<float>& row : captured) {
      for (const float value : row) {
        char word[10];
        std::snprintf(word, sizeof word, "%08x ", std::bit_cast<uint32_t>(value));
        out << word;
      }
      out << "\n";
    }
  }
  const std::string script = std::string(VORN_SOURCE_DIR) + "/tests/shell/csv_recording_check.py";
  FILE* python =
      ::popen(("python3 '" + script + "' '" + path + "' '" + expected + "'").c_str(), "r");
  ASSERT_NE(python, nullptr);
  std::string said;
  char line[512];
  while (std::fgets(line, sizeof line, python) != nullptr) said += line;
  EXPECT_EQ(::pclose(python), 0) << said;
}

TEST_F(CsvRecordingTest, TheFirstRecordFixesTheColumns) {
  const std::string path = TempPath("x.csv");
  FilesButton(FilesWindow::id_open_writing, path);
  const int f = FindFile(path.c_str());
  BindThroughTheWindows();
  // Bindings before the first record are taken; a cycle without any would write nothing.
  EXPECT_FALSE(ColumnsFixed(f));
  WriteFiles();
  ASSERT_TRUE(ColumnsFixed(f));
  const std::size_t columns = CsvColumnNames(f).size();
  const std::string fixed = "The columns of " + path +
                            " were fixed by its first record; close and open it again to "
                            "bind more.";
  // Every window that binds refuses, in a box of its own, and binds nothing.
  BindThroughTheWindows();
  EXPECT_EQ(Errors(), (std::vector<std::string>{fixed, fixed, fixed}));
  float v = 1.0f;
  EXPECT_FALSE(BindValueToFile(path.c_str(), &v, "v"));
  EXPECT_FALSE(BindSetFeatureToFile(path.c_str(), FindSet("OutputSet"), 1));
  EXPECT_EQ(CsvColumnNames(f).size(), columns);
  EXPECT_EQ(file_parameter_pointers_array[2][f], nullptr);
  EXPECT_EQ(write_file_array[1][f], 0);
  // Patterns are refused: they would be rows of other columns.
  ASSERT_TRUE(Driver().Press(set_control_, SetControlWindow::id_pattern_to_file));
  EXPECT_EQ(
      Errors(),
      (std::vector<std::string>{path + " is written as CSV: it records the values bound to it, no "
                                       "patterns."}));
  WriteFiles();
  // Opened anew, the file takes new columns; appended to, it gets no second header.
  FilesButton(FilesWindow::id_close, path);
  const std::string before = Contents(path);
  EXPECT_EQ(std::count(before.begin(), before.end(), '\n'), 3);
  FilesButton(FilesWindow::id_open_appending, path);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  ASSERT_TRUE(BindValueToFile(path.c_str(), &v, "v"));
  WriteFiles();
  FilesButton(FilesWindow::id_close, path);
  EXPECT_EQ(Contents(path), before + "1\n");
  Driver().AnswerNextBox(id_yes);  // "Do you want to overwrite it?"
  FilesButton(FilesWindow::id_open_writing, path);
  Driver().ClearBoxes();
  ASSERT_TRUE(BindValueToFile(path.c_str(), &v, "v"));
  v = 0.1f;
  WriteFiles();
  FilesButton(FilesWindow::id_close, path);
  EXPECT_EQ(Contents(path), "v\n0.1\n");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(CsvRecordingTest, OnlyNamesEndingInCsvAreWrittenAsCsv) {
  for (const char* name : {"x.csv.txt", "x.CSV", "csv", "x.tsv"}) {
    const std::string path = TempPath(name);
    FilesButton(FilesWindow::id_open_writing, path);
    EXPECT_FALSE(WritesCsv(FindFile(path.c_str()))) << name;
    float v = 0.1f;
    ASSERT_TRUE(BindValueToFile(path.c_str(), &v, "v"));
    WriteFiles();
    FilesButton(FilesWindow::id_close, path);
    EXPECT_EQ(Contents(path), "0.10000 \n") << name;
  }
  // Read, a ".csv" file is a stream of numbers as any other.
  const std::string in = TempPath("in.csv");
  Put(in, "1 2\n");
  FilesButton(FilesWindow::id_open_reading, in);
  EXPECT_FALSE(WritesCsv(FindFile(in.c_str())));
}

}  // namespace
}  // namespace vorn
