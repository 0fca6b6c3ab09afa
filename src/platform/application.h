// The application object: it owns the main window (which owns every other window), hands out
// window handles, and is the one door through which input reaches the windows. A backend (the Qt
// presenter or the headless driver) shows the windows and feeds the input; the application tells
// it what changed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"
#include "platform/window.h"

namespace vorn {

class TControl;

// What a backend learns from the application and what it supplies to it.
class backend {
 public:
  virtual ~backend() = default;

  // A window was made (it is on screen from now on, with its controls) or is closing (its handle
  // already finds nothing). Owned windows are reported closed before their owner.
  virtual void WindowMade(TWindow& window) = 0;
  virtual void WindowClosed(TWindow& window) = 0;
  // A made window's title, position or size changed.
  virtual void WindowChanged(TWindow& window) = 0;
  // A control of a made window changed: text, list, selection, check or geometry.
  virtual void ControlChanged(TControl& control) = 0;
  // Pixels of a made window's surface changed (see surface::Dirty).
  virtual void SurfaceChanged(TWindow& window) = 0;
  // A modal message box; returns id_ok, id_yes or id_no. owner may be null.
  virtual int ShowMessageBox(TWindow* owner, std::string_view text, std::string_view caption,
                             uint16_t style) = 0;
  // Runs until Quit; returns the exit status.
  virtual int Loop() = 0;
  // The main window closed: Loop returns.
  virtual void Quit(int status) = 0;
  // A long handler is between two steps: show what changed, and take input that asks it to stop.
  virtual void Poll() {}
  // Puts a picture of the window's client area (its surface as it is now) on the clipboard;
  // false when the backend has no clipboard.
  virtual bool CopyPicture(TWindow&) { return false; }
  // Called on any thread after TApplication::Post: the backend has the application's RunPosted
  // called on its own thread soon. A backend without a loop (a test's) leaves it to its caller.
  virtual void Wake() {}
  // The screen's usable size, within which windows without a position are laid out.
  virtual int16_t ScreenWidth() const { return default_screen_width; }
  virtual int16_t ScreenHeight() const { return default_screen_height; }
};

class TApplication {
 public:
  explicit TApplication(std::string_view name);
  virtual ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // The application being run; null when there is none. The free drawing and window operations
  // (GetDC, MessageBox, DestroyWindow, ...) work on it.
  static TApplication* Current();

  const std::string& Name() const { return name_; }

  // The backend that shows this application. REQUIRES: set before Start or Run; it must stay
  // live while the application runs.
  void SetBackend(backend* b) {
    // Under the lock a worker's Post wakes the backend by.
    std::lock_guard<std::mutex> lock(posted_mutex_);
    backend_ = b;
  }
  backend* Backend() const { return backend_; }

  // Builds the main window: the derived application sets it with SetMainWindow.
  virtual void InitMainWindow() {}
  void SetMainWindow(std::unique_ptr<TWindow> window);
  TWindow* MainWindow() const { return main_window_.get(); }

  // InitMainWindow, then makes the main window. Returns false when there is no main window.
  bool Start();
  // Start, then the backend's loop until the main window closes; returns the exit status.
  int Run();

  // Puts a window on screen: gives it a handle and a position, clears its surface to white, makes
  // its controls, runs SetupWindow and calls Paint. A window with a parent becomes owned by the
  // parent; the main window stays owned by the application. Returns the window, or null when it
  // cannot be made (its parent is not on screen, or it has no parent while a main window
  // exists), in which case the object is deleted.
  TWindow* MakeWindow(std::unique_ptr<TWindow> window);
  // The same for a window of a derived class, handed back as that class.
  template <class W>
  W* MakeWindow(std::unique_ptr<W> window) {
    return static_cast<W*>(MakeWindow(std::unique_ptr<TWindow>(std::move(window))));
  }

  // Watchers of the windows on screen: each is called after a window is made and after a close
  // (of a window and those it owns). WatchWindows returns the number to UnwatchWindows it with;
  // a watcher may unwatch itself or others while it is called.
  int WatchWindows(std::function<void()> watcher);
  void UnwatchWindows(int id);

  // The window with this handle, or null when it has closed or never existed. Asked several times
  // a cycle by the views, so found without hashing.
  TWindow* FindWindow(window_handle handle) const {
    return handle < windows_.size() ? windows_[handle] : nullptr;
  }
  // Every window on screen, in the order they were made.
  std::vector<TWindow*> Windows() const;

  // Closes the window and the windows it owns (owned ones first, newest first): each gets
  // WMDestroy, its handle is freed and its object deleted. Closing the main window ends Run.
  // Returns false when the handle finds nothing.
  bool Destroy(window_handle handle);

  // The time of the message being handled, in milliseconds.
  int32_t MessageTime() const { return message_time_; }

  // Input: one path for the presenter and the headless driver. Each looks the window up by
  // handle and drops the input when it is gone, or the control is not found or cannot take it.
  // time is the message time that GetMessageTime gives the handler.
  // Each returns whether the input was taken (false: dropped, nothing happened).
  // While a handler runs (Busy) the only input taken is a request to stop it: a click on a stop
  // button, Esc in any window, or closing the main window, which then closes as soon as the
  // outermost handler has returned. Everything else is dropped.
  // Type sets the field's whole new text, cut to the control's text limit when it has one; a
  // read-only edit takes none.
  bool Click(window_handle window, const TControl* control, int32_t time);  // button, check box
  bool Type(window_handle window, const TControl* control, std::string_view text,
            int32_t time);  // edit, combo field
  bool Select(window_handle window, const TControl* control, int index,
              int32_t time);  // list, combo
  bool DoubleClick(window_handle window, const TControl* control, int index,
                   int32_t time);  // list
  bool Mouse(window_handle window, message_kind kind, uint16_t keys, int16_t x, int16_t y,
             int32_t time);
  // The user moved a slider to position (clamped into its range).
  bool Slide(window_handle window, const TControl* control, int32_t position, int32_t time);
  // Ctrl with the wheel, Ctrl + or Ctrl - over a window: steps > 0 zooms in, < 0 out, keeping the
  // client position (x, y) in place; WMZoom gets the surface position.
  bool Zoom(window_handle window, int16_t steps, int16_t x, int16_t y, int32_t time);
  // The user moved a scroll bar or turned the wheel: the viewport's new offset (held in range;
  // the backend is told when that differs). Taken while a handler runs too: it runs no handler.
  bool Scrolled(window_handle window, int16_t x, int16_t y);
  // A key pressed in the window (key: a key_code, keys: key_shift and key_control); the
  // application's KeyDown gets it.
  bool Key(window_handle window, uint16_t key, uint16_t keys, int32_t time);
  bool Close(window_handle window);   // the user's close button
  bool Escape(window_handle window);  // the user pressed Esc
  // Whether Click would take a click on the control now: a button or check box of an open window,
  // and while a handler runs only a stop button. A backend asks before it lets a press reach a
  // control's widget during a handler.
  bool TakesClick(window_handle window, const TControl* control) const;
  // The user moved or resized a window on screen (whole-window coordinates). The backend already
  // shows the new frame, so only a changed surface is reported back.
  bool Moved(window_handle window, int16_t x, int16_t y);
  bool Resized(window_handle window, int16_t w, int16_t h);

  // Puts a picture of the window's client area on the clipboard through the backend, as an
  // image that other programs paste (the drawing windows bind Ctrl+C to it). It may be asked
  // from a handler, a running one included. False when the window is not open or the backend
  // has no clipboard.
  bool CopyPicture(window_handle window);

  // True while a handler runs: a backend must not deliver more input then, but for requests to
  // stop it.
  bool Busy() const { return depth_ > 0; }

  // A handler that may run long (a run of many cycles) calls Poll between steps: the backend
  // shows what has changed and takes the input that asks the handler to stop. Interrupted tells
  // whether such a request came since the outermost handler began; the handler should then
  // finish the step it is in and return. The request is forgotten when that handler returns.
  void Poll();
  bool Interrupted() const { return interrupted_; }
  // Asks the running handler to stop, as a stop button, Esc or the main window's close button do
  // (and an experiment whose cycle failed); false when none runs.
  bool Interrupt();

  // Work handed to the application's thread by another thread (a worker that read a file):
  // Post may be called on any thread, and the task runs on the application's thread in
  // RunPosted, which the backend calls after Wake and the application after every outermost
  // handler. Tasks never run while a handler runs; they run in the order they were posted.
  void Post(std::function<void()> task);
  void RunPosted();

  // While held, stale pictures (TWindow::MarkStale) are not drawn when read: the surface shows
  // what was drawn last. The cycle driver holds them while a cycle is half done, so that a
  // presenter that shows the screen meanwhile never draws a network between two states. Holds
  // nest; when the last is released nothing is drawn until someone reads.
  void HoldPictures() { ++held_; }
  void ReleasePictures() {
    if (held_ > 0) --held_;
  }
  bool PicturesHeld() const { return held_ > 0; }
  // Draws every stale picture; done whenever the outermost handler returns, so that between
  // handlers every surface shows the state as it is.
  void BringPicturesUpToDate();

 protected:
  // A key message for window: by default the window's WMKeyDown. An application that binds keys
  // for many kinds of window at once (the picture keys of the drawing windows) answers them here.
  virtual void KeyDown(TWindow& window, TMessage& msg) { window.WMKeyDown(msg); }

 private:
  friend class TWindow;
  void Notify(TWindow& window, int16_t id, notification code);
  void TellWatchers();
  void Forget(TWindow& window);
  window_handle NextHandle();

  // Gives a window that already has its owner a handle, a position and a surface, and runs its
  // first SetupWindow and Paint; false when it closed on the way.
  bool Put(TWindow& window);
  // Moves and resizes a made window, repainting it when its client size changed.
  void Place(TWindow& window, int16_t x, int16_t y, int16_t w, int16_t h, bool report_frame);
  // Paints the whole client area through a paint context and reports the surface.
  void Repaint(TWindow& window);
  // Closes a made window after the windows it owns.
  void CloseTree(TWindow& window);
  // Whether a handler of this window or of a window it owns is running, so the object must wait.
  bool HandlerRunning(const TWindow& window) const;
  // Takes the window's object from its owner (or the main window from the application).
  std::unique_ptr<TWindow> Detach(TWindow& window);
  // The control, if window is open and holds it.
  TControl* FindControl(window_handle window, const TControl* control) const;
  // Runs one handler of window with the busy depth raised; deletes the windows closed meanwhile
  // once the outermost handler returns.
  template <class Handler>
  void Dispatch(TWindow& window, Handler&& handler);

  std::string name_;
  backend* backend_ = nullptr;
  std::unique_ptr<TWindow> main_window_;
  std::vector<TWindow*> windows_;  // indexed by handle; null where none is open (handle 0 never)
  std::vector<window_handle> order_;
  window_handle last_handle_ = 0;
  int32_t message_time_ = 0;
  int depth_ = 0;
  int held_ = 0;
  bool interrupted_ = false;
  bool close_when_idle_ = false;                   // the main window was closed while a handler ran
  std::vector<std::unique_ptr<TWindow>> closing_;  // closed while one of their handlers ran
  // Where the next window without a position goes (see Tile).
  void Tile(window_attr& attr);
  // The screen as the backend tells it.
  int16_t ScreenWidth() const;
  int16_t ScreenHeight() const;
  // The captioned windows on screen but window.
  std::vector<window_attr> OthersOnScreen(const TWindow& window) const;
  // Whether place lies on the screen and covers no other window.
  bool Free(const TWindow& window, const window_attr& place) const;
  // Moves attr to the first place, top to bottom and left to right, where it covers no other
  // window; a window that scrolls takes the largest such place, made smaller if need be.
  void FindFreePlace(const TWindow& window, window_attr& attr) const;
  int16_t tile_x_ = 0;
  int16_t tile_row_top_ = 0;
  int16_t tile_row_height_ = 0;
  std::vector<TWindow*> running_;              // windows whose handlers run now, innermost last
  std::vector<window_handle> stale_pictures_;  // windows marked stale since the last walk
  std::vector<std::pair<int, std::function<void()>>> watchers_;  // WatchWindows, oldest first
  int last_watcher_ = 0;                                         // the number last handed out
  std::vector<const TWindow*> destroying_;     // windows between their WMDestroy and deletion
  std::mutex posted_mutex_;                    // guards posted_, which any thread may add to
  std::vector<std::function<void()>> posted_;  // Post's tasks, oldest first
};

// Holds pictures for as long as it lives (TApplication::HoldPictures).
class picture_hold {
 public:
  explicit picture_hold(TApplication* app) : app_(app) {
    if (app_) app_->HoldPictures();
  }
  ~picture_hold() {
    if (app_) app_->ReleasePictures();
  }
  picture_hold(const picture_hold&) = delete;
  picture_hold& operator=(const picture_hold&) = delete;

 private:
  TApplication* app_;
};

// Free operations on the current application, as the windows call them.
int32_t GetMessageTime();
bool DestroyWindow(window_handle handle);
// A modal message box owned by the window (0 for none); returns id_ok, id_yes or id_no.
int MessageBox(window_handle owner, std::string_view text, std::string_view caption,
               uint16_t style);

}  // namespace vorn
