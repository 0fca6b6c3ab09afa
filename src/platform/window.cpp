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

int16_t TWindow::ClientWidth() const {
  return static_cast<int16_t>(std::max(0, Attr.W - 2 * FrameWidth(Attr.Style)));
}

int16_t TWindow::ClientHeight() const {
  return static_cast<int16_t>(
      std::max(0, Attr.H - 2 * FrameWidth(Attr.Style) - CaptionHeight(Attr.Style)));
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
  stale_ = true;
  TApplication* app = TApplication::Current();
  // Told every time: a presenter that copied the picture while pictures were held takes it again.
  if (IsMade() && app && app->Backend() && app->FindWindow(HWindow) == this)
    app->Backend()->SurfaceChanged(*this);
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
