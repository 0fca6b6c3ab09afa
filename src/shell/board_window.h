#pragma once
// The Board window: the state files of a folder side by side (board.h), one row per file with a
// thumbnail of the set chosen under "Set:", the seed, every parameter whose value differs
// between the files, the count of all cycles, and QE and TE when the experiment declares
// patterns. A press on a column's header sorts the rows by it (again: the other way round); a
// press on a row chooses it, with Ctrl or Shift a second one beside it; a double click loads
// the row's state (a step of the timeline, undone by Ctrl+Z); "Compare" opens the Compare window
// on the two rows chosen. The "Row:" slider scrolls the rows.
//
// The window opens at once with a row for every file ("reading" until read): the files are read
// and their thumbnails made on worker threads, and each row is filled in as it arrives. It is a
// drawing window (pictures, movies).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "shell/board.h"
#include "shell/open_windows.h"
#include "shell/pictures.h"

namespace vorn {

class BoardWindow;

extern open_windows<BoardWindow> open_board_windows;

// Opens a Board of the folder dir owned by owner. A folder that cannot be listed is told in an
// "Error" box owned by owner and no window opens; null then.
BoardWindow* OpenBoardWindow(TWindow* owner, const std::string& dir);

class BoardWindow : public listed_window<BoardWindow, open_board_windows> {
 public:
  enum : int16_t {
    id_set = 360,      // "Set:": the set the thumbnails show
    id_compare = 361,  // "Compare"
    id_status = 362,   // how many files, how many still being read
    id_row = 363,      // "Row:": the first row shown
  };

  // Layout, in client pixels.
  static constexpr int16_t width = 640;
  static constexpr int16_t table_top = 62;  // the header row's top
  static constexpr int16_t header_height = 14;
  static constexpr int16_t row_height = thumbnail_side + 4;
  static constexpr int16_t rows_shown = 10;
  static constexpr int16_t picture_column = thumbnail_side + 8;  // the thumbnails' column

  BoardWindow(TWindow* parent, std::string dir, std::vector<board_row> rows);
  ~BoardWindow() override;

  void SetupWindow() override;
  void Paint(dc_handle dc, paint_struct& ps) override;
  void UpdatePicture() override;
  void WMLButtonDown(TMessage& msg) override;
  static void Publish(BoardWindow*) {}

  // What it shows.
  const std::vector<board_row>& Rows() const { return rows_; }
  const std::vector<board_column>& Columns() const { return columns_; }
  // The rows in the order shown, as indices into Rows().
  const std::vector<int>& Order() const { return order_; }
  // The rows chosen, oldest choice first (at most two).
  const std::vector<int>& Chosen() const { return chosen_; }
  // Rows still being read.
  int Reading() const { return reading_; }
  // Where column c begins, in client pixels, and the shown row n's top.
  int16_t ColumnLeft(std::size_t c) const;
  int16_t RowTop(int n) const;

  // What the mouse does, for the row at Order() position n: choose it (beside the one chosen,
  // with add), load it.
  void Choose(int n, bool add);
  bool LoadRow(int n);
  void SortBy(std::size_t column);
  void CompareChosen();
  // Waits until every file is read and takes what was read (the tasks the workers posted); for
  // tests and benchmarks.
  void WaitForRows();

 private:
  // A row read by a worker, on the application's thread.
  void Arrived(int index, board_row row, const network_snapshot* state);
  void ChooseSet(TMessage& msg);
  void Scroll(TMessage& msg);
  void Relayout();
  void Draw(dc_handle dc);
  void DrawRow(dc_handle dc, int n);

  std::string dir_;
  std::vector<board_row> rows_;
  std::vector<board_column> columns_;
  std::vector<int16_t> widths_;  // each column's width
  std::vector<int> order_;
  std::vector<int> chosen_;
  std::size_t sorted_by_ = 0;
  bool descending_ = false;
  int first_shown_ = 0;
  int reading_ = 0;
  int16_t slot_ = 0;         // the set of the thumbnails
  int16_t reader_slot_ = 0;  // the set the workers make thumbnails of
  uint64_t serial_ = 0;      // tells this window from a later one with the same handle
  int last_press_row_ = -1;
  int32_t last_press_time_ = 0;
  TComboBox* set_;
  TStatic* status_;
  TSlider* row_;
  std::unique_ptr<board_reader> reader_;
  drawing_window_entry drawing_{*this};
};

// Start values, for tests: none.
inline void ResetBoardWindows() {}

}  // namespace vorn
