// The Session window and its row layout.
#include "shell/session_window.h"

#include <algorithm>
#include <string>

#include "shell/board_window.h"
#include "shell/boxes.h"
#include "shell/experiment_interface.h"
#include "shell/files_window.h"
#include "shell/patterns_window.h"
#include "shell/pictures.h"
#include "shell/plots_window.h"
#include "shell/session.h"
#include "shell/session_actions.h"
#include "shell/texts.h"
#include "shell/timeline_group.h"
#include "shell/window_registry.h"

namespace vorn {

// The list is given Publish, which keeps the registry pointers in step with the newest open
// window.
open_windows<SessionWindow> open_session_windows{&SessionWindow::Publish};

namespace {

// Each row of a combo box's drop-down list is 17 pixels high; the field takes 25 more.
int16_t ChoiceHeight(int16_t entries) { return static_cast<int16_t>((entries + 1) * 17 + 25); }

// A label sits 3 pixels lower than its field, so that their texts share a line.
constexpr int16_t label_drop = 3;

}  // namespace

// Builds the window's rows from top to bottom: each Add function places its controls at left_ and
// y_ and then moves y_ on through EndRow, so the order of the calls is the order on screen.
// NextColumn starts the second column at the top.
SessionWindow::SessionWindow(TWindow* parent, std::string_view title)
    : listed_window(parent, title) {
  Attr.Style = style_popup_window;
  Attr.W = width;
  // EndRow only ever raises the height, so it starts from 0; EndRow(0) then gives the frame and
  // margins of a window that has no rows yet.
  Attr.H = 0;
  EndRow(0);
  file_ = AddField(id_file, "File:", "", 255);
  AddButtons({
      {id_save_state, "Save state", 90, [this] { SaveState(); }},
      {id_load_state, "Load state", 90, [this] { LoadState(); }},
      {id_start_over, "Start over", 90, [this] { StartAgain(); }},
  });
  seed_ = AddText(id_seed, SeedText());
  AddTimelineGroup(*this);
  NextColumn();
  // ExperimentOf needs a window, so the parent is tested first. Without declared patterns the
  // group is left out and the rows below it move up.
  if (parent != nullptr && ExperimentOf(*parent).Patterns != nullptr) {
    AddGroup("Patterns");
    AddButtons({{id_patterns, "Patterns…", 90, [this] { OpenPatternsWindow(this); }}});
  }
  AddGroup("Board");
  AddField(id_board_folder, "Folder:", "", 255);
  // The folder is read at the click, so the button uses what the field holds then.
  AddButtons({{id_board, "Board…", 90,
               [this] { OpenBoardWindow(this, Control(id_board_folder)->Text()); }}});
  AddPictureGroups();
}

// The watch's callback holds this window's pointer, so it must end before the window is gone. A
// watch_ of 0 means that SetupWindow never started one.
SessionWindow::~SessionWindow() {
  if (watch_ != 0 && GetApplication() != nullptr) GetApplication()->UnwatchWindows(watch_);
}

void SessionWindow::AddPictureGroups() {
  AddGroup("Pictures");
  window_ = AddChoice(id_window, "Window:", 8);
  // Other notifications of the combo box are passed over; only a changed selection can call for
  // new file names.
  OnControl(id_window, [this](TMessage& msg) {
    if (msg.NotifyCode() == notify_sel_change) ChoiceMade();
  });
  picture_file_ = AddField(id_picture_file, "Picture file:", "", 255);
  AddButtons({
      {id_save_picture, "Save picture", 90, [this] { SavePictureOfChosen(); }},
      {id_save_chart, "Save chart", 90, [this] { SaveChartOfChosen(); }},
  });
  AddGroup("Movie");
  // A default movie_settings supplies the texts the fields start with, so the defaults are kept in
  // one place.
  const movie_settings start;
  movie_file_ = AddField(id_movie_file, "Movie file:", "", 255);
  every_ = AddField(id_every, "Every:", std::to_string(start.Every), 7);
  delay_ = AddField(id_delay, "Delay (ms):", std::to_string(start.DelayMs), 6);
  AddButtons({
      {id_start_movie, "Start movie", 90, [this] { StartMovieOfChosen(); }},
      {id_stop_movie, "Stop movie", 90, [] { StopMovie(); }},
  });
}

// The list can only be filled once the controls are made, since ListDrawingWindows returns early
// before that; hence the base class goes first.
void SessionWindow::SetupWindow() {
  listed_window::SetupWindow();
  ListDrawingWindows();
  // Drawing windows come and go while this window is open: the list follows them.
  if (TApplication* app = GetApplication())
    watch_ = app->WatchWindows([this] { ListDrawingWindows(); });
}

// Fills the list anew and keeps the selection by window handle, because indexes shift when windows
// open or close. With handles 5, 8, 9 listed and 9 chosen, closing 5 leaves 8, 9, and the
// selection moves from index 2 to 1. If the chosen window is gone the first entry is taken, or -1
// when the list is empty.
void SessionWindow::ListDrawingWindows() {
  if (window_ == nullptr || !IsMade()) return;
  const int chosen = window_->GetSelIndex();
  const window_handle kept = chosen >= 0 && chosen < static_cast<int>(listed_.size())
                                 ? listed_[static_cast<std::size_t>(chosen)]
                                 : 0;
  window_->ClearList();
  listed_.clear();
  int again = -1;
  for (TWindow* w : DrawingWindows()) {
    if (w->HWindow == kept) again = static_cast<int>(listed_.size());
    // The title and the handle are added together: ChosenWindow uses the combo box's index to look
    // into listed_, so both must keep the same order.
    window_->AddString(w->Title());
    listed_.push_back(w->HWindow);
  }
  window_->SetSelIndex(again >= 0 ? again : (listed_.empty() ? -1 : 0));
  ChoiceMade();
}

// Proposes file names only when the chosen window differs from the one they were last made for, so
// names the user typed survive a refill of the list. With no window chosen the fields keep their
// text, but named_for_ becomes 0 and the next choice gets new names.
void SessionWindow::ChoiceMade() {
  TWindow* chosen = ChosenWindow();
  const window_handle handle = chosen != nullptr ? chosen->HWindow : 0;
  if (handle == named_for_) return;
  named_for_ = handle;
  if (chosen == nullptr) return;
  picture_file_->SetText(PictureFileFor(*chosen));
  movie_file_->SetText(MovieFileFor(*chosen));
}

namespace {

// name with its ending `from` put as `to`, or name as it is when it does not end so.
std::string Reending(const std::string& name, std::string_view from, std::string_view to) {
  // The length is compared first: for a name shorter than the ending the subtraction would wrap
  // around and compare would throw. "map.png" has 7 characters, so 3 are kept and ".svg" gives
  // "map.svg"; "map.PNG" stays as it is.
  if (name.size() < from.size() || name.compare(name.size() - from.size(), from.size(), from) != 0)
    return name;
  return name.substr(0, name.size() - from.size()) + std::string(to);
}

}  // namespace

std::string SessionWindow::PictureFileFor(const TWindow& window) { return KeyPictureName(window); }

std::string SessionWindow::MovieFileFor(const TWindow& window) {
  return Reending(KeyPictureName(window), ".png", ".gif");
}

// Charts share the picture's field, so a name ending in ".png" becomes an ".svg" one; a name with
// another ending is used as typed.
std::string SessionWindow::ChartFileFor(const std::string& picture_file) {
  return Reending(picture_file, ".png", ".svg");
}

// Returns an empty string once the box has been shown; callers take that as the sign to stop
// without a second message.
std::string SessionWindow::FileNameIn(const TEdit* field, std::string_view label) {
  std::string name = TextOf(field);
  if (name.empty()) ErrorBox(HWindow, std::string(label) + " no file name given!");
  return name;
}

// Finds the window by its handle at each call instead of keeping a pointer that a closed window
// would leave dangling. Null when nothing is selected or the handle no longer leads to a drawing
// window.
TWindow* SessionWindow::ChosenWindow() const {
  const int chosen = window_ != nullptr ? window_->GetSelIndex() : -1;
  if (chosen < 0 || chosen >= static_cast<int>(listed_.size())) return nullptr;
  const TApplication* app = GetApplication();
  TWindow* w =
      app != nullptr ? app->FindWindow(listed_[static_cast<std::size_t>(chosen)]) : nullptr;
  return IsDrawingWindow(w) ? w : nullptr;
}

void SessionWindow::SavePictureOfChosen() {
  TWindow* w = ChosenWindow();
  if (w == nullptr) {
    ErrorBox(HWindow, "No window chosen!");
    return;
  }
  if (const std::string name = FileNameIn(picture_file_, "Picture file:"); !name.empty())
    SavePicture(*w, name, this);
}

void SessionWindow::SaveChartOfChosen() {
  TWindow* w = ChosenWindow();
  if (w == nullptr) {
    ErrorBox(HWindow, "No window chosen!");
    return;
  }
  if (const std::string name = FileNameIn(picture_file_, "Picture file:"); !name.empty())
    SaveChart(*w, ChartFileFor(name), this);
}

// Checks the window, then the settings, then the file name, and stops at the first that fails, so
// at most one of these boxes appears.
void SessionWindow::StartMovieOfChosen() {
  TWindow* w = ChosenWindow();
  if (w == nullptr) {
    ErrorBox(HWindow, "No window chosen!");
    return;
  }
  movie_settings settings;
  // ReadMovieSettings returns the text of its refusal, or null when settings can be used.
  if (const char* refusal = ReadMovieSettings(TextOf(every_), TextOf(delay_), &settings)) {
    ErrorBox(HWindow, refusal);
    return;
  }
  if (const std::string name = FileNameIn(movie_file_, "Movie file:"); !name.empty())
    StartMovie(*w, name, settings, this);
}

// Ends a row of height h. The window's height is taken before row_gap is added, so the last row is
// followed by the margin alone, and the maximum lets the taller column decide.
void SessionWindow::EndRow(int16_t h) {
  y_ = static_cast<int16_t>(y_ + h);
  Attr.H = std::max<int16_t>(Attr.H, static_cast<int16_t>(y_ + margin + frame_metrics::caption +
                                                          2 * frame_metrics::border));
  y_ = static_cast<int16_t>(y_ + (h > 0 ? row_gap : 0));
}

void SessionWindow::NextColumn() {
  left_ = static_cast<int16_t>(left_ + column_width);
  y_ = margin;
}

void SessionWindow::AddGroup(std::string_view title) {
  // The row above has already added row_gap, so taking it off here makes the whole space before a
  // heading group_gap.
  y_ = static_cast<int16_t>(y_ + group_gap - row_gap);
  MakeChild<TStatic>(-1, title, static_cast<int16_t>(left_ + margin), y_,
                     static_cast<int16_t>(column_width - 2 * margin), 20);
  EndRow(20);
}

TEdit* SessionWindow::AddField(int16_t id, std::string_view label, std::string_view text,
                               int16_t text_limit) {
  MakeChild<TStatic>(-1, label, static_cast<int16_t>(left_ + margin),
                     static_cast<int16_t>(y_ + label_drop), label_width, field_height);
  TEdit* field = MakeChild<TEdit>(id, text, static_cast<int16_t>(left_ + field_x), y_, field_width,
                                  field_height, text_limit);
  EndRow(field_height);
  return field;
}

TComboBox* SessionWindow::AddChoice(int16_t id, std::string_view label, int16_t entries,
                                    combo_kind kind, int16_t text_limit) {
  MakeChild<TStatic>(-1, label, static_cast<int16_t>(left_ + margin),
                     static_cast<int16_t>(y_ + label_drop), label_width, field_height);
  // The control is made high enough for its open list, 178 pixels for 8 entries ((8 + 1) * 17 +
  // 25), but the row below advances by field_height only, as the list drops over the rows beneath.
  TComboBox* choice = MakeChild<TComboBox>(id, static_cast<int16_t>(left_ + field_x), y_,
                                           field_width, ChoiceHeight(entries), kind, text_limit);
  EndRow(field_height);
  return choice;
}

void SessionWindow::AddButtons(std::initializer_list<button> buttons) {
  int16_t x = static_cast<int16_t>(left_ + margin);
  for (const button& b : buttons) {
    MakeChild<TButton>(b.Id, b.Text, x, y_, b.W, button_height, true);
    // The action is copied into the handler, because the list of buttons ends with the call while
    // the handler runs at later clicks. A button without an action gets no handler here.
    if (b.Action) OnControl(b.Id, [action = b.Action](TMessage&) { action(); });
    x = static_cast<int16_t>(x + b.W + button_gap);
  }
  EndRow(button_height);
}

TSlider* SessionWindow::AddSlider(int16_t id) {
  TSlider* slider =
      MakeChild<TSlider>(id, static_cast<int16_t>(left_ + margin), y_,
                         static_cast<int16_t>(column_width - 2 * margin), field_height);
  EndRow(field_height);
  return slider;
}

TStatic* SessionWindow::AddText(int16_t id, std::string_view text) {
  TStatic* line = MakeChild<TStatic>(id, text, static_cast<int16_t>(left_ + margin), y_,
                                     static_cast<int16_t>(column_width - 2 * margin), field_height);
  EndRow(field_height);
  return line;
}

std::string SessionWindow::FileName() const { return TextOf(file_); }

void SessionWindow::ShowSeed() { seed_->SetText(SeedText()); }

// A null newest means that no Session window is open: both pointers become null and the flag 0.
void SessionWindow::Publish(SessionWindow* newest) {
  SessionWind = newest;
  SessionRows = newest;
  sessionwindow_open = newest != nullptr ? 1 : 0;
}

// The seed is shown again after each action (a loaded state may bring its own), through the list
// of open windows rather than this one.
void SessionWindow::SaveState() {
  // A file that exists is only written over when the user says so, as in the Files window.
  const std::string name = FileName();
  // An empty name skips the question and goes on to SaveStateTo, which refuses it with its own
  // box.
  if (!name.empty() && !MayWriteFile(name.c_str(), this, true)) return;
  SaveStateTo(*this, name);
  ShowSessionSeed();
}

void SessionWindow::LoadState() {
  LoadStateFrom(*this, FileName());
  ShowSessionSeed();
}

void SessionWindow::StartAgain() {
  StartOverFrom(*this);
  ShowSessionSeed();
}

void ShowSessionSeed() {
  // Does nothing when no Session window is open.
  if (SessionWindow* window = open_session_windows.Newest()) window->ShowSeed();
}

void ResetSessionWindow() { open_session_windows.Clear(); }

}  // namespace vorn
