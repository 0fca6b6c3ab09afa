// TWindow: attributes, children, the response table, and the frame arithmetic that gives the
// client area. Making, closing and dispatch belong to TApplication, which is the only one that
// hands out handles.
#include "platform/window.h"

#include <algorithm>

#include "platform/application.h"
#include "platform/controls.h"

namespace vorn {

namespace {

// Width of the frame on each side for a style.
int16_t FrameWidth(uint32_t style) {
  if (style & style_sizing_border) return frame_metrics::sizing_border;
  if (style & (style_caption | style_border)) return frame_metrics::border;
  return 0;
}

int16_t CaptionHeight(uint32_t style) {
  return (style & style_caption) ? frame_metrics::caption : 0;
}

}  // namespace

TWindow::TWindow(TWindow* parent, std::string_view title) : parent_(parent), title_(title) {}

TWindow::~TWindow() {
  // The application deletes a window only after it has closed. A window deleted while still on
  // screen (by whoever else held it) must not leave its handle behind to find freed memory.
  if (HWindow != 0) {
    if (TApplication* app = TApplication::Current()) app->Forget(*this);
  }
  // Owned windows go first and newest first, as closing takes them, so each still finds its owner.
  while (!owned_.empty()) {
    std::unique_ptr<TWindow> newest = std::move(owned_.back());
    owned_.pop_back();
    newest.reset();
  }
  controls_.clear();
}

void TWindow::SetTitle(std::string_view title) {
  title_ = title;
  if (!IsMade()) return;
  TApplication* app = TApplication::Current();
  if (app && app->Backend() && app->FindWindow(HWindow) == this)
    app->Backend()->WindowChanged(*this);
}

TControl* TWindow::Control(int16_t id) const {
  if (id == -1) return nullptr;
  for (const auto& control : controls_) {
    if (control->Id() == id) return control.get();
  }
  return nullptr;
}

namespace {

int InnerWidth(const window_attr& attr) { return std::max(0, attr.W - 2 * FrameWidth(attr.Style)); }

int InnerHeight(const window_attr& attr) {
  return std::max(0, attr.H - 2 * FrameWidth(attr.Style) - CaptionHeight(attr.Style));
}

}  // namespace

void TWindow::Bars(bool* h, bool* v) const {
  const int w = InnerWidth(Attr), ht = InnerHeight(Attr), bar = frame_metrics::scroll_bar;
  const bool can_h = (Attr.Style & style_hscroll) != 0;
  const bool can_v = (Attr.Style & style_vscroll) != 0;
  // A bar takes room from the other direction, which may then need its bar too.
  *h = can_h && content_w_ > w;
  *v = can_v && content_h_ > ht - (*h ? bar : 0);
  if (*v && !*h) *h = can_h && content_w_ > w - bar;
}

bool TWindow::HScrollBarShown() const {
  bool h, v;
  Bars(&h, &v);
  return h;
}

bool TWindow::VScrollBarShown() const {
  bool h, v;
  Bars(&h, &v);
  return v;
}

int16_t TWindow::ClientWidth() const {
  bool h, v;
  Bars(&h, &v);
  return static_cast<int16_t>(std::max(0, InnerWidth(Attr) - (v ? frame_metrics::scroll_bar : 0)));
}

int16_t TWindow::ClientHeight() const {
  bool h, v;
  Bars(&h, &v);
  return static_cast<int16_t>(std::max(0, InnerHeight(Attr) - (h ? frame_metrics::scroll_bar : 0)));
}

int16_t TWindow::SurfaceWidth() const { return std::max(ClientWidth(), content_w_); }
int16_t TWindow::SurfaceHeight() const { return std::max(ClientHeight(), content_h_); }

bool TWindow::ClampScroll() {
  const int x = std::clamp<int>(scroll_x_, 0, std::max(0, SurfaceWidth() - ClientWidth()));
  const int y = std::clamp<int>(scroll_y_, 0, std::max(0, SurfaceHeight() - ClientHeight()));
  if (x == scroll_x_ && y == scroll_y_) return false;
  scroll_x_ = static_cast<int16_t>(x);
  scroll_y_ = static_cast<int16_t>(y);
  return true;
}

bool TWindow::ScrollTo(int x, int y) {
  const int16_t old_x = scroll_x_, old_y = scroll_y_;
  scroll_x_ = Clamp16(x);
  scroll_y_ = Clamp16(y);
  ClampScroll();
  if (scroll_x_ == old_x && scroll_y_ == old_y) return false;
  TApplication* app = TApplication::Current();
  if (IsMade() && app && app->Backend() && app->FindWindow(HWindow) == this)
    app->Backend()->WindowChanged(*this);
  return true;
}

void TWindow::SetContentSize(int16_t w, int16_t h) {
  content_w_ = std::max<int16_t>(w, 0);
  content_h_ = std::max<int16_t>(h, 0);
  if (!IsMade()) return;
  surface_.Resize(SurfaceWidth(), SurfaceHeight());
  ClampScroll();
  TApplication* app = TApplication::Current();
  if (app && app->Backend() && app->FindWindow(HWindow) == this) {
    // The bars and with them the client size may have changed.
    app->Backend()->WindowChanged(*this);
    app->Backend()->SurfaceChanged(*this);
  }
}

int16_t TWindow::ClientLeft() const {
  return static_cast<int16_t>(Attr.X + FrameWidth(Attr.Style));
}

int16_t TWindow::ClientTop() const {
  return static_cast<int16_t>(Attr.Y + FrameWidth(Attr.Style) + CaptionHeight(Attr.Style));
}

void TWindow::MoveWindow(int16_t x, int16_t y, int16_t w, int16_t h) {
  TApplication* app = TApplication::Current();
  if (!IsMade() || !app || app->FindWindow(HWindow) != this) {
    Attr.X = x;
    Attr.Y = y;
    Attr.W = w;
    Attr.H = h;
    return;
  }
  app->Place(*this, x, y, w, h, true);
}

void TWindow::MarkStale() {
  // A run marks its views after every cycle, far more often than anyone looks at them.
  if (stale_ && stale_told_ && awaits_picture_) return;
  stale_ = true;
  TApplication* app = TApplication::Current();
  if (!IsMade() || !app || app->FindWindow(HWindow) != this) return;
  if (!awaits_picture_) {
    awaits_picture_ = true;
    app->stale_pictures_.push_back(HWindow);
  }
  // Told again once the surface was read: a presenter that copied the picture while pictures
  // were held takes it again.
  if (app->Backend()) app->Backend()->SurfaceChanged(*this);
  stale_told_ = true;
}

void TWindow::BringUpToDate() {
  if (!stale_) return;
  TApplication* app = TApplication::Current();
  if (app && app->PicturesHeld()) return;
  // Cleared first: UpdatePicture draws through this same surface.
  stale_ = false;
  if (IsMade()) UpdatePicture();
}

void TWindow::OnControl(int16_t id, notify_handler handler) { handlers_[id] = std::move(handler); }

TApplication* TWindow::GetApplication() const { return TApplication::Current(); }

// The window was cleared to white just before, which is all a window without a picture shows.
void TWindow::Paint(dc_handle, paint_struct&) {}

void TWindow::WMCommand(TMessage& msg) {
  auto found = handlers_.find(static_cast<int16_t>(msg.WParam));
  if (found == handlers_.end() || !found->second) return;
  // A handler may register another for its own id; the copy keeps the running one alive.
  notify_handler handler = found->second;
  handler(msg);
}

void TWindow::AdoptControl(std::unique_ptr<TControl> control) {
  TControl* added = control.get();
  controls_.push_back(std::move(control));
  // A control added to a window already on screen is announced like any change of a control, so
  // the backend can show it.
  if (IsMade()) {
    TApplication* app = TApplication::Current();
    if (app && app->Backend() && app->FindWindow(HWindow) == this)
      app->Backend()->ControlChanged(*added);
  }
}

}  // namespace vorn
