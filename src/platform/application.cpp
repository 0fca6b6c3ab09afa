// TApplication: the handle table, making and closing windows, and the one dispatch path through
// which every handler runs, whether the input came from the presenter or from a test.
//
// Lifetimes: the main window is held by the application, every other window by its owner. A
// closed window is deleted at once unless one of its handlers (or a handler of a window it owns)
// is still on the stack; then it waits in closing_ until the outermost handler returns, so a
// window may close itself from its own button handler and still return from it safely.
#include "platform/application.h"

#include <algorithm>
#include <iterator>

#include "model/utf8.h"
#include "platform/controls.h"
#include "platform/internal.h"

namespace vorn {

namespace {

TApplication* current_application = nullptr;

constexpr rgb white{255, 255, 255};

// Windows placed by the platform are laid side by side in rows below the main window, this many
// pixels apart and from the screen's left edge, so that a window just opened hides neither the
// main window's buttons nor the windows opened before it.
constexpr int tile_gap = 8;

}  // namespace

template <class Handler>
void TApplication::Dispatch(TWindow& window, Handler&& handler) {
  running_.push_back(&window);
  ++depth_;
  handler();
  --depth_;
  running_.pop_back();
  if (depth_ > 0) return;
  interrupted_ = false;
  BringPicturesUpToDate();
  if (close_when_idle_) {
    close_when_idle_ = false;
    if (main_window_ && main_window_->IsMade()) Destroy(main_window_->HWindow);
  }
  if (!closing_.empty()) {
    // Children were set aside before their owners, so they are deleted first.
    std::vector<std::unique_ptr<TWindow>> waiting = std::move(closing_);
    closing_.clear();
    for (auto& object : waiting) object.reset();
  }
  RunPosted();
}

void TApplication::Post(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(posted_mutex_);
  posted_.push_back(std::move(task));
  if (backend_) backend_->Wake();
}

void TApplication::RunPosted() {
  if (Busy()) return;
  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard<std::mutex> lock(posted_mutex_);
    tasks.swap(posted_);
  }
  for (auto& task : tasks) task();
  // What the tasks changed is drawn now, as after a handler.
  if (!tasks.empty()) BringPicturesUpToDate();
}

void TApplication::BringPicturesUpToDate() {
  if (PicturesHeld()) return;
  // Only the windows marked stale since the last walk, in the order they were made. The list is
  // taken first: the walk holds even if a picture closed a window or marked another.
  std::vector<window_handle> stale = std::move(stale_pictures_);
  stale_pictures_.clear();
  std::sort(stale.begin(), stale.end());
  for (window_handle handle : stale) {
    TWindow* window = FindWindow(handle);
    if (!window) continue;
    window->awaits_picture_ = false;
    if (!window->IsStale()) continue;
    if (std::find(destroying_.begin(), destroying_.end(), window) != destroying_.end()) continue;
    window->BringUpToDate();
  }
}

void TApplication::Poll() {
  if (backend_) backend_->Poll();
}

bool TApplication::Interrupt() {
  if (!Busy()) return false;
  interrupted_ = true;
  return true;
}

TApplication::TApplication(std::string_view name) : name_(name) { current_application = this; }

TApplication::~TApplication() {
  // The backend may be gone already, so the windows still open close without telling it; their
  // WMDestroy handlers and destructors still run and can undo what they registered.
  {
    // A worker posting meanwhile sees the backend or none, never one half gone.
    std::lock_guard<std::mutex> lock(posted_mutex_);
    backend_ = nullptr;
  }
  if (main_window_ && main_window_->IsMade()) CloseTree(*main_window_);
  for (auto& waiting : closing_) waiting.reset();
  closing_.clear();
  main_window_.reset();
  if (current_application == this) current_application = nullptr;
}

TApplication* TApplication::Current() { return current_application; }

void TApplication::SetMainWindow(std::unique_ptr<TWindow> window) {
  // The main window on screen stays; a replacement offered then is deleted.
  if (main_window_ && main_window_->IsMade()) return;
  main_window_ = std::move(window);
}

bool TApplication::Start() {
  InitMainWindow();
  if (!main_window_) return false;
  if (main_window_->IsMade()) return true;
  return Put(*main_window_);
}

int TApplication::Run() {
  if (!Start()) return 1;
  if (!backend_ || !main_window_ || !main_window_->IsMade()) return 0;
  return backend_->Loop();
}

TWindow* TApplication::MakeWindow(std::unique_ptr<TWindow> window) {
  if (!window || window->IsMade()) return nullptr;
  TWindow* made = window.get();
  if (TWindow* parent = made->Parent()) {
    // An owner that is closed, closing or not yet made cannot take a window.
    if (!parent->IsMade() || FindWindow(parent->HWindow) != parent) return nullptr;
    if (std::find(destroying_.begin(), destroying_.end(), parent) != destroying_.end())
      return nullptr;
    parent->owned_.push_back(std::move(window));
  } else {
    // A window without a parent is the main window; there is only one.
    if (main_window_) return nullptr;
    main_window_ = std::move(window);
  }
  if (!Put(*made)) return nullptr;
  TellWatchers();
  return made;
}

int TApplication::WatchWindows(std::function<void()> watcher) {
  watchers_.emplace_back(++last_watcher_, std::move(watcher));
  return last_watcher_;
}

void TApplication::UnwatchWindows(int id) {
  std::erase_if(watchers_, [id](const auto& entry) { return entry.first == id; });
}

void TApplication::TellWatchers() {
  // A watcher may change the list: each is looked up again before it is called.
  std::vector<int> ids;
  for (const auto& entry : watchers_) ids.push_back(entry.first);
  for (int id : ids) {
    auto it = std::find_if(watchers_.begin(), watchers_.end(),
                           [id](const auto& entry) { return entry.first == id; });
    if (it != watchers_.end()) {
      const std::function<void()> watcher = it->second;
      watcher();
    }
  }
}

bool TApplication::Put(TWindow& window) {
  const window_handle handle = NextHandle();
  if (handle == 0) {
    Detach(window).reset();
    return false;
  }
  window.HWindow = handle;
  if (windows_.size() <= handle) windows_.resize(std::size_t{handle} + 1);
  windows_[handle] = &window;
  order_.push_back(handle);

  window_attr& attr = window.Attr;
  if (window.Scrolls()) {
    // What the window asked for is what it scrolls over; it opens no larger than the screen.
    if (window.content_w_ == 0 && window.content_h_ == 0) {
      window.content_w_ = window.ClientWidth();
      window.content_h_ = window.ClientHeight();
    }
    const window_attr asked = attr;
    attr.W = std::min(attr.W, ScreenWidth());
    attr.H = std::min(attr.H, ScreenHeight());
    // Cut one way only, the window gets the room of the bar it now shows, so that it does not
    // scroll the other way by the bar's width.
    const int bar = frame_metrics::scroll_bar;
    if (attr.W < asked.W && attr.H == asked.H && (attr.Style & style_hscroll))
      attr.H = Clamp16(std::min<int>(attr.H + bar, ScreenHeight()));
    if (attr.H < asked.H && attr.W == asked.W && (attr.Style & style_vscroll))
      attr.W = Clamp16(std::min<int>(attr.W + bar, ScreenWidth()));
  }
  if (!window.Parent()) {
    if (attr.X == default_position) attr.X = 0;
    if (attr.Y == default_position) attr.Y = 0;
  } else if (attr.X == default_position || attr.Y == default_position) {
    const window_attr asked = attr;
    Tile(attr);
    // Where the rows would put it over another window or past the screen's edge, the first
    // free place is taken; a window that scrolls may be made smaller to fit one.
    if (asked.X == default_position && asked.Y == default_position && !Free(window, attr)) {
      FindFreePlace(window, attr);
    }
  }

  surface& pixels = window.Surface();
  pixels.Resize(window.SurfaceWidth(), window.SurfaceHeight());
  pixels.Fill(0, 0, pixels.Width(), pixels.Height(), white);

  if (backend_) backend_->WindowMade(window);
  Dispatch(window, [&window] { window.SetupWindow(); });
  // SetupWindow may have closed the window; then it is not touched again.
  if (FindWindow(handle) != &window) return false;
  Repaint(window);
  return FindWindow(handle) == &window;
}

void TApplication::Tile(window_attr& attr) {
  const TWindow* main = main_window_.get();
  const int first_row = (main ? main->Attr.Y + main->Attr.H : 0) + tile_gap;
  const int screen_width = backend_ ? backend_->ScreenWidth() : default_screen_width;
  const int screen_height = backend_ ? backend_->ScreenHeight() : default_screen_height;
  if (tile_row_top_ < first_row) tile_row_top_ = static_cast<int16_t>(first_row);
  if (tile_x_ < tile_gap) tile_x_ = tile_gap;
  // A window that does not fit into the row starts the next one; past the bottom of the screen
  // the rows begin again at the top.
  if (tile_x_ > tile_gap && tile_x_ + attr.W > screen_width) {
    tile_x_ = tile_gap;
    tile_row_top_ = static_cast<int16_t>(tile_row_top_ + tile_row_height_ + tile_gap);
    tile_row_height_ = 0;
  }
  if (tile_row_top_ > first_row && tile_row_top_ + attr.H > screen_height) {
    tile_x_ = tile_gap;
    tile_row_top_ = static_cast<int16_t>(first_row);
    tile_row_height_ = 0;
  }
  if (attr.X == default_position) attr.X = tile_x_;
  if (attr.Y == default_position) attr.Y = tile_row_top_;
  tile_x_ = static_cast<int16_t>(tile_x_ + attr.W + tile_gap);
  tile_row_height_ = std::max(tile_row_height_, attr.H);
}

int16_t TApplication::ScreenWidth() const {
  return backend_ ? backend_->ScreenWidth() : default_screen_width;
}

int16_t TApplication::ScreenHeight() const {
  return backend_ ? backend_->ScreenHeight() : default_screen_height;
}

namespace {

bool Overlap(const window_attr& a, const window_attr& b) {
  return a.X < b.X + b.W && b.X < a.X + a.W && a.Y < b.Y + b.H && b.Y < a.Y + a.H;
}

}  // namespace

std::vector<window_attr> TApplication::OthersOnScreen(const TWindow& window) const {
  std::vector<window_attr> others;
  for (window_handle handle : order_) {
    const TWindow* other = windows_[handle];
    // Hover windows come and go with the pointer; they are not in the way.
    if (other == &window || !(other->Attr.Style & style_caption)) continue;
    others.push_back(other->Attr);
  }
  return others;
}

bool TApplication::Free(const TWindow& window, const window_attr& place) const {
  if (place.X < 0 || place.Y < 0 || place.X + place.W > ScreenWidth() ||
      place.Y + place.H > ScreenHeight()) {
    return false;
  }
  for (const window_attr& other : OthersOnScreen(window)) {
    if (Overlap(place, other)) return false;
  }
  return true;
}

void TApplication::FindFreePlace(const TWindow& window, window_attr& attr) const {
  const std::vector<window_attr> others = OthersOnScreen(window);
  const TWindow* main = main_window_.get();
  const int first_row = (main ? main->Attr.Y + main->Attr.H : 0) + tile_gap;
  // The places worth trying: the first row's start, and right of and below every window.
  std::vector<int> xs{tile_gap}, ys{first_row};
  for (const window_attr& other : others) {
    xs.push_back(other.X + other.W + tile_gap);
    ys.push_back(other.Y + other.H + tile_gap);
    xs.push_back(other.X);
  }
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  const bool may_shrink = window.Scrolls();
  constexpr int least_width = 120, least_height = 100;
  long best_area = 0;
  window_attr best = attr;
  for (int y : ys) {
    for (int x : xs) {
      if (x < 0 || y < first_row) continue;
      int w = std::min<int>(attr.W, ScreenWidth() - x);
      int h = std::min<int>(attr.H, ScreenHeight() - y);
      if (!may_shrink && (w < attr.W || h < attr.H)) continue;
      // Cut the place back from every window in it; one that covers its corner rules it out.
      bool blocked = false;
      for (bool changed = true; changed && !blocked;) {
        changed = false;
        for (const window_attr& other : others) {
          const window_attr place{attr.Style, Clamp16(x), Clamp16(y), Clamp16(w), Clamp16(h)};
          if (!Overlap(place, other)) continue;
          if (!may_shrink || (other.X <= x && other.Y <= y)) {
            blocked = true;
            break;
          }
          // Of the two cuts, the one that keeps more.
          const int cut_w = other.X - tile_gap - x, cut_h = other.Y - tile_gap - y;
          const long keep_w = other.X > x ? long{cut_w} * h : -1;
          const long keep_h = other.Y > y ? long{w} * cut_h : -1;
          if (keep_w >= keep_h) {
            w = cut_w;
          } else {
            h = cut_h;
          }
          changed = true;
        }
      }
      if (blocked || w < std::min<int>(least_width, attr.W) ||
          h < std::min<int>(least_height, attr.H)) {
        continue;
      }
      const long area = long{w} * h;
      if (!may_shrink) {
        attr.X = Clamp16(x);
        attr.Y = Clamp16(y);
        return;
      }
      if (area > best_area) {
        best_area = area;
        best = window_attr{attr.Style, Clamp16(x), Clamp16(y), Clamp16(w), Clamp16(h)};
      }
    }
  }
  // With no free place the rows' choice stays, held within the screen.
  if (best_area > 0) {
    attr = best;
    return;
  }
  attr.X = Clamp16(std::clamp<int>(attr.X, 0, std::max(0, ScreenWidth() - attr.W)));
  attr.Y = Clamp16(std::clamp<int>(attr.Y, 0, std::max(0, ScreenHeight() - attr.H)));
}

void TApplication::Repaint(TWindow& window) {
  const window_handle handle = window.HWindow;
  const dc_handle dc = OpenPaintDC(handle);
  paint_struct ps{rect{0, 0, window.SurfaceWidth(), window.SurfaceHeight()}};
  Dispatch(window, [&window, dc, &ps] { window.Paint(dc, ps); });
  ClosePaintDC(dc);
  if (FindWindow(handle) == &window && backend_) backend_->SurfaceChanged(window);
}

void TApplication::Place(TWindow& window, int16_t x, int16_t y, int16_t w, int16_t h,
                         bool report_frame) {
  const int16_t old_width = window.ClientWidth();
  const int16_t old_height = window.ClientHeight();
  window.Attr.X = x;
  window.Attr.Y = y;
  window.Attr.W = w;
  window.Attr.H = h;
  window.ClampScroll();
  const bool resized = window.ClientWidth() != old_width || window.ClientHeight() != old_height;
  if (resized) window.Surface().Resize(window.SurfaceWidth(), window.SurfaceHeight());
  if (report_frame && backend_) backend_->WindowChanged(window);
  if (resized) Repaint(window);
}

std::vector<TWindow*> TApplication::Windows() const {
  std::vector<TWindow*> windows;
  windows.reserve(order_.size());
  for (window_handle handle : order_) windows.push_back(windows_[handle]);
  return windows;
}

bool TApplication::Destroy(window_handle handle) {
  TWindow* window = FindWindow(handle);
  if (!window) return false;
  // Closing again from a WMDestroy handler: the close under way finishes the job.
  if (std::find(destroying_.begin(), destroying_.end(), window) != destroying_.end()) return true;
  const bool is_main = window == main_window_.get();
  CloseTree(*window);
  if (!is_main) TellWatchers();
  if (is_main && backend_) backend_->Quit(0);
  return true;
}

void TApplication::CloseTree(TWindow& window) {
  destroying_.push_back(&window);
  auto is_destroying = [this](const TWindow* candidate) {
    return std::find(destroying_.begin(), destroying_.end(), candidate) != destroying_.end();
  };
  // Owned windows first, newest first; a WMDestroy may close others meanwhile, so the list is
  // searched anew each time.
  for (;;) {
    TWindow* newest = nullptr;
    for (auto owned = window.owned_.rbegin(); owned != window.owned_.rend(); ++owned) {
      if ((*owned)->IsMade() && !is_destroying(owned->get())) {
        newest = owned->get();
        break;
      }
    }
    if (!newest) break;
    CloseTree(*newest);
  }

  TMessage destroy{msg_destroy, 0, 0};
  Dispatch(window, [&window, &destroy] { window.WMDestroy(destroy); });

  Forget(window);
  if (backend_) backend_->WindowClosed(window);
  std::unique_ptr<TWindow> object = Detach(window);
  destroying_.erase(std::find(destroying_.begin(), destroying_.end(), &window));
  if (HandlerRunning(window)) {
    closing_.push_back(std::move(object));
  } else {
    object.reset();
  }
}

bool TApplication::HandlerRunning(const TWindow& window) const {
  // Every ancestor of a running window is still alive: it was kept by this same test.
  for (const TWindow* running : running_) {
    for (const TWindow* up = running; up; up = up->Parent()) {
      if (up == &window) return true;
    }
  }
  return false;
}

std::unique_ptr<TWindow> TApplication::Detach(TWindow& window) {
  if (main_window_.get() == &window) return std::move(main_window_);
  if (TWindow* parent = window.Parent()) {
    // Windows close newest first, so the search starts from the newest.
    auto& owned = parent->owned_;
    auto found = std::find_if(owned.rbegin(), owned.rend(),
                              [&window](const auto& held) { return held.get() == &window; });
    if (found != owned.rend()) {
      std::unique_ptr<TWindow> object = std::move(*found);
      owned.erase(std::next(found).base());
      return object;
    }
  }
  return nullptr;
}

void TApplication::Forget(TWindow& window) {
  const window_handle handle = window.HWindow;
  if (handle == 0) return;
  if (handle < windows_.size() && windows_[handle] == &window) windows_[handle] = nullptr;
  auto in_order = std::find(order_.rbegin(), order_.rend(), handle);
  if (in_order != order_.rend()) order_.erase(std::next(in_order).base());
  ForgetContextsOf(handle);
  window.HWindow = 0;
}

window_handle TApplication::NextHandle() {
  window_handle candidate = last_handle_;
  for (uint32_t tries = 0; tries < 0xFFFFu; ++tries) {
    candidate = candidate == 0xFFFF ? 1 : static_cast<window_handle>(candidate + 1);
    if (FindWindow(candidate) == nullptr) {
      last_handle_ = candidate;
      return candidate;
    }
  }
  return 0;
}

void TApplication::Notify(TWindow& window, int16_t id, notification code) {
  TMessage msg{msg_command, static_cast<uint16_t>(id),
               static_cast<int32_t>(static_cast<uint32_t>(code) << 16)};
  Dispatch(window, [&window, &msg] { window.WMCommand(msg); });
}

TControl* TApplication::FindControl(window_handle window, const TControl* control) const {
  TWindow* target = FindWindow(window);
  if (!target || !control) return nullptr;
  for (const auto& held : target->Controls()) {
    if (held.get() == control) return held.get();
  }
  return nullptr;
}

bool TApplication::TakesClick(window_handle window, const TControl* control) const {
  const TControl* target = FindControl(window, control);
  if (!target) return false;
  // A stop button is all that may be clicked while a handler runs.
  if (Busy()) {
    return target->Kind() == control_kind::button && static_cast<const TButton*>(target)->Stops();
  }
  return target->Kind() == control_kind::button || target->Kind() == control_kind::check_box;
}

bool TApplication::Click(window_handle window, const TControl* control, int32_t time) {
  if (!TakesClick(window, control)) return false;
  // A stop button's click during a handler notifies nobody.
  if (Busy()) return Interrupt();
  TControl* target = FindControl(window, control);
  if (target->Kind() == control_kind::check_box) {
    auto* check = static_cast<TCheckBox*>(target);
    check->SetCheck(!check->GetCheck());
  }
  message_time_ = time;
  Notify(*FindWindow(window), target->Id(), notify_clicked);
  return true;
}

bool TApplication::Type(window_handle window, const TControl* control, std::string_view text,
                        int32_t time) {
  TControl* target = FindControl(window, control);
  if (!target || Busy()) return false;
  int limit = 0;
  if (target->Kind() == control_kind::edit) {
    auto* edit = static_cast<TEdit*>(target);
    if (edit->IsReadOnly()) return false;
    limit = edit->TextLimit();
  } else if (target->Kind() == control_kind::combo_box) {
    auto* combo = static_cast<TComboBox*>(target);
    if (combo->ComboKind() == combo_kind::drop_down_list) return false;
    limit = combo->TextLimit();
  } else {
    return false;
  }
  // The limit counts characters (texts are UTF-8).
  if (limit > 0) text = FirstCharacters(text, static_cast<size_t>(limit));
  target->SetText(text);
  message_time_ = time;
  Notify(*FindWindow(window), target->Id(), notify_edit_change);
  return true;
}

bool TApplication::Select(window_handle window, const TControl* control, int index, int32_t time) {
  TControl* target = FindControl(window, control);
  if (!target || Busy()) return false;
  if (target->Kind() != control_kind::list_box && target->Kind() != control_kind::combo_box) {
    return false;
  }
  auto* list = static_cast<TListControl*>(target);
  if (index < 0 || index >= list->GetCount()) return false;
  list->SetSelIndex(index);
  message_time_ = time;
  Notify(*FindWindow(window), target->Id(), notify_sel_change);
  return true;
}

bool TApplication::Slide(window_handle window, const TControl* control, int32_t position,
                         int32_t time) {
  TControl* target = FindControl(window, control);
  if (!target || Busy() || target->Kind() != control_kind::slider) return false;
  static_cast<TSlider*>(target)->SetPosition(position);
  message_time_ = time;
  Notify(*FindWindow(window), target->Id(), notify_scroll);
  return true;
}

bool TApplication::DoubleClick(window_handle window, const TControl* control, int index,
                               int32_t time) {
  TControl* target = FindControl(window, control);
  if (!target || Busy() || target->Kind() != control_kind::list_box) return false;
  auto* list = static_cast<TListControl*>(target);
  if (index < 0 || index >= list->GetCount()) return false;
  const int16_t id = target->Id();
  message_time_ = time;
  if (list->GetSelIndex() != index) {
    list->SetSelIndex(index);
    Notify(*FindWindow(window), id, notify_sel_change);
    // The selection handler may have closed the window; the double click then goes nowhere.
    if (!FindControl(window, control)) return true;
  }
  Notify(*FindWindow(window), id, notify_dbl_click);
  return true;
}

bool TApplication::Mouse(window_handle window, message_kind kind, uint16_t keys, int16_t x,
                         int16_t y, int32_t time) {
  TWindow* target = FindWindow(window);
  if (!target || Busy()) return false;
  void (TWindow::*handler)(TMessage&) = nullptr;
  switch (kind) {
    case msg_mouse_move: handler = &TWindow::WMMouseMove; break;
    case msg_nc_mouse_move: handler = &TWindow::WMMouseMoveNC; break;
    case msg_left_button_down: handler = &TWindow::WMLButtonDown; break;
    case msg_right_button_down: handler = &TWindow::WMRButtonDown; break;
    case msg_left_button_up: handler = &TWindow::WMLButtonUp; break;
    case msg_right_button_up: handler = &TWindow::WMRButtonUp; break;
    default: return false;
  }
  // Client positions become surface positions in a window that scrolls.
  if (kind != msg_nc_mouse_move && target->Scrolls()) {
    x = Clamp16(int{x} + target->ScrollX());
    y = Clamp16(int{y} + target->ScrollY());
  }
  TMessage msg{kind, keys, MakePosition(x, y)};
  message_time_ = time;
  Dispatch(*target, [target, handler, &msg] { (target->*handler)(msg); });
  return true;
}

bool TApplication::Zoom(window_handle window, int16_t steps, int16_t x, int16_t y, int32_t time) {
  TWindow* target = FindWindow(window);
  if (!target || Busy() || steps == 0) return false;
  if (target->Scrolls()) {
    x = Clamp16(int{x} + target->ScrollX());
    y = Clamp16(int{y} + target->ScrollY());
  }
  TMessage msg{msg_zoom, static_cast<uint16_t>(steps), MakePosition(x, y)};
  message_time_ = time;
  Dispatch(*target, [target, &msg] { target->WMZoom(msg); });
  return true;
}

bool TApplication::Scrolled(window_handle window, int16_t x, int16_t y) {
  TWindow* target = FindWindow(window);
  if (!target || !target->Scrolls()) return false;
  target->ScrollTo(x, y);
  return true;
}

bool TApplication::Key(window_handle window, uint16_t key, uint16_t keys, int32_t time) {
  TWindow* target = FindWindow(window);
  if (!target || Busy()) return false;
  TMessage msg{msg_key_down, key, keys};
  message_time_ = time;
  Dispatch(*target, [this, target, &msg] { KeyDown(*target, msg); });
  return true;
}

bool TApplication::Close(window_handle window) {
  if (!Busy()) return Destroy(window);
  TWindow* target = FindWindow(window);
  if (!target || target != main_window_.get()) return false;
  // The program ends once the handler has stopped, so that it finishes what it was doing first.
  close_when_idle_ = true;
  return Interrupt();
}

bool TApplication::Escape(window_handle window) {
  // Esc has nothing to stop while no handler runs.
  return FindWindow(window) != nullptr && Interrupt();
}

bool TApplication::Moved(window_handle window, int16_t x, int16_t y) {
  TWindow* target = FindWindow(window);
  if (!target) return false;
  target->Attr.X = x;
  target->Attr.Y = y;
  return true;
}

bool TApplication::Resized(window_handle window, int16_t w, int16_t h) {
  TWindow* target = FindWindow(window);
  if (!target) return false;
  Place(*target, target->Attr.X, target->Attr.Y, w, h, false);
  return true;
}

bool TApplication::CopyPicture(window_handle window) {
  TWindow* target = FindWindow(window);
  return target && backend_ && backend_->CopyPicture(*target);
}

int32_t GetMessageTime() {
  TApplication* app = TApplication::Current();
  return app ? app->MessageTime() : 0;
}

bool DestroyWindow(window_handle handle) {
  TApplication* app = TApplication::Current();
  return app && app->Destroy(handle);
}

int MessageBox(window_handle owner, std::string_view text, std::string_view caption,
               uint16_t style) {
  TApplication* app = TApplication::Current();
  if (!app || !app->Backend()) return id_ok;
  return app->Backend()->ShowMessageBox(app->FindWindow(owner), text, caption, style);
}

}  // namespace vorn
