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

// A popup of 300 pixels' width whose height follows its rows.
//
// Layout: rows run down the window one below the other. A field row is a label in the left
// column and a field in the right; a button row is buttons side by side from the left; a group
// starts with a gap and its title on a row of its own. Each row added makes the window taller.
// Every field has its label beside it, which is what a screen reader says for the field.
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
    id_window = 320,
    id_save_picture = 321,
    id_save_chart = 322,
    id_every = 330,
    id_delay = 331,
    id_start_movie = 332,
    id_stop_movie = 333,
  };

  // Layout metrics, in client pixels.
  static constexpr int16_t width = 300;
  static constexpr int16_t margin = 5;
  static constexpr int16_t label_width = 90;
  static constexpr int16_t field_x = margin + label_width + 5;
  static constexpr int16_t field_width = width - 2 * frame_metrics::border - field_x - margin;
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
  TComboBox* AddChoice(int16_t id, std::string_view label, int16_t entries) override;
  void AddButtons(std::initializer_list<button> buttons) override;
  TSlider* AddSlider(int16_t id) override;
  TStatic* AddText(int16_t id, std::string_view text) override;
  TWindow& RowsWindow() override { return *this; }

  // The client y where the next row goes.
  int16_t NextRow() const { return y_; }

  // The whole text of the "File:" field.
  std::string FileName() const;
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
  void SavePictureOfChosen();
  void SaveChartOfChosen();
  void StartMovieOfChosen();

  int16_t y_ = margin;
  TEdit* file_;                        // owned by this window
  TStatic* seed_;                      // owned by this window
  TComboBox* window_ = nullptr;        // "Window:", owned by this window
  std::vector<window_handle> listed_;  // the window of each entry of "Window:"
  TEdit* every_ = nullptr;             // "Every:", owned by this window
  TEdit* delay_ = nullptr;             // "Delay (ms):", owned by this window
  int watch_ = 0;                      // the application's watcher that lists windows
};

// Shows the seed in use in the open Session window, if one is open; after the seed has changed.
void ShowSessionSeed();

// Start values, for tests: no Session window is open.
void ResetSessionWindow();

}  // namespace vorn
