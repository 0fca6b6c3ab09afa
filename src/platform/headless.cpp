// The headless driver: a backend that shows nothing and lets a test act as the user. Windows given
// to it as pointers are checked against the application's open windows before they are touched,
// so a test may keep a pointer to a window that has since closed.
#include "platform/headless.h"

#include <algorithm>

namespace vorn {

// The application is handed a pointer to this object, so the driver must stay at one address while
// it is the backend; the destructor takes that pointer back.
headless_driver::headless_driver(TApplication& app) : app_(app) { app_.SetBackend(this); }

headless_driver::~headless_driver() {
  // Withdrawn only while still in place: if a second driver has since become the backend of the
  // same application, destroying this one must not detach it.
  if (app_.Backend() == this) app_.SetBackend(nullptr);
}

bool headless_driver::Start() { return app_.Start(); }

TWindow* headless_driver::Find(std::string_view title) const {
  const std::vector<TWindow*> windows = app_.Windows();
  // Searched from the back, so of two windows with the same title the one later in the
  // application's list wins. Both reverse iterators must come from the same vector, hence the
  // local one.
  auto found = std::find_if(windows.rbegin(), windows.rend(),
                            [title](const TWindow* window) { return window->Title() == title; });
  return found == windows.rend() ? nullptr : *found;
}

std::vector<TWindow*> headless_driver::FindAll(std::string_view title) const {
  std::vector<TWindow*> found;
  // Keeps the order of the application's list, so the last element is the window Find would
  // return; empty when no title matches.
  for (TWindow* window : app_.Windows()) {
    if (window->Title() == title) found.push_back(window);
  }
  return found;
}

namespace {

// Whether window is open, decided without reading through the pointer.
bool IsOpen(const TApplication& app, const TWindow* window) {
  if (!window) return false;
  const std::vector<TWindow*> windows = app.Windows();
  return std::find(windows.begin(), windows.end(), window) != windows.end();
}

}  // namespace

bool headless_driver::Press(TWindow* window, int16_t id) {
  // The check has to come before window->Control(id), which reads through the pointer.
  if (!IsOpen(app_, window)) return false;
  return Press(window, window->Control(id));
}

bool headless_driver::Press(TWindow* window, const TControl* control) {
  if (!IsOpen(app_, window)) return false;
  // Tick runs only once the window has passed the check, so a refused press leaves the clock
  // alone: the first accepted untimed call carries 1000, the next 2000.
  return app_.Click(window->HWindow, control, Tick());
}

bool headless_driver::Type(TWindow* window, int16_t id, std::string_view text) {
  if (!IsOpen(app_, window)) return false;
  return Type(window, window->Control(id), text);
}

bool headless_driver::Type(TWindow* window, const TControl* control, std::string_view text) {
  if (!IsOpen(app_, window)) return false;
  return app_.Type(window->HWindow, control, text, Tick());
}

bool headless_driver::Choose(TWindow* window, int16_t id, int index) {
  if (!IsOpen(app_, window)) return false;
  return app_.Select(window->HWindow, window->Control(id), index, Tick());
}

bool headless_driver::Choose(TWindow* window, int16_t id, std::string_view entry) {
  if (!IsOpen(app_, window)) return false;
  TControl* control = window->Control(id);
  // The cast below is valid only for these two kinds, so a null control or one of another kind is
  // turned away first.
  if (!control ||
      (control->Kind() != control_kind::list_box && control->Kind() != control_kind::combo_box)) {
    return false;
  }
  const int index = static_cast<TListControl*>(control)->FindExact(entry);
  // A negative index means no entry equals the text; the && then stops before Select and Tick, so
  // neither the selection nor the clock moves.
  return index >= 0 && app_.Select(window->HWindow, control, index, Tick());
}

bool headless_driver::DoubleClick(TWindow* window, int16_t id, int index) {
  if (!IsOpen(app_, window)) return false;
  return app_.DoubleClick(window->HWindow, window->Control(id), index, Tick());
}

bool headless_driver::Mouse(TWindow* window, message_kind kind, uint16_t keys, int16_t x, int16_t y,
                            int32_t time) {
  if (!IsOpen(app_, window)) return false;
  // The caller's time is passed on and the internal clock is not advanced, so a test can put two
  // clicks as close together as it needs.
  return app_.Mouse(window->HWindow, kind, keys, x, y, time);
}

bool headless_driver::Close(TWindow* window) {
  if (!IsOpen(app_, window)) return false;
  return app_.Close(window->HWindow);
}

bool headless_driver::Escape(TWindow* window) {
  if (!IsOpen(app_, window)) return false;
  return app_.Escape(window->HWindow);
}

bool headless_driver::Key(TWindow* window, uint16_t key, uint16_t keys) {
  if (!IsOpen(app_, window)) return false;
  return app_.Key(window->HWindow, key, keys, Tick());
}

void headless_driver::DuringPolls(std::function<void(int)> hook) {
  poll_hook_ = std::move(hook);
  // Counting restarts with every hook, including one set from inside a running hook: the new one
  // gets 1 at the next poll.
  polls_ = 0;
}

bool headless_driver::Slide(TWindow* window, int16_t id, int32_t position) {
  if (!IsOpen(app_, window)) return false;
  return app_.Slide(window->HWindow, window->Control(id), position, Tick());
}

void headless_driver::Poll() {
  // Without a hook a poll is not counted either.
  if (!poll_hook_) return;
  // The hook may replace itself; the one running is kept alive until it returns.
  const std::function<void(int)> hook = poll_hook_;
  // The count is raised before the call, so a hook that calls DuringPolls has its reset to 0 kept.
  hook(++polls_);
}

bool headless_driver::CopyPicture(TWindow& window) {
  // The record holds the handle and a surface of its own, not a pointer to the window, so it can
  // still be read after the window has closed.
  copied_.push_back(copied_picture{window.HWindow, window.Surface()});
  return true;
}

std::string headless_driver::Text(TWindow* window, int16_t id) const {
  if (!IsOpen(app_, window)) return {};
  const TControl* control = window->Control(id);
  if (!control) return {};
  // A list box has no text of its own; what the user reads from it is the selected entry.
  if (control->Kind() == control_kind::list_box) {
    const auto* list = static_cast<const TListControl*>(control);
    return list->GetString(list->GetSelIndex());
  }
  return control->Text();
}

rgb headless_driver::Pixel(TWindow* window, int x, int y) const {
  if (!IsOpen(app_, window)) return RGB(255, 255, 255);
  return window->Surface().Pixel(x, y);
}

int headless_driver::ShowMessageBox(TWindow* owner, std::string_view text, std::string_view caption,
                                    uint16_t style) {
  // Only the low four bits of the style are compared, so flags in higher bits do not change the
  // default answer.
  int answer = (style & 0x0F) == mb_yes_no ? id_no : id_ok;
  // A queued answer replaces the default as it stands, without a check against the box's buttons,
  // and each box uses up one.
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  // The views are copied into strings because the record outlives this call; a box without an
  // owner is recorded with handle 0.
  boxes_.push_back(shown_box{owner ? owner->HWindow : window_handle{0}, std::string(text),
                             std::string(caption), style, answer});
  return answer;
}

}  // namespace vorn
