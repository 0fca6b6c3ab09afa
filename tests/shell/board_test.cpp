// The Board: which files it lists, what it shows of them (checked against Python's own sqlite3
// reader), its order, a row loaded as a step undone by Ctrl+Z, unreadable files with their
// reason, "Compare" on two rows, and workers that read nothing a run changes meanwhile.

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "experiment/experiment.h"
#include "model/history.h"
#include "model/links.h"
#include "model/state_file.h"
#include "shell/board_window.h"
#include "shell/compare_window.h"
#include "shell/session.h"
#include "shell/session_window.h"
#include "shell/timeline.h"
#include "shell_test.h"

namespace vorn {
namespace {

class BoardTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    char pattern[] = "/tmp/vorn-board-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    Start();
    run_ = Open(VornWindow::id_run, "Run");
    ASSERT_NE(run_, nullptr);
  }
  void TearDown() override {
    ShellTest::TearDown();
    SetSeed(std::nullopt);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Saves a run from the start: seed, lrate and cycles as given.
  void SaveRun(const std::string& name, uint32_t seed, float rate, int cycles) {
    std::string why;
    ASSERT_TRUE(StartOver(&why)) << why;
    SetSeed(seed);
    SetRandomState(seed * 7919u + 1u);
    lrate = rate;
    RunCycles(run_, std::to_string(cycles));
    std::filesystem::create_directories((dir_ / name).parent_path());
    ASSERT_TRUE(SaveSession((dir_ / name).string(), "VORN", &why)) << why;
  }

  // Four runs in a sweep's folders, one beside them, and what is no state file of the board.
  void MakeSweep() {
    SaveRun("run-1/state.vorn", 1, 0.05f, 120);
    SaveRun("run-2/state.vorn", 2, 0.025f, 80);
    SaveRun("run-3/state.vorn", 3, 0.1f, 200);
    SaveRun("run-4/state.vorn", 4, 0.05f, 40);
    SaveRun("side.vorn", 5, 0.2f, 60);
    // Two levels down is out of reach, a FIFO and a folder named like a state are no files.
    SaveRun("run-1/deeper/far.vorn", 6, 0.3f, 10);
    ASSERT_EQ(::mkfifo((dir_ / "pipe.vorn").c_str(), 0600), 0);
    std::filesystem::create_directories(dir_ / "folder.vorn");
    std::ofstream(dir_ / "run-4" / "notes.txt") << "not a state\n";
    std::ofstream(dir_ / "broken.vorn") << "this is not an SQLite database, just text\n";
  }

  BoardWindow* OpenBoard() {
    BoardWindow* board = OpenBoardWindow(Main(), dir_.string());
    if (board != nullptr) board->WaitForRows();
    return board;
  }

  // What Python's sqlite3 reader works out from each file, one line per file.
  std::vector<std::string> PythonFigures(const std::vector<std::string>& files) {
    const std::string csv = (dir_ / "patterns.csv").string();
    {
      std::ofstream out(csv);
      for (int p = 0; p < nr_patterns; ++p) {
        for (int i = 0; i < nr_features; ++i) out << (i ? "," : "") << InputPatterns[p][i];
        out << "\n";
      }
    }
    std::string command =
        "python3 '" + std::string(VORN_SOURCE_DIR) + "/tests/shell/board_check.py' '" + csv + "'";
    for (const std::string& f : files) command += " '" + f + "'";
    FILE* python = ::popen(command.c_str(), "r");
    EXPECT_NE(python, nullptr);
    std::vector<std::string> lines;
    char line[1024];
    while (python != nullptr && std::fgets(line, sizeof line, python) != nullptr) {
      lines.emplace_back(line);
      lines.back().pop_back();
    }
    EXPECT_EQ(python != nullptr ? ::pclose(python) : -1, 0);
    return lines;
  }

  static std::string Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    char text[12];
    std::snprintf(text, sizeof text, "%08x", u);
    return text;
  }

  std::filesystem::path dir_;
  TWindow* run_ = nullptr;
};

TEST_F(BoardTest, ListsTheStateFilesOfTheFolderAndOneLevelDownWithUnreadableOnesAndTheirReason) {
  MakeSweep();
  BoardWindow* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  std::vector<std::string> names;
  for (const board_row& row : board->Rows()) names.push_back(row.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"broken.vorn", "run-1/state.vorn", "run-2/state.vorn",
                                             "run-3/state.vorn", "run-4/state.vorn", "side.vorn"}));
  EXPECT_EQ(board->Reading(), 0);
  const board_row& broken = board->Rows()[0];
  EXPECT_TRUE(broken.Done);
  EXPECT_EQ(broken.Why, "It is not a VORN state file (not an SQLite database)");
  EXPECT_EQ(CellText(broken, board->Columns()[1]), broken.Why);
  EXPECT_EQ(Driver().Text(board, BoardWindow::id_status), "6 files");
  // The columns: lrate differs, nothing else the built-in map has does.
  std::vector<std::string> titles;
  for (const board_column& c : board->Columns()) titles.push_back(c.Title);
  EXPECT_EQ(titles, (std::vector<std::string>{"File", "Seed", "lrate", "Cycles", "QE", "TE"}));
}

TEST_F(BoardTest, ItsFiguresAndThumbnailsAreThoseAPythonSqliteReaderWorksOut) {
  MakeSweep();
  BoardWindow* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  std::vector<std::string> files;
  std::vector<const board_row*> readable;
  for (const board_row& row : board->Rows()) {
    if (!row.Readable()) continue;
    files.push_back(row.Path);
    readable.push_back(&row);
  }
  ASSERT_EQ(files.size(), 5u);
  const std::vector<std::string> lines = PythonFigures(files);
  ASSERT_EQ(lines.size(), files.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(files[i]);
    const board_row& row = *readable[i];
    std::istringstream in(lines[i]);
    std::string seed, rate, signs;
    long long cycles = 0;
    double qe = 0, te = 0;
    in >> seed >> cycles >> rate >> qe >> te >> signs;
    ASSERT_TRUE(row.Seed.has_value());
    EXPECT_EQ(seed, std::to_string(*row.Seed));
    EXPECT_EQ(cycles, row.Cycles);
    ASSERT_NE(row.Parameter("lrate"), nullptr);
    EXPECT_EQ(rate, Bits(*row.Parameter("lrate")));
    ASSERT_TRUE(row.QE && row.TE);
    EXPECT_NEAR(*row.QE, qe, 1e-9);
    EXPECT_DOUBLE_EQ(*row.TE, te);
    // The thumbnail: each of the map's 10 x 10 units a block of 4 pixels, red or blue by sign
    // (all but grey for Outputs near 0).
    ASSERT_EQ(row.Picture.W, 40);
    ASSERT_EQ(signs.size(), 100u);
    for (int q = 0; q < 100; ++q) {
      if (signs[static_cast<std::size_t>(q)] == '0') continue;
      const rgb centre =
          row.Picture.Pixels[static_cast<std::size_t>((q / 10 * 4 + 1) * 40 + q % 10 * 4 + 1)];
      EXPECT_EQ(centre.Red >= centre.Blue ? '+' : '-', signs[static_cast<std::size_t>(q)])
          << "unit " << q;
    }
  }
}

TEST_F(BoardTest, RowsSortByAnyColumnEitherWayWithUnreadableOnesLast) {
  MakeSweep();
  BoardWindow* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  auto shown = [board] {
    std::string order;
    for (int i : board->Order()) order += board->Rows()[static_cast<std::size_t>(i)].Name[4];
    return order;
  };
  auto column_of = [board](const std::string& title) {
    for (std::size_t c = 0; c < board->Columns().size(); ++c)
      if (board->Columns()[c].Title == title) return c;
    return board->Columns().size();
  };
  // Each row by the fifth character of its name: run-1 .. run-4 are 1 .. 4, side.vorn '.',
  // broken.vorn 'e'. Pressed again, a column sorts the other way round.
  struct sort_case {
    const char* Column;
    const char* Order;
  };
  const sort_case cases[] = {
      {"Cycles", "4.213e"},
      {"Cycles", "312.4e"},
      {"lrate", "2143.e"},  // equal rates keep the
                            // files' order
      {"Seed", "1234.e"},
      {"Seed", ".4321e"},
      {"File", "e1234."},
      {"File", ".4321e"},
  };
  for (const sort_case& c : cases) {
    board->SortBy(column_of(c.Column));
    EXPECT_EQ(shown(), c.Order) << c.Column;
  }
  // A press on a header sorts as SortBy does.
  const int16_t x = static_cast<int16_t>(board->ColumnLeft(column_of("QE")) + 3);
  ASSERT_TRUE(Driver().Mouse(board, msg_left_button_down, 0, x, BoardWindow::table_top + 5, 0));
  std::vector<double> qe;
  for (int i : board->Order())
    if (board->Rows()[static_cast<std::size_t>(i)].QE)
      qe.push_back(*board->Rows()[static_cast<std::size_t>(i)].QE);
  EXPECT_EQ(qe.size(), 5u);
  EXPECT_TRUE(std::is_sorted(qe.begin(), qe.end()));
  EXPECT_EQ(board->Rows()[static_cast<std::size_t>(board->Order().back())].Name, "broken.vorn");
}

TEST_F(BoardTest, ADoubleClickLoadsARowAsATimelineStepThatCtrlZUndoes) {
  MakeSweep();
  std::string why;
  ASSERT_TRUE(StartOver(&why)) << why;
  RunCycles(run_, "30");
  network_snapshot before;
  CaptureState({}, before);
  BoardWindow* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  // The row of run-3 (third in the files' order), pressed twice within the double-click time.
  const int n = 3;
  ASSERT_EQ(board->Rows()[static_cast<std::size_t>(board->Order()[n])].Name, "run-3/state.vorn");
  const int16_t y = static_cast<int16_t>(board->RowTop(n) + 10);
  ASSERT_TRUE(Driver().Mouse(board, msg_left_button_down, 0, 100, y, 50000));
  ASSERT_TRUE(Driver().Mouse(board, msg_left_button_down, 0, 100, y, 50200));
  network_snapshot loaded, file;
  CaptureState({}, loaded);
  ASSERT_TRUE(ReadStateFile((dir_ / "run-3/state.vorn").string(), file, nullptr, &why)) << why;
  EXPECT_TRUE(SameNetwork(loaded, file));
  ASSERT_TRUE(Driver().Key(board, key_letter_z, key_control));
  network_snapshot undone;
  CaptureState({}, undone);
  // The seed the file brought stays in use (as after "Load state"); the network is as before.
  EXPECT_EQ(undone.Seed, std::optional<uint32_t>(3u));
  undone.Seed = before.Seed;
  EXPECT_TRUE(SameNetwork(undone, before));
}

TEST_F(BoardTest, CompareOpensOnTheTwoRowsChosenAndRefusesFewer) {
  MakeSweep();
  BoardWindow* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  board->Choose(1, false);
  ASSERT_TRUE(Driver().Press(board, BoardWindow::id_compare));
  EXPECT_EQ(Driver().Find("Compare"), nullptr);
  // A second row with Ctrl beside the first.
  ASSERT_TRUE(Driver().Mouse(board, msg_left_button_down, key_control, 100,
                             static_cast<int16_t>(board->RowTop(2) + 10), 90000));
  EXPECT_EQ(board->Chosen(), (std::vector<int>{board->Order()[1], board->Order()[2]}));
  ASSERT_TRUE(Driver().Press(board, BoardWindow::id_compare));
  auto* compare = dynamic_cast<CompareWindow*>(Driver().Find("Compare"));
  ASSERT_NE(compare, nullptr);
  EXPECT_EQ(Driver().Text(compare, CompareWindow::id_a), (dir_ / "run-1/state.vorn").string());
  EXPECT_EQ(Driver().Text(compare, CompareWindow::id_b), (dir_ / "run-2/state.vorn").string());
  compare->Surface();
  EXPECT_TRUE(compare->A().Found && compare->B().Found);
}

// Rows as a sweep names them, one of a map whose weights ran away (QE NaN): run-2 comes before
// run-10, and the NaN goes last either way, as a row without a value does.
TEST(BoardRowsTest, NamesCountAsPeopleCountAndANaNSortsLast) {
  std::vector<board_row> rows(5);
  const char* names[] = {"run-10/state.vorn", "run-2/state.vorn", "run-1/state.vorn",
                         "run-02b.vorn", "side.vorn"};
  const double qe[] = {0.5, std::nan(""), 0.25, 1.0, 0.75};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i].Name = names[i];
    rows[i].Done = true;
    rows[i].QE = qe[i];
  }
  const board_column file{board_column::file, "File", {}};
  const board_column by_qe{board_column::qe, "QE", {}};
  struct order_case {
    const board_column* Column;
    bool Descending;
    std::vector<int> Order;
  };
  const order_case cases[] = {
      {&file, false, {2, 1, 3, 0, 4}},
      {&file, true, {4, 0, 3, 1, 2}},
      {&by_qe, false, {2, 0, 4, 3, 1}},
      {&by_qe, true, {3, 4, 0, 2, 1}},
  };
  for (const order_case& c : cases) {
    std::vector<int> order;
    SortRows(rows, *c.Column, c.Descending, order);
    EXPECT_EQ(order, c.Order) << c.Column->Title << (c.Descending ? " descending" : "");
  }
  EXPECT_EQ(CellText(rows[1], by_qe), "nan");
}

// The built-in map's Run, making one more link each cycle while `growing`, as an experiment that
// grows its network during its run does.
bool growing = false;
void GrowingRun() {
  Run();
  if (growing)
    CreateLink(1.0f, 0.0f, SetArray[currentset - 1]->Members[0], SetArray[0]->Members[0], 0.5f);
}

// The workers check each file against the network's shape taken when the reader was made, and
// read nothing of the live network: a run that makes links while they read refuses no file (a
// worker that looked at the network then would find the files a link short), and a
// ThreadSanitizer build finds no race between them and the run.
TEST_F(BoardTest, ItsWorkersReadNothingOfTheNetworkARunChangesMeanwhile) {
  experiment grows = builtin_experiment;
  grows.Run = &GrowingRun;
  Start(grows);
  run_ = Open(VornWindow::id_run, "Run");
  for (uint32_t i = 1; i <= 12; ++i)
    SaveRun("run-" + std::to_string(i) + "/state.vorn", i, 0.01f * static_cast<float>(i),
            10 + static_cast<int>(i));
  std::vector<board_row> rows;
  std::string why;
  ASSERT_TRUE(ListStateFiles(dir_.string(), rows, &why)) << why;
  const std::size_t links = LinksInMakingOrder().size();
  const int16_t slot = static_cast<int16_t>(currentset - 1);

  // Each worker hands in its first file only after the run, so that every later one is read
  // after the network has grown.
  std::atomic<bool> ran{false};
  std::vector<board_row> read(rows.size());
  std::vector<std::shared_ptr<network_snapshot>> states(rows.size());
  {
    board_reader reader(rows, slot,
                        [&](int i, board_row row, std::shared_ptr<network_snapshot> state) {
                          while (!ran) std::this_thread::yield();
                          read[static_cast<std::size_t>(i)] = std::move(row);
                          states[static_cast<std::size_t>(i)] = std::move(state);
                        });
    growing = true;
    RunCycles(run_, "25");
    growing = false;
    ran = true;
    reader.Wait();
  }
  ASSERT_EQ(LinksInMakingOrder().size(), links + 25);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].Name);
    ASSERT_TRUE(read[i].Readable()) << read[i].Why;
    EXPECT_EQ(read[i].Seed, std::optional<uint32_t>(static_cast<uint32_t>(i + 1)));
    EXPECT_EQ(read[i].Cycles, static_cast<int64_t>(11 + i));
    ASSERT_NE(states[i], nullptr);
    EXPECT_EQ(states[i]->Links.size(), links);
    // Its thumbnail is the one the application's thread makes from the same Outputs.
    const thumbnail t = RowThumbnail(read[i], slot);
    EXPECT_EQ(read[i].Picture.W, t.W);
    EXPECT_EQ(read[i].Picture.Pixels, t.Pixels);
  }
}

TEST_F(BoardTest, AFolderThatCannotBeListedIsToldAndOpensNoBoard) {
  EXPECT_EQ(OpenBoardWindow(Main(), (dir_ / "missing").string()), nullptr);
  EXPECT_EQ(Driver().Find("Board"), nullptr);
}

}  // namespace
}  // namespace vorn
