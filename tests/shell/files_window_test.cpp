// The Files window, the bindings made through it, the per-cycle reading and writing of value
// files as a user drives them, and the end of the program with files open.

#include "shell/files_window.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "batch/shutdown.h"
#include "experiment/experiment.h"
#include "shell/run_windows.h"
#include "shell_test.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// A Files window on the built-in experiment (or a test one) and a fresh directory for its files.
class FilesTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    char pattern[] = "/tmp/vorn-files-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    ShellTest::TearDown();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  void OpenFiles(experiment exp = builtin_experiment) {
    Start(exp);
    files_ = Open(VornWindow::id_files, "Files");
    ASSERT_NE(files_, nullptr);
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  // Types a name and presses one of the Files window's buttons.
  void Press(int16_t button, const std::string& name) {
    ASSERT_TRUE(Driver().Type(files_, FilesWindow::id_name, name));
    ASSERT_TRUE(Driver().Press(files_, button));
  }
  // The texts of the message boxes shown since the last call.
  std::vector<std::string> Boxes() {
    std::vector<std::string> shown;
    for (const shown_box& b : Driver().Boxes()) shown.push_back(b.Caption + ": " + b.Text);
    Driver().ClearBoxes();
    return shown;
  }
  using texts = std::vector<std::string>;

  fs::path dir_;
  TWindow* files_ = nullptr;
};

// The window.

TEST_F(FilesTest, WindowLayoutAndItsParameterList) {
  OpenFiles();
  EXPECT_EQ(files_->Parent(), Main());
  EXPECT_EQ(files_->Attr.Style, style_popup_window);
  EXPECT_EQ(files_->Attr.W, 240);
  EXPECT_EQ(files_->Attr.H, 176);
  struct child {
    control_kind Kind;
    int16_t Id;
    std::string Text;
    int16_t X, Y, W, H;
  };
  const control_kind s = control_kind::static_text;
  const control_kind b = control_kind::button;
  const std::vector<child> expected = {
      {s, -1, "File name:", 5, 8, 70, 24},
      {s, -1, "Parameter:", 5, 38, 70, 24},
      {control_kind::edit, 126, "", 80, 5, 100, 24},
      // One installed parameter: (1 + 1) x 17 + 25.
      {control_kind::combo_box, 127, "", 80, 38, 100, 59},
      {b, 124, "Open for reading", 5, 74, 120, 25},
      {b, 125, "Open for writing", 5, 100, 120, 25},
      {b, 215, "Open for appending", 5, 126, 140, 25},
      {b, 129, "File", 183, 38, 50, 25},
      {b, 128, "Close", 127, 74, 60, 25},
  };
  ASSERT_EQ(files_->Controls().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const TControl& c = *files_->Controls()[i];
    EXPECT_EQ(c.Kind(), expected[i].Kind) << i;
    EXPECT_EQ(c.Id(), expected[i].Id) << i;
    EXPECT_EQ(c.Text(), expected[i].Text) << i;
    EXPECT_EQ(c.Attr.X, expected[i].X) << i;
    EXPECT_EQ(c.Attr.Y, expected[i].Y) << i;
    EXPECT_EQ(c.Attr.W, expected[i].W) << i;
    EXPECT_EQ(c.Attr.H, expected[i].H) << i;
    if (const auto* button = dynamic_cast<const TButton*>(&c)) {
      EXPECT_TRUE(button->IsDefault()) << i;
    }
  }
  const auto* edit = static_cast<const TEdit*>(files_->Control(FilesWindow::id_name));
  EXPECT_EQ(edit->TextLimit(), 199);
  const auto* combo = static_cast<const TComboBox*>(files_->Control(FilesWindow::id_parameter));
  EXPECT_EQ(combo->ComboKind(), combo_kind::drop_down_list);
  EXPECT_EQ(combo->TextLimit(), 39);
  EXPECT_FALSE(combo->IsSorted());
  EXPECT_EQ(combo->Entries(), (std::vector<std::string>{"lrate", "cycle", "QE", "TE"}));
  EXPECT_EQ(EditFiles, edit);
  EXPECT_EQ(ComboParameters, combo);
}

TEST_F(FilesTest, ClosingTheWindowKeepsFilesOpenAndBound) {
  OpenFiles();
  Press(FilesWindow::id_open_writing, Path("a.txt"));
  ASSERT_TRUE(Driver().Choose(files_, FilesWindow::id_parameter, "lrate"));
  ASSERT_TRUE(Driver().Press(files_, FilesWindow::id_bind));
  ASSERT_TRUE(Driver().Close(files_));
  EXPECT_EQ(filewindow_open, 0);
  EXPECT_EQ(EditFiles, nullptr);
  EXPECT_EQ(FilesWind, nullptr);
  EXPECT_EQ(FileNameField(), "");
  EXPECT_NE(file_array[0], nullptr);
  EXPECT_NE(file_parameter_pointers_array[0][0], nullptr);
  files_ = Open(VornWindow::id_files, "Files");
  EXPECT_NE(files_, nullptr);
  EXPECT_EQ(filewindow_open, 1);
}

// Opening and closing.

TEST_F(FilesTest, RefusalsAreToldAndLeaveTableAndDiskAlone) {
  OpenFiles();
  Press(FilesWindow::id_open_reading, "");
  Press(FilesWindow::id_open_writing, "");
  Press(FilesWindow::id_open_appending, "");
  EXPECT_EQ(Boxes(), (texts(3, "Error: No filename specified!")));
  Press(FilesWindow::id_open_reading, Path("missing"));
  // A name that leads nowhere readable for another reason (here a link to itself) is answered
  // alike.
  fs::create_symlink(Path("loop"), Path("loop"));
  Press(FilesWindow::id_open_reading, Path("loop"));
  EXPECT_EQ(Boxes(), (texts(2, "Error: File does not exist yet!")));
  Press(FilesWindow::id_open_writing, Path("no/such/dir/x"));
  Press(FilesWindow::id_open_appending, Path("no/such/dir/x"));
  EXPECT_EQ(Boxes(), (texts(2, "Error: Path of file is wrong!")));
  // A name longer than the table holds is refused, never cut to a shorter, different path.
  const std::string long_name = Path(std::string(120, 'n'));
  const std::string cut = long_name.substr(0, max_file_name);
  Press(FilesWindow::id_open_writing, long_name);
  Press(FilesWindow::id_open_appending, long_name);
  EXPECT_EQ(Boxes(), (texts(2, "Error: File name is too long: at most 99 characters!")));
  EXPECT_FALSE(fs::exists(cut));
  EXPECT_EQ(FFirstEmptySlotFileName(), 0);
  // The limit itself: 99 characters are held whole, 100 are refused.
  const std::string name_99 = Path(std::string(max_file_name - Path("").size(), 'k'));
  ASSERT_EQ(name_99.size(), 99u);
  Press(FilesWindow::id_open_writing, name_99 + "x");
  EXPECT_EQ(Boxes(), (texts{"Error: File name is too long: at most 99 characters!"}));
  Press(FilesWindow::id_open_writing, name_99);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(std::string(file_name_array[0]), name_99);
  EXPECT_TRUE(fs::exists(name_99));
  EXPECT_FALSE(fs::exists(name_99 + "x"));
}

TEST_F(FilesTest, NamesAlreadyInTheTableWarnByDirectionAndTouchNothing) {
  OpenFiles();
  Put(Path("data.txt"), "1 2\n");
  Press(FilesWindow::id_open_reading, Path("data.txt"));
  EXPECT_EQ(read_file[0], 1);
  Press(FilesWindow::id_open_reading, Path("data"));
  Press(FilesWindow::id_open_writing, Path("data"));
  Press(FilesWindow::id_open_appending, Path("data"));
  EXPECT_EQ(Boxes(), (texts(3, "Warning: File was already open for reading!")));
  // Appending tests the table first: no empty "data" appears beside data.txt.
  EXPECT_FALSE(fs::exists(Path("data")));
  Press(FilesWindow::id_open_appending, Path("out.txt"));
  Press(FilesWindow::id_open_writing, Path("out"));
  EXPECT_EQ(Boxes(), (texts{"Warning: File was already open for writing!"}));
  // "Close" with a beginning closes the first file it begins, and the slot is free again.
  Press(FilesWindow::id_close, Path("data"));
  EXPECT_EQ(file_array[0], nullptr);
  EXPECT_EQ(file_name_array[0][0], '\0');
  EXPECT_EQ(fs::file_size(Path("data.txt")), 4u);
  Press(FilesWindow::id_close, Path("unknown"));
  EXPECT_TRUE(Boxes().empty());
  Press(FilesWindow::id_open_writing, Path("next"));
  EXPECT_EQ(FindFile(Path("next").c_str()), 0);
  // An empty name closes slot 0.
  Press(FilesWindow::id_close, "");
  EXPECT_EQ(file_array[0], nullptr);
  EXPECT_NE(file_array[1], nullptr);
}

TEST_F(FilesTest, OverwriteIsAskedForAnythingOfThatName) {
  OpenFiles();
  Put(Path("old.txt"), "keep\n");
  ::chmod(Path("old.txt").c_str(), 0);  // not readable: it is asked about all the same
  Driver().AnswerNextBox(id_no);
  Press(FilesWindow::id_open_writing, Path("old.txt"));
  ASSERT_EQ(Driver().Boxes().size(), 1u);
  EXPECT_EQ(Driver().Boxes()[0].Text, "    File exists already. \nDo you want to overwrite it?");
  EXPECT_EQ(Driver().Boxes()[0].Caption, "Warning");
  EXPECT_EQ(Driver().Boxes()[0].Style, mb_yes_no | mb_icon_question);
  Boxes();
  EXPECT_EQ(fs::file_size(Path("old.txt")), 5u);
  EXPECT_EQ(FFirstEmptySlotFileName(), 0);
  ::chmod(Path("old.txt").c_str(), 0644);
  Driver().AnswerNextBox(id_yes);
  Press(FilesWindow::id_open_writing, Path("old.txt"));
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(fs::file_size(Path("old.txt")), 0u);
  EXPECT_NE(file_array[0], nullptr);
  // Yes, and then the open fails: the name is a link into a directory that does not exist.
  fs::create_symlink(Path("gone/x"), Path("link"));
  Driver().AnswerNextBox(id_yes);
  Press(FilesWindow::id_open_writing, Path("link"));
  EXPECT_EQ(Boxes(), (texts{"Warning:     File exists already. \nDo you want to overwrite it?",
                            "Error: Path of file is wrong!"}));
  EXPECT_EQ(FindFile(Path("link").c_str()), max_files);
  // Appending to a name that does not exist creates it and asks nothing.
  Press(FilesWindow::id_open_appending, Path("new.txt"));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(fs::exists(Path("new.txt")));
}

TEST_F(FilesTest, AnEleventhFileIsRefusedBeforeTheDiskIsTouched) {
  OpenFiles();
  for (int i = 0; i < max_files; ++i)
    Press(FilesWindow::id_open_appending, Path("f" + std::to_string(i)));
  EXPECT_TRUE(Boxes().empty());
  Put(Path("existing"), "precious\n");
  Press(FilesWindow::id_open_writing, Path("existing"));
  Press(FilesWindow::id_open_appending, Path("fresh"));
  Press(FilesWindow::id_open_reading, Path("existing"));
  EXPECT_EQ(Boxes(), (texts(3, "Error: Ten files are open already. Close one first!")));
  EXPECT_EQ(Contents(Path("existing")), "precious\n");
  EXPECT_FALSE(fs::exists(Path("fresh")));
}

TEST_F(FilesTest, OnlyRegularFilesAreOpenedAndNothingBlocks) {
  OpenFiles();
  fs::create_directory(Path("dir"));
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
  const std::string not_a_file = "Error: Not a file: a directory, device or pipe cannot be used!";
  for (const std::string& name : {Path("dir"), Path("fifo"), std::string("/dev/null")}) {
    Press(FilesWindow::id_open_reading, name);
    Press(FilesWindow::id_open_appending, name);
    Press(FilesWindow::id_open_writing, name);  // refused before any question
    EXPECT_EQ(Boxes(), texts(3, not_a_file)) << name;
  }
  EXPECT_EQ(FFirstEmptySlotFileName(), 0);
}

TEST_F(FilesTest, FileWriteTakesANameOfAnyLength) {
  OpenFiles();
  // Longer than the table holds: FileWrite alone still opens exactly that file, or says why not.
  const std::string long_name(250, 'a');
  std::FILE* stream = FileWrite(Path(long_name).c_str(), files_, 0);
  ASSERT_NE(stream, nullptr);
  std::fclose(stream);
  EXPECT_TRUE(fs::exists(Path(long_name)));
  const std::string deep = Path(std::string(300, 'b') + "/" + std::string(3000, 'c'));
  EXPECT_EQ(FileWrite(deep.c_str(), files_, 1), nullptr);
  EXPECT_EQ(Boxes(), (texts{"Error: Path of file is wrong!"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FilesTest, AnyNameOpensTheFileTheFileManagerShows) {
  OpenFiles();
  // UTF-8, as the field holds it and the file system spells it.
  const std::string cyrillic = "\xD0\xB4\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5.txt";
  Put(Path(cyrillic), "3.5\n");
  Press(FilesWindow::id_open_reading, Path(cyrillic));
  EXPECT_TRUE(Boxes().empty());
  ASSERT_NE(file_array[0], nullptr);
  EXPECT_EQ(std::string(file_name_array[0]), Path(cyrillic));
  Press(FilesWindow::id_open_writing, Path("\xC3\xBC"
                                           "ber.txt"));
  EXPECT_TRUE(
      fs::exists(Path("\xC3\xBC"
                      "ber.txt")));
  // The limit counts characters: 99 two-byte letters are taken, 100 are not.
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  std::string letters;
  for (int i = 0; i < max_file_name; ++i) letters += "\xD0\xB6";
  Press(FilesWindow::id_open_appending, letters);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(fs::exists(Path(letters)));
  EXPECT_EQ(std::string(file_name_array[2]), letters);
  Press(FilesWindow::id_open_appending, letters + "\xD0\xB6");
  fs::current_path(before);
  EXPECT_EQ(Boxes(), (texts{"Error: File name is too long: at most 99 characters!"}));
}

TEST_F(FilesTest, RelativeNamesMeanTheWorkingDirectoryAndOneFileIsOpenOnce) {
  OpenFiles();
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  Press(FilesWindow::id_open_appending, "same.txt");
  EXPECT_TRUE(Boxes().empty());
  ASSERT_NE(file_array[0], nullptr);
  fs::create_hard_link(Path("same.txt"), Path("link.txt"));
  // The same file under another name, for every open: the warning of its direction, no
  // overwrite question, nothing touched on disk.
  const std::string up = "../" + dir_.filename().string() + "/same.txt";
  for (const std::string& other : {std::string("./same.txt"), up, std::string("link.txt")}) {
    for (int16_t button : {FilesWindow::id_open_appending, FilesWindow::id_open_writing,
                           FilesWindow::id_open_reading}) {
      Press(button, other);
      EXPECT_EQ(Boxes(), (texts{"Warning: File was already open for writing!"})) << other;
    }
  }
  Press(FilesWindow::id_open_appending, "other.txt");
  EXPECT_TRUE(Boxes().empty());
  // Called directly, FileWrite refuses it too.
  EXPECT_EQ(FileWrite("./same.txt", files_, 1), nullptr);
  EXPECT_EQ(Boxes(), (texts{"Warning: File was already open for writing!"}));
  // A reading file is recognised the same way.
  Put(Path("in.txt"), "1\n");
  Press(FilesWindow::id_open_reading, "in.txt");
  Press(FilesWindow::id_open_writing, "./in.txt");
  EXPECT_EQ(Boxes(), (texts{"Warning: File was already open for reading!"}));
  EXPECT_EQ(Contents(Path("in.txt")), "1\n");
  fs::current_path(before);
  float one = 1.0f;
  ASSERT_TRUE(BindValueToFile("same.txt", &one));
  for (int i = 0; i < 3; ++i) WriteFiles();
  CloseAllFiles();
  EXPECT_EQ(Contents(Path("same.txt")), "1.00000 \n1.00000 \n1.00000 \n");
  EXPECT_EQ(file_array[1], nullptr);
}

// Recording.

TEST_F(FilesTest, TenCyclesOfLrateGiveTenRecords) {
  OpenFiles();
  TWindow* run = Open(VornWindow::id_run, "Run");
  Press(FilesWindow::id_open_writing, Path("lrate.txt"));
  ASSERT_TRUE(Driver().Choose(files_, FilesWindow::id_parameter, "lrate"));
  ASSERT_TRUE(Driver().Press(files_, FilesWindow::id_bind));
  RunCycles(run, "10");
  Press(FilesWindow::id_close, Path("lrate.txt"));
  EXPECT_TRUE(Boxes().empty());
  std::string expected;
  for (int i = 0; i < 10; ++i) expected += "0.05000 \n";
  EXPECT_EQ(Contents(Path("lrate.txt")), expected);
}

// "cycle" is the "# All Cycles" count of the cycle each record is made after.
TEST_F(FilesTest, TheCycleIsAValueToRecord) {
  OpenFiles();
  TWindow* run = Open(VornWindow::id_run, "Run");
  RunCycles(run, "2");
  Press(FilesWindow::id_open_writing, Path("cycle.csv"));
  ASSERT_TRUE(Driver().Choose(files_, FilesWindow::id_parameter, "cycle"));
  ASSERT_TRUE(Driver().Press(files_, FilesWindow::id_bind));
  RunCycles(run, "3");
  Press(FilesWindow::id_close, Path("cycle.csv"));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Contents(Path("cycle.csv")), "cycle\n3\n4\n5\n");
}

TEST_F(FilesTest, FileButtonNeedsAParameterAnOpenFileAndAFreeSlot) {
  OpenFiles();
  ASSERT_TRUE(Driver().Press(files_, FilesWindow::id_bind));  // nothing chosen: nothing to say
  ASSERT_TRUE(Driver().Choose(files_, FilesWindow::id_parameter, "lrate"));
  Press(FilesWindow::id_bind, Path("nothing.txt"));
  EXPECT_EQ(Boxes(), (texts{"Error: File is not open!"}));
  // An empty name begins every name, but a free slot 0 is no file: nothing waits there for the
  // file opened next.
  Press(FilesWindow::id_bind, "");
  EXPECT_EQ(Boxes(), (texts{"Error: File is not open!"}));
  EXPECT_EQ(file_parameter_pointers_array[0][0], nullptr);
  Press(FilesWindow::id_open_writing, Path("v.txt"));
  WriteFiles();
  EXPECT_EQ(std::ftell(file_array[0]), 0);
  for (int k = 0; k < max_files; ++k) ASSERT_TRUE(Driver().Press(files_, FilesWindow::id_bind));
  EXPECT_TRUE(Boxes().empty());
  ASSERT_TRUE(Driver().Press(files_, FilesWindow::id_bind));
  EXPECT_EQ(Boxes(), (texts{"Error: This file records 10 values already!"}));
}

TEST_F(FilesTest, WrittenRecordsFollowTheBindings) {
  set* pair = nullptr;
  float p = 0.5f;
  float q = -0.25f;
  set* empty = nullptr;
  on_test_build = [&] {
    pair = MakeSet("Pair", 1, 2);
    empty = MakeSet("Empty", 0, 0);
  };
  OpenFiles(test_experiment);
  ASSERT_NE(empty, nullptr);
  pair->Members[0]->Output = 1000.0f;
  pair->Members[1]->Output = -12.345678f;
  pair->Members[0]->Netinput = 0.5f;
  pair->Members[1]->Netinput = 12.5f;
  for (const char* name : {"set.txt", "both.txt", "values.txt", "none.txt", "empty.txt"})
    Press(FilesWindow::id_open_writing, Path(name));
  // A set without units gives records without values: none is written, not a bare line end.
  ASSERT_TRUE(BindSetFeatureToFile(Path("empty.txt").c_str(), empty, 0));
  ASSERT_TRUE(BindSetFeatureToFile(Path("set.txt").c_str(), pair, 0));
  ASSERT_TRUE(BindSetFeatureToFile(Path("set.txt").c_str(), pair, 1));
  ASSERT_TRUE(BindValueToFile(Path("both.txt").c_str(), &p));
  ASSERT_TRUE(BindSetFeatureToFile(Path("both.txt").c_str(), pair, 1));
  ASSERT_TRUE(BindValueToFile(Path("values.txt").c_str(), &p));
  ASSERT_TRUE(BindValueToFile(Path("values.txt").c_str(), &q));
  WriteFiles();
  WriteFiles();
  CloseAllFiles();
  // All units' first feature, then all units' second.
  EXPECT_EQ(Contents(Path("set.txt")),
            "1000.00000 -12.34568 0.50000 12.50000 \n1000.00000 -12.34568 0.50000 12.50000 \n");
  EXPECT_EQ(Contents(Path("both.txt")), "0.50000 12.50000 \n0.50000 12.50000 \n");
  EXPECT_EQ(Contents(Path("values.txt")), "0.50000 -0.25000 \n0.50000 -0.25000 \n");
  EXPECT_EQ(Contents(Path("none.txt")), "");
  EXPECT_EQ(Contents(Path("empty.txt")), "");
}

TEST_F(FilesTest, ReadingFeedsTheBoundSetAndKeepsWhatCannotBeRead) {
  set* three = nullptr;
  on_test_build = [&] { three = MakeSet("Three", 1, 3); };
  OpenFiles(test_experiment);
  auto features = [&] {
    std::vector<float> v;
    for (int i = 0; i < 3; ++i) v.push_back(three->Members[i]->Free1);
    return v;
  };
  Put(Path("in.txt"), "1 2\n3 4\n5\n6\n");
  Press(FilesWindow::id_open_reading, Path("in.txt"));
  ASSERT_TRUE(BindSetFeatureToFile(Path("in.txt").c_str(), three, 2));
  ReadFiles();
  EXPECT_EQ(features(), (std::vector<float>{1, 2, 3}));
  ReadFiles();
  EXPECT_EQ(features(), (std::vector<float>{4, 5, 6}));
  ReadFiles();
  EXPECT_EQ(features(), (std::vector<float>{1, 2, 3}));
  Press(FilesWindow::id_close, Path("in.txt"));

  // A file ending mid-cycle: the units without a number keep theirs, and the file starts over.
  Put(Path("short.txt"), "7 1e39\n");
  Press(FilesWindow::id_open_reading, Path("short.txt"));
  ASSERT_TRUE(BindSetFeatureToFile(Path("short.txt").c_str(), three, 2));
  ReadFiles();
  EXPECT_EQ(features(), (std::vector<float>{7, std::numeric_limits<float>::infinity(), 3}));
  three->Members[0]->Free1 = 0;
  ReadFiles();
  EXPECT_EQ(three->Members[0]->Free1, 7);
  Press(FilesWindow::id_close, Path("short.txt"));

  // Text that is no number: no unit behind it gets anything, ever.
  for (int i = 0; i < 3; ++i) three->Members[i]->Free1 = 0;
  Put(Path("bad.txt"), "8 oops 9\n");
  Press(FilesWindow::id_open_reading, Path("bad.txt"));
  ASSERT_TRUE(BindSetFeatureToFile(Path("bad.txt").c_str(), three, 2));
  for (int i = 0; i < 3; ++i) ReadFiles();
  EXPECT_EQ(features(), (std::vector<float>{8, 0, 0}));
}

TEST_F(FilesTest, AReadingFileThatStopsAtTextThatIsNoNumberIsToldOnce) {
  set* two = nullptr;
  on_test_build = [&] { two = MakeSet("Two", 1, 2); };
  OpenFiles(test_experiment);
  TWindow* messages = Open(VornWindow::id_messages, "Messages");
  const auto* list = static_cast<const TListBox*>(messages->Control(MessageWindow::id_list));
  Put(Path("binary.txt"), std::string("0.5 0.25\n1 \x01\x7f\xff\x02 2\n", 16));
  Put(Path("stray.txt"), "3 4\n5 1e\n");
  Press(FilesWindow::id_open_reading, Path("binary.txt"));
  ASSERT_TRUE(BindSetFeatureToFile(Path("binary.txt").c_str(), two, 0));
  for (int i = 0; i < 5; ++i) ReadFiles();
  EXPECT_EQ(two->Members[0]->Output, 1.0f);
  EXPECT_EQ(two->Members[1]->Output, 0.25f);  // kept as it was
  Press(FilesWindow::id_close, Path("binary.txt"));
  Press(FilesWindow::id_open_reading, Path("stray.txt"));
  ASSERT_TRUE(BindSetFeatureToFile(Path("stray.txt").c_str(), two, 0));
  for (int i = 0; i < 5; ++i) ReadFiles();
  EXPECT_EQ(two->Members[0]->Output, 5.0f);
  EXPECT_EQ(two->Members[1]->Output, 1.0f);  // "1e" reads as 1, and its "e" stops the file
  EXPECT_EQ(list->Entries(),
            (std::vector<std::string>{
                "No number in " + Path("binary.txt") +
                    " at byte 11 (found \"\\x01\\x7f\\xff\\x02\"): it gives no more values, and "
                    "what it fed keeps its values.",
                "No number in " + Path("stray.txt") +
                    " at byte 7 (found \"e\"): it gives no more values, and what it fed keeps "
                    "its values."}));
}

TEST_F(FilesTest, PatternsUseTheStreamOnlyInItsDirection) {
  set* three = nullptr;
  on_test_build = [&] { three = MakeSet("Three", 1, 3); };
  OpenFiles(test_experiment);
  Put(Path("p.txt"), "1 2\n");
  Press(FilesWindow::id_open_reading, Path("p.txt"));
  Press(FilesWindow::id_open_writing, Path("w.txt"));
  const std::string in = Path("p.txt");
  const std::string out = Path("w.txt");
  three->Members[0]->Output = 0.5f;
  three->Members[1]->Output = -0.25f;
  three->Members[2]->Output = 12.5f;
  // Writing to the reading file, or reading from the writing one, does nothing.
  EXPECT_FALSE(WritePatternToFile(in.c_str(), three));
  EXPECT_FALSE(ReadPatternFromFile(out.c_str(), three));
  EXPECT_TRUE(WritePatternToFile(out.c_str(), three));
  EXPECT_TRUE(WritePatternToFile(out.c_str(), three));
  // A missing number takes the one read last in the same pattern, and the file starts over.
  EXPECT_TRUE(ReadPatternFromFile(in.c_str(), three));
  EXPECT_EQ(three->Members[2]->Output, 2.0f);
  three->Members[0]->Output = 0;
  EXPECT_TRUE(ReadPatternFromFile(in.c_str(), three));
  EXPECT_EQ(three->Members[0]->Output, 1.0f);
  EXPECT_FALSE(ReadPatternFromFile("nothing", three));
  CloseAllFiles();
  EXPECT_EQ(Contents(out), "0.50000 -0.25000 12.50000 \n0.50000 -0.25000 12.50000 \n");
  EXPECT_EQ(Contents(in), "1 2\n");
}

// Lost records are told.

TEST_F(FilesTest, AWriteErrorIsToldOncePerFile) {
  OpenFiles();
  TWindow* run = Open(VornWindow::id_run, "Run");
  // A full disk, as /dev/full plays one; the stream is put into the table directly, since the
  // Files window opens regular files only.
  const auto open_full = [](int f, const char* name) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::setvbuf(full, nullptr, _IONBF, 0);
    file_array[f] = full;
    std::strcpy(file_name_array[f], name);
    ASSERT_TRUE(BindValueToFile(name, &lrate));
  };
  const std::string why = std::strerror(ENOSPC);
  const texts at_close = {"Error: quiet: cycles 1 to 5 could not be written (" + why +
                          "): 5 records are lost!"};

  // No Messages window: nothing can be told during the run, so "Close" tells it.
  open_full(0, "quiet");
  RunCycles(run, "5");
  TWindow* messages = Open(VornWindow::id_messages, "Messages");
  const auto* list = static_cast<const TListBox*>(messages->Control(MessageWindow::id_list));
  Press(FilesWindow::id_close, "quiet");
  EXPECT_EQ(Boxes(), at_close);
  EXPECT_TRUE(list->Entries().empty());

  // With a Messages window: one line for the whole run, and "Close" says nothing more.
  open_full(0, "full");
  RunCycles(run, "20");
  EXPECT_EQ(list->Entries(), (std::vector<std::string>{"Cannot write to full from cycle 6 on (" +
                                                       why + "): values are lost!"}));
  Press(FilesWindow::id_close, "full");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(file_array[0], nullptr);
}

TEST_F(FilesTest, AFileRemovedWhileOpenIsToldAtClose) {
  OpenFiles();
  Press(FilesWindow::id_open_writing, Path("r.txt"));
  ASSERT_TRUE(BindValueToFile(Path("r.txt").c_str(), &lrate));
  WriteFiles();
  fs::remove(Path("r.txt"));
  Press(FilesWindow::id_close, Path("r.txt"));
  EXPECT_EQ(Boxes(),
            (texts{"Error: The file was removed while it was open: its values are lost!"}));
}

// The end of the program.

TEST_F(FilesTest, EveryRecordIsOnDiskAsSoonAsItIsWritten) {
  OpenFiles();
  TWindow* run = Open(VornWindow::id_run, "Run");
  Press(FilesWindow::id_open_writing, Path("end.txt"));
  ASSERT_TRUE(BindValueToFile(Path("end.txt").c_str(), &lrate));
  RunCycles(run, "3");
  EXPECT_EQ(Contents(Path("end.txt")), "0.05000 \n0.05000 \n0.05000 \n");  // no buffer holds any
  ASSERT_TRUE(Driver().Close(Main()));
  EXPECT_EQ(file_array[0], nullptr);
  EXPECT_EQ(Contents(Path("end.txt")), "0.05000 \n0.05000 \n0.05000 \n");
}

TEST_F(FilesTest, ALossNotToldYetIsToldInABoxWhenTheMainWindowCloses) {
  OpenFiles();
  TWindow* run = Open(VornWindow::id_run, "Run");
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  TakeSlot(0, full, 0, "full");
  ASSERT_TRUE(BindValueToFile("full", &lrate));
  RunCycles(run, "3");  // no Messages window: nothing told yet
  EXPECT_TRUE(Boxes().empty());
  ASSERT_TRUE(Driver().Close(Main()));
  EXPECT_EQ(Boxes(), (texts{"Error: full: cycles 1 to 3 could not be written (" +
                            std::string(std::strerror(ENOSPC)) + "): 3 records are lost!"}));
  EXPECT_EQ(file_array[0], nullptr);
}

TEST_F(FilesTest, AtAnEndByASignalALossGoesToTheStandardErrorOnly) {
  OpenFiles();
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  TakeSlot(0, full, 0, "full");
  ASSERT_TRUE(BindValueToFile("full", &lrate));
  WriteFiles();
  RequestShutdown(SIGTERM);
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(EndProgramIfAsked());
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_NE(said.find("full: cycles 1 to 1 could not be written"), std::string::npos) << said;
  ResetShutdown();
}

TEST_F(FilesTest, ASignalStopsARunBetweenCyclesAndEndsTheProgram) {
  int runs = 0;
  on_test_run = [&] {
    if (++runs == 4) RequestShutdown(SIGTERM);
  };
  float value = 1.5f;
  OpenFiles(test_experiment);
  TWindow* run = Open(VornWindow::id_run, "Run");
  Press(FilesWindow::id_open_writing, Path("sig.txt"));
  ASSERT_TRUE(BindValueToFile(Path("sig.txt").c_str(), &value));
  RunCycles(run, "100");
  EXPECT_EQ(runs, 4);
  EXPECT_EQ(App().MainWindow() != nullptr && App().MainWindow()->IsMade(), false);
  EXPECT_EQ(Contents(Path("sig.txt")), "1.50000 \n1.50000 \n1.50000 \n1.50000 \n");
}

TEST_F(FilesTest, ClosingTheMainWindowDuringARunEndsItAfterTheCycleAndKeepsEveryRecord) {
  float value = 2.5f;
  OpenFiles(test_experiment);
  TWindow* run = Open(VornWindow::id_run, "Run");
  Press(FilesWindow::id_open_writing, Path("close.txt"));
  ASSERT_TRUE(BindValueToFile(Path("close.txt").c_str(), &value));
  bool main_open_after_close = false;
  Driver().DuringPolls([&](int poll) {
    if (poll != 3) return;
    ASSERT_TRUE(Driver().Close(Main()));
    // It closes once the run has returned, not in the middle of it.
    main_open_after_close = Main() != nullptr && Main()->IsMade();
  });
  RunCycles(run, "2147483646");
  EXPECT_TRUE(main_open_after_close);
  EXPECT_EQ(test_runs, 3);
  EXPECT_FALSE(App().MainWindow() != nullptr && App().MainWindow()->IsMade());
  EXPECT_EQ(file_array[0], nullptr);
  EXPECT_EQ(Contents(Path("close.txt")), "2.50000 \n2.50000 \n2.50000 \n");
}

TEST_F(FilesTest, ASignalWhileWaitingForInputFlushesEveryRecordBeforeTheEnd) {
  OpenFiles();
  Press(FilesWindow::id_open_writing, Path("idle.txt"));
  ASSERT_TRUE(BindValueToFile(Path("idle.txt").c_str(), &lrate));
  // No run takes the signal up: the watcher flushes and the signal ends the program. The records
  // are written in the ending program only.
  EXPECT_EXIT(
      {
        WriteFiles();
        WriteFiles();
        StartShutdownWatcher(std::chrono::milliseconds(20));
        RequestShutdown(SIGTERM);
        for (;;) ::pause();
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(Contents(Path("idle.txt")), "0.05000 \n0.05000 \n");
}

TEST(ShutdownTest, TheHandlersOnlyNoteTheSignal) {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    ResetShutdown();
    InstallShutdownHandlers();
    std::raise(signal_number);
    EXPECT_EQ(ShutdownSignal(), signal_number);
    // Without a running application there is no window to close, but the run is told to stop.
    EXPECT_TRUE(EndProgramIfAsked());
    ResetShutdown();
    EXPECT_EQ(ShutdownSignal(), 0);
    EXPECT_FALSE(EndProgramIfAsked());
  }
  // A signal ignored when the program starts (as nohup leaves SIGHUP) stays ignored.
  std::signal(SIGHUP, SIG_IGN);
  InstallShutdownHandlers();
  std::raise(SIGHUP);
  EXPECT_EQ(ShutdownSignal(), 0);
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal_number, SIG_DFL);
}

}  // namespace
}  // namespace vorn
