// A backend without a display, for tests: it shows nothing, answers message boxes from a queue
// and records them, and lets a test act as the user through the same input operations the
// presenter uses.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/application.h"
#include "platform/controls.h"
#include "platform/surface.h"
#include "platform/types.h"

namespace vorn {

// One message box as it was shown.
struct shown_box {
  window_handle Owner;
  std::string Text;
  std::string Caption;
  uint16_t Style;
  int Answer;  // what the box returned
};

class headless_driver : public backend {
 public:
  // Becomes the application's backend. REQUIRES: app outlives the driver.
  explicit headless_driver(TApplication& app);
  ~headless_driver() override;

  // Builds and makes the main window without entering a loop; false when there is none.
  bool Start();

  // Windows. Find gives the newest open window with that title, or null.
  TWindow* Find(std::string_view title) const;
  std::vector<TWindow*> FindAll(std::string_view title) const;

  // Acting as the user. The control is found by id in the window (the first with that id);
  // time is the message time (each call without one advances an internal clock by 1000 ms, so
  // two untimed presses are never a double click). A missing window or control fails the call:
  // it returns false and nothing happens.
  bool Press(TWindow* window, int16_t id);
  bool Press(TWindow* window, const TControl* control);
  bool Type(TWindow* window, int16_t id, std::string_view text);
  bool Type(TWindow* window, const TControl* control, std::string_view text);
  bool Choose(TWindow* window, int16_t id, int index);
  bool Choose(TWindow* window, int16_t id, std::string_view entry);  // the first equal entry
  bool DoubleClick(TWindow* window, int16_t id, int index);
  bool Mouse(TWindow* window, message_kind kind, uint16_t keys, int16_t x, int16_t y, int32_t time);
  bool Slide(TWindow* window, int16_t id, int32_t position);
  bool Close(TWindow* window);
  bool Escape(TWindow* window);
  bool Key(TWindow* window, uint16_t key, uint16_t keys);  // Ctrl+C: (w, key_letter_c, key_control)

  // What the user does while a long handler runs: called at every Poll, with the number of polls
  // since the hook was set (1 for the first). Null stops it.
  void DuringPolls(std::function<void(int)> hook);

  // Reading back.
  std::string Text(TWindow* window, int16_t id) const;  // empty when not found
  rgb Pixel(TWindow* window, int x, int y) const;       // white when not found

  // The clipboard: every picture copied to it (TApplication::CopyPicture), oldest first, as the
  // window's handle and its surface at that moment.
  struct copied_picture {
    window_handle Window;
    surface Pixels;
  };
  const std::vector<copied_picture>& CopiedPictures() const { return copied_; }

  // Message boxes: answers are taken in order; with none queued a box answers id_ok, or id_no
  // when it asks Yes or No.
  void AnswerNextBox(int answer) { answers_.push_back(answer); }
  const std::vector<shown_box>& Boxes() const { return boxes_; }
  void ClearBoxes() { boxes_.clear(); }

  // backend
  void WindowMade(TWindow&) override {}
  void WindowClosed(TWindow&) override {}
  void WindowChanged(TWindow&) override {}
  void ControlChanged(TControl&) override {}
  void SurfaceChanged(TWindow&) override {}
  void Poll() override;
  bool CopyPicture(TWindow& window) override;
  int ShowMessageBox(TWindow* owner, std::string_view text, std::string_view caption,
                     uint16_t style) override;
  int Loop() override { return status_; }
  void Quit(int status) override { status_ = status; }

 private:
  int32_t Tick() { return clock_ += 1000; }

  TApplication& app_;
  std::deque<int> answers_;
  std::vector<shown_box> boxes_;
  std::vector<copied_picture> copied_;
  int32_t clock_ = 0;
  std::function<void(int)> poll_hook_;
  int polls_ = 0;
  int status_ = 0;
};

}  // namespace vorn
