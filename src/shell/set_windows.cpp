// The Sets window and the set windows.
//
// A set window draws its whole picture when it opens and on every repaint. After each cycle its
// picture is only marked stale; when it is next read (shown, copied, tested) it redraws only the
// cells whose square has changed since they were last drawn into it, and in those only the
// pixels that differ, which leaves the pixels exactly as a full redraw after every cycle would.
#include "shell/set_windows.h"

#include <algorithm>
#include <memory>

#include "batch/designations.h"
#include "model/model.h"
#include "shell/window_registry.h"

namespace vorn {

window_handle SetWinds[max_sets] = {};
TListBox* SetsListBox = nullptr;
open_windows<SetsWindow> open_sets_windows{&SetsWindow::Publish};
open_windows<SetWindow> open_set_windows{[](SetWindow* newest) { SetWind = newest; }};

namespace {

SetWindow* WindowOf(const set* s) {
  if (s == nullptr || s->SetHD == 0) return nullptr;
  // Open set windows are listed; one not yet set up is found the slow way.
  if (SetWindow* listed = open_set_windows.WithHandle(s->SetHD)) return listed;
  TApplication* app = TApplication::Current();
  return app ? dynamic_cast<SetWindow*>(app->FindWindow(s->SetHD)) : nullptr;
}

}  // namespace

// Sets window.

SetsWindow::SetsWindow(TWindow* parent, std::string_view title, int16_t list_height)
    : listed_window(parent, title) {
  Attr.Style = style_popup_window;
  Attr.W = 170;
  Attr.H = static_cast<int16_t>(list_height + 30);
  list_ = MakeChild<TListBox>(id_list, 7, 7, 155, list_height, false);
  OnControl(id_list, &SetsWindow::OpenSetWindow);
}

void SetsWindow::SetupWindow() {
  listed_window::SetupWindow();
  listed_ = std::clamp<int16_t>(currentset, 0, max_sets);
  for (int16_t i = 0; i < listed_; ++i) {
    list_->AddString(NameOf(SetArray[i]));
  }
  list_->AddString("All");
}

void SetsWindow::Publish(SetsWindow* newest) {
  SetsWind = newest;
  PublishControls(newest, published{SetsListBox, &SetsWindow::list_});
}

void SetsWindow::OpenSetWindow(TMessage& msg) {
  if (msg.NotifyCode() != notify_dbl_click) return;
  // The entry of this window's own list; "All" is its last entry, whatever sets were made since.
  const int i = list_->GetSelIndex();
  if (i < 0) return;
  if (i < listed_) {
    OpenSetWindowOf(i);
    return;
  }
  for (int slot = 0; slot < currentset && slot < max_sets; ++slot) OpenSetWindowOf(slot);
}

// Set windows.

SetWindow::SetWindow(TWindow* parent, std::string_view title) : listed_window(parent, title) {
  Attr.Style =
      style_popup | style_visible | style_overlapped_window | style_hscroll | style_vscroll;
}

void SetWindow::Paint(dc_handle paint_dc, paint_struct&) {
  // While the window is being made no set names it yet: OpenASetWindow draws it then.
  set* s = DetermineSet(HWindow);
  if (s == nullptr) return;
  DrawGridBackground(paint_dc, s, Side());
  shown_.Forget();
  ShowUnits(s, paint_dc, &shown_, Side());
}

int16_t SetWindow::Side() const {
  const set* s = DetermineSet(HWindow);
  return s != nullptr ? ZoomedSide(s->SquareSize, zoom_) : 0;
}

void SetWindow::WMZoom(TMessage& msg) {
  set* s = DetermineSet(HWindow);
  if (!ZoomGridWindow(*this, s, &zoom_, static_cast<int16_t>(msg.WParam), msg.X(), msg.Y())) {
    return;
  }
  const dc_handle dc = GetDC(HWindow);
  DrawGridBackground(dc, s, Side());
  shown_.Forget();
  ShowUnits(s, dc, &shown_, Side());
  ReleaseDC(HWindow, dc);
}

void SetWindow::UpdatePicture() {
  set* s = DetermineSet(HWindow);
  if (s == nullptr) return;
  const dc_handle dc = GetDC(HWindow);
  ShowUnits(s, dc, &shown_, Side());
  ReleaseDC(HWindow, dc);
}

void SetWindow::WMDestroy(TMessage& msg) {
  listed_window::WMDestroy(msg);
  for (int i = 0; i < currentset && i < max_sets; ++i) {
    if (SetWinds[i] != 0 && SetWinds[i] == HWindow) {
      if (SetArray[i] != nullptr) SetArray[i]->SetHD = 0;
      SetWinds[i] = 0;
    }
  }
}

SetWindow* OpenSetWindowOf(int i) {
  if (i < 0 || i >= currentset || i >= max_sets) return nullptr;
  set* s = SetArray[i];
  if (s == nullptr) return nullptr;
  if (SetWinds[i] == s->SetHD && SetWinds[i] != 0) return nullptr;
  TApplication* app = TApplication::Current();
  if (app == nullptr || app->MainWindow() == nullptr) return nullptr;
  auto window = std::make_unique<SetWindow>(app->MainWindow(), NameOf(s));
  window->Attr.W = GridWindowWidth(s);
  window->Attr.H = GridWindowHeight(s);
  SetWindow* made = app->MakeWindow(std::move(window));
  // A window that could not be made has been deleted: the set stays without one.
  if (made == nullptr) return nullptr;
  OpenASetWindow(i, s, made);
  return made;
}

void OpenASetWindow(int i, set* s, SetWindow* window) {
  if (i < 0 || i >= max_sets || s == nullptr || window == nullptr || !window->IsMade()) return;
  SetWinds[i] = window->HWindow;
  s->SetHD = window->HWindow;
  window->Shown().Reset(GridOf(s));
  // The first picture is the whole one: the repaint made while the window was being made found
  // no set yet.
  const dc_handle dc = GetDC(window->HWindow);
  DrawGridBackground(dc, s);
  ShowUnits(s, dc, &window->Shown());
  ReleaseDC(window->HWindow, dc);
}

set* DetermineSet(window_handle window) {
  if (window == 0) return nullptr;
  for (int i = 0; i < currentset && i < max_sets; ++i) {
    if (SetWinds[i] == window) return SetArray[i];
  }
  return nullptr;
}

void ShowUnits(set* s, dc_handle dc, cell_memory* memory, int16_t side) {
  const cell_grid grid = GridOf(s, side);
  if (memory != nullptr) memory->Fit(grid);
  RefreshCells(dc, grid, memory, unknown_cell::whole, [&](int q) {
    const unit* u = SetMember(s, static_cast<int16_t>(q));
    const float output = u != nullptr ? u->Output : 0.0f;
    return memory != nullptr ? memory->OutputSquareOf(output) : OutputSquare(output, grid.Side);
  });
}

void ShowUnitsOutputSq(set* s) {
  SetWindow* window = WindowOf(s);
  if (window == nullptr) return;
  const dc_handle dc = GetDC(window->HWindow);
  ShowUnits(s, dc, &window->Shown(), window->Side());
  ReleaseDC(window->HWindow, dc);
}

void UpdateSetWindows() {
  for (int i = 0; i < currentset && i < max_sets; ++i) {
    if (SetArray[i] == nullptr || SetArray[i]->SetHD == 0) continue;
    if (SetWindow* window = WindowOf(SetArray[i])) window->MarkStale();
  }
}

void ResetSetWindows() {
  std::fill(std::begin(SetWinds), std::end(SetWinds), window_handle{0});
  open_sets_windows.Clear();
  open_set_windows.Clear();
}

}  // namespace vorn
