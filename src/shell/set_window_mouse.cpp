// The mouse in set windows: the unit hover window, Shift flips and double clicks.
//
// Key states are compared exactly: 1 is the left button alone, 5 the left button with Shift, 6
// the right button with Shift. Anything else held with them (Control, the middle button) makes
// a move do nothing and a press count as a plain press.
#include <memory>
#include <string>

#include "batch/designations.h"
#include "model/model.h"
#include "shell/boxes.h"
#include "shell/mouse.h"
#include "shell/network_changes.h"
#include "shell/set_control_window.h"
#include "shell/set_windows.h"
#include "shell/unit_hover_window.h"
#include "shell/unit_window.h"
#include "shell/window_registry.h"

namespace vorn {

namespace {

constexpr uint16_t left_alone = key_left_button;
constexpr uint16_t left_with_shift = key_left_button | key_shift;
constexpr uint16_t right_with_shift = key_right_button | key_shift;

// The cell of a set window under a mouse message: its index and its unit (none outside the grid
// or past the set's last unit).
struct cell_hit {
  int16_t Cell = -1;
  unit* Unit = nullptr;
};

cell_hit HitOf(set* s, const TMessage& msg, int16_t side) {
  cell_hit hit;
  hit.Cell = static_cast<int16_t>(GridOf(s, side).CellAt(msg.X(), msg.Y()));
  if (hit.Cell >= 0) hit.Unit = SetMember(s, hit.Cell);
  return hit;
}

// Shift-left flips between 0 and 1, Shift-right between 0 and -1; the midpoint stays.
void FlipToOne(unit& u) {
  if (u.Output > 0.5f) {
    u.Output = 0.0f;
  } else if (u.Output < 0.5f) {
    u.Output = 1.0f;
  }
}

void FlipToMinusOne(unit& u) {
  if (u.Output < -0.5f) {
    u.Output = 0.0f;
  } else if (u.Output > -0.5f) {
    u.Output = -1.0f;
  }
}

// Makes a control window owned by the set window; null when it could not be made (it is then
// deleted, and nothing of it may be touched).
template <class W>
W* MakeOwnedWindow(TWindow& owner, std::string_view title) {
  TApplication* app = TApplication::Current();
  if (app == nullptr) return nullptr;
  return app->MakeWindow(std::make_unique<W>(&owner, title));
}

void OpenUnitControl(SetWindow& owner, const set&, const unit& u) {
  if (unitcontrolwindow_open != 0) {
    ErrorBox(owner.HWindow,
             "You can have only one 'Unit control' window open at any one time. Close the open "
             "'Unit control' window first if you want to open a new one!");
    return;
  }
  UnitWindow* made = MakeOwnedWindow<UnitWindow>(owner, "Unit control");
  if (made == nullptr) return;
  made->NameField()->SetText(Designation(&u));
  made->NameLabel()->SetText(std::string("Name:  ") + NameOf(&u));
  unitcontrolwindow_open = 1;
}

void OpenSetControl(SetWindow& owner, const set& s, const unit&) {
  if (setcontrolwindow_open != 0) {
    ErrorBox(owner.HWindow,
             "You can have only one 'Set control' window open at any one time. Close the open "
             "'Set control' window first if you want to open a new one!");
    return;
  }
  SetControlWindow* made = MakeOwnedWindow<SetControlWindow>(owner, "Set control");
  if (made == nullptr) return;
  made->SetNameField()->SetText(NameOf(&s));
  setcontrolwindow_open = 1;
}

// A press of either button on a cell: with Shift (and that button alone) a flip, which is no
// click, so neither u_index nor the double-click time changes; otherwise a press, which opens the
// control window when it is the second of a double click.
void PressOnCell(SetWindow& window, const TMessage& msg, uint16_t flip_keys, void (*flip)(unit&),
                 void (*open)(SetWindow&, const set&, const unit&)) {
  set* s = DetermineSet(window.HWindow);
  if (s == nullptr) return;
  const cell_hit hit = HitOf(s, msg, window.Side());
  if (hit.Unit == nullptr) return;
  if (msg.WParam == flip_keys) {
    flip(*hit.Unit);
    ShowUnitsOutputSq(s);
    NoteChange();
    return;
  }
  const int32_t now = GetMessageTime();
  if (IsDoubleClick(now)) open(window, *s, *hit.Unit);
  RecordPress(now);
}

}  // namespace

int OutsideSetSquare(set* s, TMessage& msg, int16_t side) {
  return GridOf(s, side).Inside(msg.X(), msg.Y()) ? 0 : 1;
}

void SetWindow::WMMouseMove(TMessage& msg) {
  set* s = DetermineSet(HWindow);
  if (s == nullptr) return;
  if (OutsideSetSquare(s, msg, Side())) {
    HideHover();
    return;
  }
  const cell_hit hit = HitOf(s, msg, Side());
  if (hit.Unit == nullptr || hit.Cell == u_index) return;
  switch (msg.WParam) {
    case left_with_shift:
      FlipToOne(*hit.Unit);
      ShowUnitsOutputSq(s);
      NoteChange();
      u_index = hit.Cell;
      break;
    case right_with_shift:
      FlipToMinusOne(*hit.Unit);
      ShowUnitsOutputSq(s);
      NoteChange();
      u_index = hit.Cell;
      break;
    case left_alone: ShowUnitHover(*this, *hit.Unit, hit.Cell, msg.X(), msg.Y(), Side()); break;
    default: break;
  }
}

void SetWindow::WMMouseMoveNC(TMessage& msg) {
  if (DetermineSet(HWindow) == nullptr) return;
  // A move reported at the screen's left edge is not taken as leaving the cells.
  if (msg.X() != 0) HideHover();
}

void SetWindow::WMLButtonDown(TMessage& msg) {
  PressOnCell(*this, msg, left_with_shift, &FlipToOne, &OpenUnitControl);
}

void SetWindow::WMRButtonDown(TMessage& msg) {
  PressOnCell(*this, msg, right_with_shift, &FlipToMinusOne, &OpenSetControl);
}

}  // namespace vorn
