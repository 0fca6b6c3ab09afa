// The unit hover window.
//
// A drag across a set window crosses a cell every few milliseconds. Making a window per cell
// would put a new window on the display each time (and let the old one vanish first, which
// flickers), so the hover window of the set window being dragged over is moved and refilled
// instead. What the user sees is the same: one hover window beside the pointer showing the unit
// of the cell the pointer entered.
#include "shell/unit_hover_window.h"

#include <memory>
#include <string>

#include "batch/designations.h"
#include "batch/start_values.h"
#include "shell/mouse.h"
#include "shell/set_control_window.h"
#include "shell/texts.h"
#include "shell/unit_window.h"
#include "shell/window_registry.h"

namespace vorn {

TStatic* OutputTStatic = nullptr;
TStatic* NetinputTStatic = nullptr;
TStatic* Free1TStatic = nullptr;
TStatic* Free2TStatic = nullptr;
TStatic* Free3TStatic = nullptr;
TStatic* NameTStatic = nullptr;
TStatic* IndexTStatic = nullptr;
unit* UnitWindow2Unit = nullptr;
open_windows<UnitWindow2> open_unit_hovers{&UnitWindow2::Publish};

namespace {

const start_values hovered_start{UnitWindow2Unit};

enum value_slot { output, netinput, free1, free2, free3, name, index };

// Changes a text only when it differs, so that a refresh after a cycle that changed nothing
// sends nothing to the display.
void Show(TStatic* control, const std::string& text) {
  if (control != nullptr && control->Text() != text) control->SetText(text);
}

// The unit hover window that U_Wind names, if U_Wind names one that is open (and not a link
// hover window, which shares U_Wind).
UnitWindow2* ShownUnitHover() {
  TApplication* app = TApplication::Current();
  if (U_Wind == 0 || app == nullptr) return nullptr;
  auto* hover = dynamic_cast<UnitWindow2*>(app->FindWindow(U_Wind));
  return hover != nullptr && open_unit_hovers.Contains(hover) ? hover : nullptr;
}

}  // namespace

UnitWindow2::UnitWindow2(TWindow* parent, std::string_view title) : listed_window(parent, title) {
  Attr.Style = style_popup | style_visible | style_border;
  Attr.W = width;
  Attr.H = height;
  MakeChild<TStatic>(-1, "Output:", 5, 5, 100, 30);
  MakeChild<TStatic>(-1, "Netinp:", 5, 20, 100, 30);
  MakeChild<TStatic>(-1, "Free1:", 5, 35, 100, 30);
  MakeChild<TStatic>(-1, "Free2:", 5, 50, 100, 30);
  MakeChild<TStatic>(-1, "Free3:", 5, 65, 100, 30);
  MakeChild<TStatic>(-1, "Name:", 5, 80, 100, 24);
  MakeChild<TStatic>(-1, "Index:", 5, 95, 100, 30);
  for (int i = 0; i < 7; ++i) {
    values_[i] = MakeChild<TStatic>(-1, "", 70, static_cast<int16_t>(5 + 15 * i), 100, 15);
  }
}

void UnitWindow2::WMDestroy(TMessage& msg) {
  listed_window::WMDestroy(msg);
  HoverClosing(HWindow);
}

void UnitWindow2::Publish(UnitWindow2* newest) {
  UnitWind = newest;
  // In the order of value_slot.
  PublishControls(newest,
                  published_each{&UnitWindow2::values_,
                                 {&OutputTStatic, &NetinputTStatic, &Free1TStatic, &Free2TStatic,
                                  &Free3TStatic, &NameTStatic, &IndexTStatic}});
}

void UnitWindow2::ShowUnit(const unit& u) {
  ShowFeatures(u);
  Show(values_[name], NameOf(&u));
  Show(values_[index], std::to_string(u.Index));
}

void UnitWindow2::ShowFeatures(const unit& u) {
  Show(values_[netinput], FeatureText(u.Netinput));
  Show(values_[output], FeatureText(u.Output));
  Show(values_[free1], FeatureText(u.Free1));
  Show(values_[free2], FeatureText(u.Free2));
  Show(values_[free3], FeatureText(u.Free3));
}

void ShowUnitHover(TWindow& set_window, unit& u, int16_t cell, int16_t x, int16_t y, int16_t S) {
  const screen_point at =
      HoverPosition(set_window, x, y, S, UnitWindow2::height, UnitWindow2::width);
  UnitWindow2* hover = ShownUnitHover();
  if (hover != nullptr && hover->Parent() == &set_window) {
    hover->MoveWindow(at.X, at.Y, UnitWindow2::width, UnitWindow2::height);
  } else {
    TApplication* app = TApplication::Current();
    if (app == nullptr) return;
    auto window = std::make_unique<UnitWindow2>(&set_window, "Unit");
    window->Attr.X = at.X;
    window->Attr.Y = at.Y;
    hover = app->MakeWindow(std::move(window));
    // A hover window that could not be made changes nothing; the next move tries again.
    if (hover == nullptr) return;
    ReplaceHover(hover->HWindow);
  }
  UnitWindow2Unit = &u;
  hover->ShowUnit(u);
  u_index = cell;
}

void UpdateUnitWindow2() {
  UnitWindow2* hover = ShownUnitHover();
  if (hover == nullptr || UnitWindow2Unit == nullptr) return;
  hover->ShowFeatures(*UnitWindow2Unit);
}

void ResetUnitViews() {
  open_unit_hovers.Clear();
  hovered_start.Restore();
  ResetUnitControl();
  ResetSetControl();
}

}  // namespace vorn
