// The window class that every window of the workbench derives from.
//
// A window is built in two steps. Its constructor (and whoever constructs it) sets its attributes
// and adds its child controls; nothing is on screen yet. TApplication::MakeWindow then makes it:
// it gets a handle, its surface is cleared to white, its controls appear, SetupWindow runs and
// Paint draws it. From then on its handlers answer control notifications and mouse messages, and
// drawing contexts draw onto its surface. Closing it (the user's close button or DestroyWindow)
// closes the windows it owns first, sends WMDestroy, and deletes the object, so the destructor
// runs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/surface.h"
#include "platform/types.h"

namespace vorn {

class TApplication;
class TControl;

// Whole-window attributes. X and Y are screen coordinates of the window's top-left corner,
// W and H its whole size with the frame; both may be changed until the window is made.
struct window_attr {
  uint32_t Style = 0;
  int16_t X = default_position;
  int16_t Y = default_position;
  int16_t W = 0;
  int16_t H = 0;
};

// What Paint is told: the part of the client area to repaint (the whole area when made).
struct paint_struct {
  rect Paint;
};

class TWindow {
 public:
  // A window with no parent is a main window; a window with a parent is owned by it: it stays
  // above the parent and is closed with it. The title is copied.
  TWindow(TWindow* parent, std::string_view title);
  virtual ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  // Attributes. Changing Attr after the window is made has no effect; use MoveWindow instead.
  // While the window is on screen the application keeps X, Y, W and H up to date as it moves.
  window_attr Attr;
  // 0 until the window is made, and again once it has closed (its WMDestroy still sees it).
  window_handle HWindow = 0;

  TWindow* Parent() const { return parent_; }
  const std::string& Title() const { return title_; }
  void SetTitle(std::string_view title);
  bool IsMade() const { return HWindow != 0; }

  // Child controls, created by the window and owned by it. Each control class takes the parent
  // as its first constructor argument: MakeChild<TButton>(id, "Run", 5, 38, 50, 25, true).
  template <class Control, class... Args>
  Control* MakeChild(Args&&... args) {
    auto owned = std::make_unique<Control>(this, std::forward<Args>(args)...);
    Control* control = owned.get();
    AdoptControl(std::move(owned));
    return control;
  }
  // The first child with this id, or null. Controls with id -1 are found only by pointer.
  TControl* Control(int16_t id) const;
  const std::vector<std::unique_ptr<TControl>>& Controls() const { return controls_; }

  // Windows owned by this one, oldest first.
  const std::vector<std::unique_ptr<TWindow>>& OwnedWindows() const { return owned_; }

  // The client area: pixels that drawing contexts draw into, and its size.
  const surface& Surface() const { return surface_; }
  surface& Surface() { return surface_; }
  int16_t ClientWidth() const;
  int16_t ClientHeight() const;
  // Screen position of the client area's top-left pixel.
  int16_t ClientLeft() const;
  int16_t ClientTop() const;

  // Moves or resizes a made window (whole-window coordinates); the surface follows the size and
  // the window is painted anew when its size changes.
  void MoveWindow(int16_t x, int16_t y, int16_t w, int16_t h);

  // Response table for control notifications: the handler runs for every notification of the
  // control with that id.
  using notify_handler = std::function<void(TMessage&)>;
  void OnControl(int16_t id, notify_handler handler);
  template <class W>
  void OnControl(int16_t id, void (W::*handler)(TMessage&)) {
    W* self = static_cast<W*>(this);
    OnControl(id, [self, handler](TMessage& msg) { (self->*handler)(msg); });
  }
  template <class W>
  void OnControl(int16_t id, void (W::*handler)()) {
    W* self = static_cast<W*>(this);
    OnControl(id, [self, handler](TMessage&) { (self->*handler)(); });
  }

  TApplication* GetApplication() const;

  // Hooks, called by TApplication.
  virtual void SetupWindow() {}
  virtual void Paint(dc_handle paint_dc, paint_struct& ps);
  virtual void WMCommand(TMessage& msg);
  virtual void WMMouseMove(TMessage&) {}
  virtual void WMMouseMoveNC(TMessage&) {}
  virtual void WMLButtonDown(TMessage&) {}
  virtual void WMRButtonDown(TMessage&) {}
  virtual void WMLButtonUp(TMessage&) {}
  virtual void WMRButtonUp(TMessage&) {}
  virtual void WMDestroy(TMessage&) {}
  // A key pressed while the window has the keyboard; see TApplication::KeyDown.
  virtual void WMKeyDown(TMessage&) {}

 private:
  friend class TApplication;
  void AdoptControl(std::unique_ptr<TControl> control);

  TWindow* parent_;
  std::string title_;
  std::vector<std::unique_ptr<TControl>> controls_;
  std::vector<std::unique_ptr<TWindow>> owned_;
  std::unordered_map<int16_t, notify_handler> handlers_;
  surface surface_;
};

}  // namespace vorn
