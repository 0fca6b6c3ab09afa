#pragma once
// The unit hover window that a set window shows beside the pointer while the left button is held
// over a cell: the unit's five features, its name and its index.

#include <cstdint>
#include <string_view>

#include "model/records.h"
#include "platform/platform.h"
#include "shell/open_windows.h"

namespace vorn {

class UnitWindow2;

// The value texts of the newest open unit hover window, or null when none is open.
extern TStatic* OutputTStatic;
extern TStatic* NetinputTStatic;
extern TStatic* Free1TStatic;
extern TStatic* Free2TStatic;
extern TStatic* Free3TStatic;
extern TStatic* NameTStatic;
extern TStatic* IndexTStatic;
// The unit the newest unit hover window shows. Records are never freed, so it stays readable.
extern unit* UnitWindow2Unit;
extern open_windows<UnitWindow2> open_unit_hovers;

// A borderless popup of 140 x 120 pixels without a caption, owned by the set window under the
// pointer.
class UnitWindow2 : public listed_window<UnitWindow2, open_unit_hovers> {
 public:
  static constexpr int16_t width = 140;
  static constexpr int16_t height = 120;

  UnitWindow2(TWindow* parent, std::string_view title);

  // Fills every value text from u: the features "%10.4f", the name "%s", the index "%d".
  void ShowUnit(const unit& u);
  // Refills the five feature texts from u; the name and index stay.
  void ShowFeatures(const unit& u);

  // Whichever way the hover closes (hidden, replaced, or with its owner), U_Wind stops naming it;
  // closed with its owner, it leaves no cell hovered either.
  void WMDestroy(TMessage& msg) override;

  static void Publish(UnitWindow2* newest);

 private:
  // Owned by this window: Output, Netinput, Free1, Free2, Free3, Name, Index.
  TStatic* values_[7] = {};
};

// Shows unit u of the cell under (x, y) of set_window (client coordinates; the cells of side S)
// in the hover window. The hover window open in that same set window is moved beside the pointer
// and refilled; any other is replaced by a new one. u_index becomes cell when a hover shows u.
void ShowUnitHover(TWindow& set_window, unit& u, int16_t cell, int16_t x, int16_t y, int16_t S);

// Shows the hovered unit's current features, if a unit hover window is shown; called after each
// cycle. A hover window that has closed, or a link hover window in its place, is never written.
void UpdateUnitWindow2();

// Start values of the unit views (hover, Unit control, Set control), for tests.
void ResetUnitViews();

}  // namespace vorn
