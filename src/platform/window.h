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

  // The client area: pixels that drawing contexts draw into, and its size. A window whose
  // picture is stale (MarkStale) draws it first, so whoever reads or draws the pixels (the
  // presenter's copy to the screen, a test, a picture export) finds them up to date.
  const surface& Surface() const { return const_cast<TWindow*>(this)->Surface(); }
  surface& Surface() {
    if (stale_) {
      stale_told_ = false;
      BringUpToDate();
    }
    return surface_;
  }
  // A picture of state that changes more often than anyone looks (a set window after every
  // cycle) need not be drawn each time: MarkStale says that it lags behind, tells the backend
  // that the surface changed, and leaves the drawing to UpdatePicture, which runs once before the
  // surface is next read. Pixels drawn late are exactly those drawn at once, as long as
  // UpdatePicture draws from the state alone. Marking a picture that is stale and not read since
  // it was last marked does nothing: the backend knows already.
  void MarkStale();
  bool IsStale() const { return stale_; }
  // Draws a stale picture now, unless pictures are held (TApplication::HoldPictures).
  void BringUpToDate();
  // The client size is the whole size less the frame and the scroll bars shown.
  int16_t ClientWidth() const;
  int16_t ClientHeight() const;
  // Screen position of the client area's top-left pixel.
  int16_t ClientLeft() const;
  int16_t ClientTop() const;

  // Scrolling, for windows with style_hscroll or style_vscroll. The surface is the content size
  // (at least the client size) and the client area shows it from (ScrollX, ScrollY). The content
  // size is the client size the window was made with, unless set; a window made larger than the
  // screen opens as large as the screen and scrolls the rest. Mouse messages give positions on
  // the surface: the client position plus the scroll offset.
  bool Scrolls() const { return (Attr.Style & (style_hscroll | style_vscroll)) != 0; }
  int16_t ContentWidth() const { return content_w_; }
  int16_t ContentHeight() const { return content_h_; }
  // A new content size: the surface follows (what fits of the old picture stays, the window is
  // not painted; the caller draws the new picture) and the offset stays within the new range.
  void SetContentSize(int16_t w, int16_t h);
  int16_t ScrollX() const { return scroll_x_; }
  int16_t ScrollY() const { return scroll_y_; }
  // Moves the viewport, held within 0 .. surface size - client size; false when it stays.
  bool ScrollTo(int x, int y);
  bool HScrollBarShown() const;
  bool VScrollBarShown() const;
  // The surface's size: the content size, or the client size where that is larger.
  int16_t SurfaceWidth() const;
  int16_t SurfaceHeight() const;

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
  virtual void WMZoom(TMessage&) {}
  // Brings a stale picture up to date (see MarkStale); the surface reads as it is meanwhile.
  virtual void UpdatePicture() {}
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
  // Whether the bars fit: width and height inside the frame, and whether each bar is shown.
  void Bars(bool* h, bool* v) const;
  // Holds the offset in range after a change of size; true when it moved.
  bool ClampScroll();

  surface surface_;
  bool stale_ = false;
  bool awaits_picture_ = false;  // on the application's list of stale pictures
  bool stale_told_ = false;      // stale, listed and reported, and the surface not read since
  int16_t content_w_ = 0;
  int16_t content_h_ = 0;
  int16_t scroll_x_ = 0;
  int16_t scroll_y_ = 0;
};

}  // namespace vorn
