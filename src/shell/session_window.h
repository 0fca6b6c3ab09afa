#pragma once
// The Session window, opened by the main window's "Session" button (one at a time): the file of
// the session's state with "Save state", "Load state" and "Start over", the seed in use, and the
// groups of controls laid out below them in rows.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "shell/open_windows.h"
#include "shell/rows.h"

namespace vorn {

class SessionWindow;

// The open Session window (at most one): SessionWind names it and sessionwindow_open is 1 while
// it is open.
extern open_windows<SessionWindow> open_session_windows;

// A popup of two columns of rows, as tall as its taller column.
//
// Layout: rows run down a column one below the other; NextColumn starts the next column at the
// top, to the right. A field row is a label in the column's left part and a field in its right;
// a button row is buttons side by side from the column's left; a group starts with a gap and its
// title on a row of its own. Each row added makes the window taller when its column is the
// tallest. Every field has its label beside it, which is what a screen reader says for the field.
// The state's rows and the Timeline group fill the left column; Patterns, Pictures and Movie, and
// any group added later, the right one.
// REQUIRES: rows are added before the window is made, that is, in the constructor.
class SessionWindow : public listed_window<SessionWindow, open_session_windows>, public rows {
 public:
  enum : int16_t {
    id_file = 300,
    id_save_state = 301,
    id_load_state = 302,
    id_start_over = 303,
    id_seed = 304,
    id_patterns = 310,
    id_board_folder = 311,
    id_board = 312,
    id_window = 320,
    id_save_picture = 321,
    id_save_chart = 322,
    id_picture_file = 323,
    id_every = 330,
    id_delay = 331,
    id_start_movie = 332,
    id_stop_movie = 333,
    id_movie_file = 334,
  };

  // Layout metrics, in client pixels; field_x is from a column's left.
  static constexpr int16_t column_width = 300;
  static constexpr int16_t columns = 2;
  static constexpr int16_t width = columns * column_width + 2 * frame_metrics::border;
  static constexpr int16_t margin = 5;
  static constexpr int16_t label_width = 90;
  static constexpr int16_t field_x = margin + label_width + 5;
  static constexpr int16_t field_width = column_width - field_x - margin;
  static constexpr int16_t field_height = 24;
  static constexpr int16_t button_height = 25;
  static constexpr int16_t button_gap = 2;
  static constexpr int16_t row_gap = 5;
  static constexpr int16_t group_gap = 10;

  SessionWindow(TWindow* parent, std::string_view title);
  ~SessionWindow() override;

  // The rows (shell/rows.h), laid out as above.
  using rows::button;
  void AddGroup(std::string_view title) override;
  TEdit* AddField(int16_t id, std::string_view label, std::string_view text,
                  int16_t text_limit) override;
  using rows::AddChoice;
  TComboBox* AddChoice(int16_t id, std::string_view label, int16_t entries, combo_kind kind,
                       int16_t text_limit) override;
  void AddButtons(std::initializer_list<button> buttons) override;
  TSlider* AddSlider(int16_t id) override;
  TStatic* AddText(int16_t id, std::string_view text) override;
  TWindow& RowsWindow() override { return *this; }

  // The client y where the next row goes, and the left of its column.
  int16_t NextRow() const { return y_; }
  int16_t ColumnLeft() const { return left_; }
  // The rows added next go into the next column, from its top.
  void NextColumn();

  // The whole text of the "File:" field (the state's file).
  std::string FileName() const;
  // What "Picture file:" and "Movie file:" are prefilled with for a window: KeyPictureName
  // (pictures.h), the movie's with ".gif" in place of ".png".
  static std::string PictureFileFor(const TWindow& window);
  static std::string MovieFileFor(const TWindow& window);
  // The name "Save chart" writes: the picture's name with ".svg" in place of ".png".
  static std::string ChartFileFor(const std::string& picture_file);
  // Shows the seed in use (SeedText, session.h) again.
  void ShowSeed();
  // Lists the drawing windows on screen under "Window:" again, keeping the one chosen.
  void ListDrawingWindows();

  static void Publish(SessionWindow* newest);

 protected:
  void SetupWindow() override;

 private:
  // Moves below a row of height h and makes the window tall enough for it.
  void EndRow(int16_t h);
  // Reads the file name, calls the action, then shows the seed.
  void SaveState();
  void LoadState();
  void StartAgain();
  // The groups below the state's rows, and what their buttons do.
  void AddPictureGroups();
  TWindow* ChosenWindow() const;  // the drawing window chosen under "Window:", or null
  // Prefills "Picture file:" and "Movie file:" for the window chosen, when it is another one.
  void ChoiceMade();
  // The text of a file field; a box naming its label, and "", when it is empty.
  std::string FileNameIn(const TEdit* field, std::string_view label);
  void SavePictureOfChosen();
  void SaveChartOfChosen();
  void StartMovieOfChosen();

  int16_t y_ = margin;
  int16_t left_ = 0;                   // the client x of the column rows go into
  TEdit* file_;                        // owned by this window
  TStatic* seed_;                      // owned by this window
  TComboBox* window_ = nullptr;        // "Window:", owned by this window
  std::vector<window_handle> listed_;  // the window of each entry of "Window:"
  window_handle named_for_ = 0;        // the window the file fields were last prefilled for
  TEdit* picture_file_ = nullptr;      // "Picture file:", owned by this window
  TEdit* movie_file_ = nullptr;        // "Movie file:", owned by this window
  TEdit* every_ = nullptr;             // "Every:", owned by this window
  TEdit* delay_ = nullptr;             // "Delay (ms):", owned by this window
  int watch_ = 0;                      // the application's watcher that lists windows
};

// Shows the seed in use in the open Session window, if one is open; after the seed has changed.
void ShowSessionSeed();

// Start values, for tests: no Session window is open.
void ResetSessionWindow();

}  // namespace vorn
