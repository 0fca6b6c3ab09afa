// The Board window: its rows as they arrive from the workers, its drawing and its mouse.
#include "shell/board_window.h"

#include <algorithm>
#include <atomic>

#include "model/records.h"
#include "shell/boxes.h"
#include "shell/compare_window.h"
#include "shell/drawing_objects.h"
#include "shell/experiment_interface.h"
#include "shell/mouse.h"
#include "shell/session_actions.h"

namespace vorn {

open_windows<BoardWindow> open_board_windows{&BoardWindow::Publish};

namespace {

constexpr rgb white{255, 255, 255};
constexpr rgb black{0, 0, 0};
constexpr rgb chosen_colour{255, 255, 160};
constexpr rgb header_colour{224, 224, 224};
constexpr rgb why_colour{160, 0, 0};

// Widths in pixels. Parameters, QE and TE take the default.
int16_t WidthOf(const board_column& c) {
  switch (c.Kind) {
    case board_column::file: return 130;
    case board_column::seed: return 70;
    case board_column::cycles: return 60;
    default: return 70;
  }
}

const patterns_declaration* PatternsOf(const TWindow& window) {
  return ExperimentOf(window).Patterns;
}

// The set the thumbnails show first: the map of the declared patterns, else the newest set.
int16_t FirstSlot(const TWindow* owner) {
  // The patterns' map comes first, being the set that QE and TE describe. With no sets at all the
  // result is 0, a slot that fits none, and the pictures stay empty.
  if (owner != nullptr) {
    if (const patterns_declaration* d = PatternsOf(*owner); d != nullptr && d->Table != nullptr) {
      const pattern_table t = d->Table();
      if (t.Map != nullptr) return t.Map->Index;
    }
  }
  return static_cast<int16_t>(std::max(0, currentset - 1));
}

}  // namespace

BoardWindow* OpenBoardWindow(TWindow* owner, const std::string& dir) {
  if (owner == nullptr || owner->GetApplication() == nullptr) return nullptr;
  std::vector<board_row> rows;
  std::string why;
  // The folder is listed before a window is made, so a folder that fails shows a message and
  // leaves no window behind. A folder without state files still opens an empty board.
  if (!ListStateFiles(dir, rows, &why)) {
    ErrorBox(owner->HWindow, why);
    return nullptr;
  }
  return owner->GetApplication()->MakeWindow(
      std::make_unique<BoardWindow>(owner, dir, std::move(rows)));
}

BoardWindow::BoardWindow(TWindow* parent, std::string dir, std::vector<board_row> rows)
    : listed_window(parent, "Board"), dir_(std::move(dir)), rows_(std::move(rows)) {
  Attr.Style = style_popup_window;
  Attr.W = width;
  // The height is worked out from the table: header, rows_shown rows and the frame around them.
  // Rows beyond that are reached with the slider.
  Attr.H = static_cast<int16_t>(table_top + header_height + rows_shown * row_height + 4 +
                                frame_metrics::caption + 2 * frame_metrics::border);
  MakeChild<TStatic>(-1, "Set:", 5, 8, 30, 20);
  set_ = MakeChild<TComboBox>(id_set, 40, 5, 140, 200, combo_kind::drop_down_list, 0);
  MakeChild<TButton>(id_compare, "Compare", 190, 5, 80, 24, false);
  status_ = MakeChild<TStatic>(id_status, "", 280, 8, width - 290, 20);
  MakeChild<TStatic>(-1, "Row:", 5, 37, 30, 20);
  row_ = MakeChild<TSlider>(id_row, 40, 34, width - 50, 24);
  for (int16_t s = 0; s < currentset; ++s) set_->AddString(SetArray[s]->Name);
  slot_ = FirstSlot(parent);
  set_->SetSelIndex(slot_);
  OnControl(id_set, &BoardWindow::ChooseSet);
  OnControl(id_row, &BoardWindow::Scroll);
  OnControl(id_compare, [this](TMessage&) { CompareChosen(); });
  // Counts the rows still to come; Arrived takes one off for each. It is set before Relayout,
  // which writes it into the status text.
  reading_ = static_cast<int>(rows_.size());
  // Comes last because it uses the slider and the status text made above. The rows show "reading"
  // until the workers deliver.
  Relayout();
}

// Waits for the file each worker has in hand. The callback holds the handle and the serial number,
// not this window, so a row posted too late finds no matching board and is dropped.
BoardWindow::~BoardWindow() { reader_.reset(); }

// Reading starts here and not in the constructor because the callback needs the window's handle.
void BoardWindow::SetupWindow() {
  listed_window::SetupWindow();
  // Each row read is handed to this window on the application's thread, found again by its
  // handle and its serial number (a later window may have the same handle).
  static std::atomic<uint64_t> serials{0};
  const uint64_t serial = ++serials;
  serial_ = serial;
  TApplication* app = GetApplication();
  const window_handle handle = HWindow;
  // The workers draw this set's pictures to the end, even if the user picks another meanwhile;
  // Arrived compares the two slots.
  reader_slot_ = slot_;
  reader_ = std::make_unique<board_reader>(
      rows_, slot_,
      [app, handle, serial](int index, board_row row, std::shared_ptr<network_snapshot> state) {
        // Runs on a worker, so it touches no window and just posts. The lookup and Arrived happen
        // later on the application's thread.
        app->Post([app, handle, serial, index, row = std::move(row), state]() mutable {
          BoardWindow* board = open_board_windows.WithHandle(handle);
          if (board != nullptr && board->serial_ == serial)
            board->Arrived(index, std::move(row), state.get());
        });
      });
}

// The order matters: once the workers are joined, each row has been posted, and running the posted
// calls then brings them all in.
void BoardWindow::WaitForRows() {
  if (reader_) reader_->Wait();
  if (TApplication* app = GetApplication()) app->RunPosted();
}

// index is the row's place in rows_, which keeps the files' order for the window's life; sorting
// rearranges order_ alone. That is why a row arriving after a sort still lands in its own place.
void BoardWindow::Arrived(int index, board_row row, const network_snapshot* state) {
  if (index < 0 || index >= static_cast<int>(rows_.size())) return;
  if (state != nullptr) {
    // Puts the file's state into the live network for the measurement and then the old one back.
    // The errors go into the row before it is moved into rows_.
    if (const patterns_declaration* d = PatternsOf(*this))
      MeasureFileState(*state, *d, &row.QE, &row.TE);
  }
  // ChooseSet skips rows that are not read yet, so one that was in a worker's hands carries a
  // picture of the earlier set and is drawn anew here.
  if (row.Readable() && slot_ != reader_slot_) row.Picture = RowThumbnail(row, slot_);
  rows_[static_cast<std::size_t>(index)] = std::move(row);
  --reading_;
  Relayout();
  MarkStale();
}

// Brings columns, widths, order, slider and status in line with rows_. Call it after a change to
// the rows or the sort; it does not redraw, so the callers mark the window stale themselves.
void BoardWindow::Relayout() {
  const bool map_errors = PatternsOf(*this) != nullptr;
  const std::size_t had = columns_.size();
  columns_ = BoardColumns(rows_, map_errors);
  // With File, Seed and Cycles, a sort by Cycles is column 2. When a parameter is found to differ
  // it becomes column 2 and Cycles column 3, so the old index would sort by something else. On the
  // first call there were no columns, and the index stays.
  if (sorted_by_ >= columns_.size() || columns_.size() != had) {
    // The columns changed under the sort (a parameter found to differ): sort by the file.
    if (columns_.size() != had && had != 0 && sorted_by_ < had) sorted_by_ = 0;
    if (sorted_by_ >= columns_.size()) sorted_by_ = 0;
  }
  widths_.clear();
  for (const board_column& c : columns_) widths_.push_back(WidthOf(c));
  // The choice follows the files, not their places.
  std::vector<int> chosen = chosen_;
  // Needs sorted_by_ to be a valid index, so it follows the correction above.
  SortRows(rows_, columns_[sorted_by_], descending_, order_);
  chosen_ = chosen;
  const int n = static_cast<int>(rows_.size());
  // The last position is the one where the final row_shown rows fill the table; with fewer rows
  // the range is 0 to 0. The range is set before the position, which is clamped to the same
  // limits.
  row_->SetRange(0, std::max(0, n - rows_shown));
  first_shown_ = std::clamp(first_shown_, 0, std::max(0, n - rows_shown));
  row_->SetPosition(first_shown_);
  std::string status = std::to_string(n) + (n == 1 ? " file" : " files");
  if (reading_ > 0) status += ", " + std::to_string(reading_) + " being read";
  status_->SetText(status);
}

// The picture column comes first and is not in columns_, so the sum starts from its width.
int16_t BoardWindow::ColumnLeft(std::size_t c) const {
  int x = picture_column;
  for (std::size_t i = 0; i < c && i < widths_.size(); ++i) x += widths_[i];
  return static_cast<int16_t>(x);
}

// n is a place in the sorted order, not an index into rows_. Places above first_shown_ come out
// above the first visible row.
int16_t BoardWindow::RowTop(int n) const {
  return static_cast<int16_t>(table_top + header_height + (n - first_shown_) * row_height);
}

void BoardWindow::Paint(dc_handle dc, paint_struct&) { Draw(dc); }

void BoardWindow::UpdatePicture() {
  DrawNow(HWindow, [this](dc_handle dc) { Draw(dc); });
}

void BoardWindow::Draw(dc_handle dc) {
  surface& s = Surface();
  // Starts at table_top and leaves the strip with the controls alone.
  s.Fill(0, table_top, s.Width(), s.Height(), white);
  s.Fill(0, table_top, s.Width(), table_top + header_height, header_colour);
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    std::string title = columns_[c].Title;
    if (c == sorted_by_) title += descending_ ? " v" : " ^";
    TextOut(dc, static_cast<int16_t>(ColumnLeft(c) + 2), static_cast<int16_t>(table_top + 4),
            title);
  }
  TextOut(dc, 4, static_cast<int16_t>(table_top + 4), "Picture");
  const int n = static_cast<int>(order_.size());
  // Only the visible places are drawn, and the loop ends early when fewer rows are left.
  for (int i = first_shown_; i < n && i < first_shown_ + rows_shown; ++i) DrawRow(dc, i);
}

void BoardWindow::DrawRow(dc_handle dc, int n) {
  surface& s = Surface();
  // From the place in the order to the row itself. chosen_ holds such indices too, so the
  // highlight stays with its file when the order changes.
  const int index = order_[static_cast<std::size_t>(n)];
  const board_row& row = rows_[static_cast<std::size_t>(index)];
  const int top = RowTop(n);
  const bool chosen = std::find(chosen_.begin(), chosen_.end(), index) != chosen_.end();
  // Laid down from back to front: highlight, dividing line, picture, text.
  if (chosen) s.Fill(0, top, s.Width(), top + row_height, chosen_colour);
  s.Fill(0, top + row_height - 1, s.Width(), top + row_height, header_colour);
  const thumbnail& t = row.Picture;
  // Centres the picture in its square: one 30 pixels wide moves 5 to the right and starts at 9. A
  // row not read yet has a picture of 0 x 0, and nothing is drawn.
  const int px = 4 + (thumbnail_side - t.W) / 2;
  const int py = top + 2 + (thumbnail_side - t.H) / 2;
  for (int y = 0; y < t.H; ++y)
    for (int x = 0; x < t.W; ++x)
      s.SetPixel(px + x, py + y, t.Pixels[static_cast<std::size_t>(y) * t.W + x]);
  const int16_t text_y = static_cast<int16_t>(top + row_height / 2 - font_cell_height / 2);
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    const std::string text = CellText(row, columns_[c]);
    if (text.empty()) continue;
    // The reason a file was not read runs on across the empty columns.
    const bool why = !row.Why.empty() && columns_[c].Kind == board_column::seed;
    // Other cells end 2 pixels before the next column, so a long text does not run into its
    // neighbour.
    const int right = why ? s.Width() : ColumnLeft(c) + widths_[c] - 2;
    SetTextColor(dc, why ? why_colour : black);
    ExtTextOut(dc, static_cast<int16_t>(ColumnLeft(c) + 2), text_y,
               rect{static_cast<int16_t>(ColumnLeft(c)), static_cast<int16_t>(top),
                    static_cast<int16_t>(right), static_cast<int16_t>(top + row_height)},
               text);
  }
  // Leaves the text black, so the colour of a reason does not carry over to what is drawn next.
  SetTextColor(dc, black);
}

void BoardWindow::WMLButtonDown(TMessage& msg) {
  const int x = msg.X();
  const int y = msg.Y();
  if (y >= table_top && y < table_top + header_height) {
    // From the right, the first column whose left edge is at or before x is the one pressed. A
    // press over the pictures matches none and does nothing.
    for (std::size_t c = columns_.size(); c-- > 0;) {
      if (x >= ColumnLeft(c)) {
        SortBy(c);
        return;
      }
    }
    return;
  }
  if (y < table_top + header_height) return;
  // y is at or below the first row here, so the division does not go negative. With first_shown_
  // 3, a press one row height down gives place 4.
  const int n = first_shown_ + (y - table_top - header_height) / row_height;
  if (n < first_shown_ + rows_shown && n < static_cast<int>(order_.size())) {
    const int32_t now = GetApplication() != nullptr ? GetApplication()->MessageTime() : 0;
    // Subtracted unsigned, so the gap stays right when the clock passes the largest int32_t: from
    // 0x7FFFFFF0 to 0x80000010 is 32.
    const bool twice =
        n == last_press_row_ &&
        static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(last_press_time_)) <
            double_click_ms;
    // After a double click the row is forgotten, so a third quick press starts a new pair instead
    // of loading again.
    last_press_row_ = twice ? -1 : n;
    last_press_time_ = now;
    if (twice) {
      LoadRow(n);
      return;
    }
    Choose(n, (msg.WParam & (key_shift | key_control)) != 0);
  }
}

// Keeps at most two rows, the latest last. With 4 chosen, adding 7 gives 4, 7, and adding 2 then
// drops the oldest and gives 7, 2. Adding a row already chosen moves it to the end and does not
// take it out.
void BoardWindow::Choose(int n, bool add) {
  if (n < 0 || n >= static_cast<int>(order_.size())) return;
  const int index = order_[static_cast<std::size_t>(n)];
  if (!add) chosen_.clear();
  std::erase(chosen_, index);
  chosen_.push_back(index);
  if (chosen_.size() > 2) chosen_.erase(chosen_.begin());
  MarkStale();
}

bool BoardWindow::LoadRow(int n) {
  if (n < 0 || n >= static_cast<int>(order_.size())) return false;
  // The loaded row becomes the single choice, whatever was chosen before.
  Choose(n, false);
  return LoadStateFrom(*this, rows_[static_cast<std::size_t>(order_[n])].Path);
}

void BoardWindow::SortBy(std::size_t column) {
  if (column >= columns_.size()) return;
  // The same column again turns the direction round; another column starts ascending. It must be
  // worked out before sorted_by_ changes.
  descending_ = column == sorted_by_ ? !descending_ : false;
  sorted_by_ = column;
  Relayout();
  MarkStale();
}

void BoardWindow::CompareChosen() {
  if (chosen_.size() != 2) {
    ErrorBox(HWindow, "Choose two rows to compare (a second one with Ctrl or Shift)!");
    return;
  }
  // The row chosen earlier is passed first, whatever their order on the board.
  OpenCompareWindow(this, rows_[static_cast<std::size_t>(chosen_[0])].Path,
                    rows_[static_cast<std::size_t>(chosen_[1])].Path);
}

void BoardWindow::ChooseSet(TMessage&) {
  const int chosen = set_->GetSelIndex();
  if (chosen < 0 || chosen >= currentset) return;
  slot_ = static_cast<int16_t>(chosen);
  // Made from the Outputs kept in the rows, so no file is read again. Rows still being read get
  // theirs in Arrived. Order and columns do not depend on the set, so no Relayout is needed.
  for (board_row& row : rows_)
    if (row.Readable()) row.Picture = RowThumbnail(row, slot_);
  MarkStale();
}

void BoardWindow::Scroll(TMessage&) {
  first_shown_ = row_->Position();
  MarkStale();
}

}  // namespace vorn
