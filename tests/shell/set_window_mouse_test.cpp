// The mouse in set windows: the hit test, double clicks of both buttons, Shift flips, and the unit
// hover window with its placement and its refresh after each cycle.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "unit_views_test.h"

namespace vorn {
namespace {

// Sends mouse messages with chosen keys, positions and times to set windows and checks the units,
// the windows opened and the pixels drawn. Positions become cells, and the keys decide whether a
// cell's unit is flipped, shown in the hover or counted towards a double click. These paths share
// global state: dblclk_recorded and DBLCLKTime hold the last press for every set window, while
// U_Wind and u_index hold the one hover and the cell last entered. Tests therefore clear a
// recorded press, leave a long gap in time, or move outside the grid before they start a new
// gesture.
constexpr uint16_t left = key_left_button;
constexpr uint16_t right = key_right_button;
constexpr uint16_t shift = key_shift;
constexpr rgb red{255, 0, 0};
constexpr rgb blue{0, 0, 255};
constexpr rgb grey{192, 192, 192};

using SetMouseTest = UnitViewsTest;

// Hit test.

TEST_F(SetMouseTest, TheGridAreaOfTenByTenCellsOfSide25) {
  struct area_case {
    int16_t X, Y;
    int Outside;
  };
  // Neighbouring cells of side 25 share an outline one pixel wide, so a new cell begins every 24
  // pixels and ten of them span 5 to 5 + 10 * 24 = 245. The outermost lines count as outside,
  // which leaves 6 to 244. The negative positions check that the packed coordinates are taken as
  // signed.
  const area_case cases[] = {
      {6, 6, 0},     {244, 244, 0}, {5, 100, 1},  {100, 5, 1},         {245, 100, 1},
      {100, 245, 1}, {-1, 100, 1},  {100, -1, 1}, {-30000, -30000, 1},
  };
  for (const area_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.X) + ", " + std::to_string(c.Y));
    TMessage msg{msg_mouse_move, 0, MakePosition(c.X, c.Y)};
    EXPECT_EQ(OutsideSetSquare(Output(), msg), c.Outside);
  }
}

TEST_F(SetMouseTest, APressFlipsTheUnitOfTheCellUnderIt) {
  // A shared outline belongs to the cell to its right or below.
  struct hit_case {
    int16_t X, Y;
    int Cell;  // -1: no unit is flipped
  };
  // Column and row are (position - 5) / 24, rounded down. (173, 77) gives 168 / 24 = 7 and 72 / 24
  // = 3, so cell 37. One pixel less in both directions gives column 6 and row 2, so cell 26.
  const hit_case cases[] = {
      {6, 6, 0},     {28, 6, 0},    {29, 6, 1},     {6, 28, 0}, {6, 29, 10},
      {173, 77, 37}, {172, 76, 26}, {244, 244, 99}, {5, 6, -1}, {245, 6, -1},
      {6, 5, -1},    {6, 245, -1},  {-2, 6, -1},
  };
  for (const hit_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.X) + ", " + std::to_string(c.Y));
    for (int16_t i = 0; i < 100; ++i) OutputUnit(i)->Output = 0.0f;
    ASSERT_TRUE(Driver().Mouse(OutputWindow(), msg_left_button_down, left | shift, c.X, c.Y, 0));
    // Looks at all the units, so a flip of the wrong cell fails as well as a missing one.
    for (int16_t i = 0; i < 100; ++i) {
      EXPECT_EQ(OutputUnit(i)->Output, i == c.Cell ? 1.0f : 0.0f) << "unit " << i;
    }
  }
}

TEST_F(SetMouseTest, CellsPastTheLastUnitDoNothing) {
  // The set shows 10 x 10 cells but has 95 units: the last five cells hold none.
  Output()->Length = 95;
  // Cell 94 holds the last unit and gives the hover something to show. The move to cell 97 must
  // then leave that window and its text as they are.
  MoveToCell(left, 94);
  const window_handle hover = U_Wind;
  ASSERT_NE(hover, 0);
  MoveToCell(left, 97);
  EXPECT_EQ(U_Wind, hover);
  EXPECT_EQ(IndexTStatic->Text(), "94");
  // Two presses 100 ms apart would open a Unit control on a cell with a unit. Here not even the
  // first is recorded, so it cannot pair with a later press elsewhere.
  PressCell(msg_left_button_down, left, 97, 0);
  PressCell(msg_left_button_down, left, 97, 100);
  EXPECT_EQ(unitcontrolwindow_open, 0);
  EXPECT_FALSE(dblclk_recorded);
}

TEST_F(SetMouseTest, CellsBelowSide2HaveNoUnitsAndDivideByNothing) {
  // The distance between cells is one less than the side, so side 1 would make it 0 and the
  // smaller sides would make it negative.
  for (int16_t side : {1, 0, -5}) {
    SCOPED_TRACE(side);
    // The pass before left a side without a usable grid, and the hover can only be opened on a
    // proper one.
    Output()->SquareSize = 25;
    MoveToCell(left, 3);
    ASSERT_NE(U_Wind, 0);
    Output()->SquareSize = side;
    // Every position is outside the grid: a move hides the hover, a press does nothing.
    EXPECT_TRUE(Move(OutputWindow(), left, 6, 6));
    EXPECT_EQ(U_Wind, 0);
    EXPECT_TRUE(Driver().Mouse(OutputWindow(), msg_left_button_down, left | shift, 6, 6, 0));
    EXPECT_TRUE(Driver().Mouse(OutputWindow(), msg_right_button_down, right, 6, 6, 0));
    EXPECT_EQ(OutputUnit(0)->Output, 0.0f);
    EXPECT_FALSE(dblclk_recorded);
  }
}

TEST_F(SetMouseTest, AWindowThatNamesNoSetIgnoresTheMouse) {
  // No set is called "Stray". The window is built directly and gets its size by hand, large enough
  // for (30, 30) to lie where a set window would have a cell.
  auto window = std::make_unique<SetWindow>(Main(), "Stray");
  window->Attr.W = 278;
  window->Attr.H = 293;
  TWindow* stray = App().MakeWindow(std::move(window));
  ASSERT_NE(stray, nullptr);
  Move(stray, left, 30, 30);
  Driver().Mouse(stray, msg_left_button_down, left, 30, 30, 0);
  Driver().Mouse(stray, msg_left_button_down, left, 30, 30, 100);
  EXPECT_EQ(U_Wind, 0);
  EXPECT_EQ(unitcontrolwindow_open, 0);
  EXPECT_FALSE(dblclk_recorded);
}

// Double clicks.

struct press {
  message_kind Kind;
  uint16_t Keys;
  // Milliseconds in a signed 32-bit number, so a time past 2^31 is written as a negative one.
  int32_t Time;
  int Cell = 37;  // -1: outside the grid
};

// One gesture and what it must leave behind. An empty Boxes means that no message may appear.
struct click_case {
  const char* Name;
  std::vector<press> Presses;
  bool UnitControl;  // a Unit control is open afterwards
  bool SetControl;   // a Set control is open afterwards
  std::vector<std::string> Boxes;
};

constexpr message_kind L = msg_left_button_down;
constexpr message_kind R = msg_right_button_down;
constexpr int32_t int32_max = std::numeric_limits<int32_t>::max();
constexpr int32_t int32_min = std::numeric_limits<int32_t>::min();
// Both texts are compared in full, so any change to the wording in the program has to be made here
// too.
const std::string only_one_unit =
    "You can have only one 'Unit control' window open at any one time. Close the open 'Unit "
    "control' window first if you want to open a new one!";
const std::string only_one_set =
    "You can have only one 'Set control' window open at any one time. Close the open 'Set "
    "control' window first if you want to open a new one!";

// The second press chooses the window: the left button opens a Unit control and the right one a
// Set control, whatever the first press was. A press that completes a pair also begins the next,
// so the third press at 998 ms counts again, 499 ms after the second, and meets the window already
// open.
TEST_F(SetMouseTest, DoubleClicksAreTwoPressesLessThan500msApart) {
  // The gap must survive overflow: from int32_max - 99 to int32_min + 200 is 100 + 200 = 300 ms,
  // and from -100 to 200 is 300 ms as well. The first press at 100 lies within 500 ms of the
  // initial time 0, so only the flag dblclk_recorded keeps it from counting as a second press.
  const click_case cases[] = {
      {"left presses 499 ms apart", {{L, left, 0}, {L, left, 499}}, true, false, {}},
      {"left presses 500 ms apart", {{L, left, 0}, {L, left, 500}}, false, false, {}},
      {"a third press within 500 ms",
       {{L, left, 0}, {L, left, 499}, {L, left, 998}},
       true,
       false,
       {only_one_unit}},
      {"left then right", {{L, left, 0}, {R, right, 300}}, false, true, {}},
      {"right then left", {{R, right, 0}, {L, left, 300}}, true, false, {}},
      {"right presses 499 ms apart", {{R, right, 0}, {R, right, 499}}, false, true, {}},
      {"a third right press",
       {{R, right, 0}, {R, right, 1}, {R, right, 2}},
       false,
       true,
       {only_one_set}},
      {"the first press after start, early", {{L, left, 100}}, false, false, {}},
      {"the first press after start, past 2^31 ms", {{L, left, -100}}, false, false, {}},
      {"times that wrap past 2^31 ms",
       {{L, left, int32_max - 99}, {L, left, int32_min + 200}},
       true,
       false,
       {}},
      {"times that wrap past 2^32 ms", {{L, left, -100}, {R, right, 200}}, false, true, {}},
      {"a Shift flip is no press", {{L, left | shift, 0}, {L, left, 100}}, false, false, {}},
      {"a Shift-right flip is no press",
       {{R, right | shift, 0}, {R, right, 100}},
       false,
       false,
       {}},
      {"a press outside the grid is none", {{L, left, 0, -1}, {L, left, 100}}, false, false, {}},
      {"Control with the left button is a press",
       {{L, left | key_control, 0}, {L, left | key_control, 100}},
       true,
       false,
       {}},
      {"left with Shift and Control is a press",
       {{L, left | shift | key_control, 0}, {L, left, 100}},
       true,
       false,
       {}},
      {"a double click may use two cells", {{L, left, 0, 5}, {L, left, 100, 6}}, true, false, {}},
  };
  for (const click_case& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const press& p : c.Presses) {
      // Position 3 lies before the grid, which begins at 5, so it serves as a point outside.
      const int16_t x = p.Cell < 0 ? int16_t{3} : CellX(p.Cell);
      const int16_t y = p.Cell < 0 ? int16_t{3} : CellY(p.Cell);
      ASSERT_TRUE(Driver().Mouse(OutputWindow(), p.Kind, p.Keys, x, y, p.Time));
    }
    EXPECT_EQ(unitcontrolwindow_open, c.UnitControl ? 1 : 0);
    // The open flag and the list of open controls are kept separately, so both are checked.
    EXPECT_EQ(open_unit_controls.Empty(), !c.UnitControl);
    EXPECT_EQ(setcontrolwindow_open, c.SetControl ? 1 : 0);
    EXPECT_EQ(open_set_controls.Empty(), !c.SetControl);
    // Fatal, because the loop below indexes the boxes with the expected count.
    ASSERT_EQ(Driver().Boxes().size(), c.Boxes.size());
    for (size_t i = 0; i < c.Boxes.size(); ++i) {
      const shown_box& box = Driver().Boxes()[i];
      EXPECT_EQ(box.Text, c.Boxes[i]);
      EXPECT_EQ(box.Caption, "Error");
      EXPECT_EQ(box.Style, mb_ok);
      EXPECT_EQ(box.Owner, OutputWindow()->HWindow);
    }
    // Back to the start: no control open, no press recorded.
    if (UnitWindow* open = open_unit_controls.Newest()) Driver().Close(open);
    if (SetControlWindow* open = open_set_controls.Newest()) Driver().Close(open);
    Driver().ClearBoxes();
    // Closing the windows does not forget the last press. Left recorded, it could pair with the
    // first press of the next case and open a window one press too early.
    dblclk_recorded = false;
    DBLCLKTime = 0;
  }
}

TEST_F(SetMouseTest, TheUnitControlOpensForTheUnitOfTheSecondPress) {
  PressCell(L, left, 12, 1000);
  PressCell(L, left, 37, 1300);
  UnitWindow* control = open_unit_controls.Newest();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->Title(), "Unit control");
  EXPECT_EQ(control->Parent(), OutputWindow());
  EXPECT_EQ(NameEdit->Text(), "OutputSet 37");
  // The unit has no name, so only the label with its two spaces remains.
  EXPECT_EQ(TStaticName->Text(), "Name:  ");
  EXPECT_EQ(DBLCLKTime, 1300);

  // The message leaves the open window as it was and still records the press.
  NameEdit->SetText("OutputSet 3");
  PressCell(L, left, 50, 1500);
  EXPECT_EQ(Driver().Boxes().size(), 1u);
  EXPECT_EQ(open_unit_controls.Newest(), control);
  EXPECT_EQ(NameEdit->Text(), "OutputSet 3");
  EXPECT_EQ(DBLCLKTime, 1500);
}

TEST_F(SetMouseTest, ADoubleClickMaySpanTwoSetWindows) {
  // Every set window times presses against the same last press: the second press decides what
  // opens, in its own window, for its own unit or set.
  SetWindow* inputs = OpenSet("InputSet");
  ASSERT_NE(inputs, nullptr);
  // (10, 10) lies in cell 0, whose inside runs from 6 to 28.
  Driver().Mouse(inputs, L, left, 10, 10, 1000);
  PressCell(L, left, 37, 1400);
  UnitWindow* control = open_unit_controls.Newest();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->Parent(), OutputWindow());
  EXPECT_EQ(NameEdit->Text(), "OutputSet 37");

  // Comes 3600 ms after the last press and so starts a new pair. The Unit control may stay open,
  // because the limit of one window counts each kind of control on its own.
  PressCell(L, left, 5, 5000);
  Driver().Mouse(inputs, R, right, 10, 10, 5100);
  SetControlWindow* set_control = open_set_controls.Newest();
  ASSERT_NE(set_control, nullptr);
  EXPECT_EQ(set_control->Parent(), inputs);
  EXPECT_EQ(SetNameEdit->Text(), "InputSet");
  EXPECT_TRUE(Driver().Boxes().empty());
}

TEST_F(SetMouseTest, TheUnitControlShowsTheNameOfANamedUnit) {
  SetWindow* inputs = OpenSet("InputSet");
  ASSERT_NE(inputs, nullptr);
  const unit* first = SetMember(FindSet("InputSet"), 0);
  // Without a name the comparison below would match the bare label and prove nothing.
  ASSERT_STRNE(first->Name, "");
  Driver().Mouse(inputs, L, left, 10, 10, 0);
  Driver().Mouse(inputs, L, left, 10, 10, 1);
  ASSERT_NE(NameEdit, nullptr);
  EXPECT_EQ(NameEdit->Text(), "InputSet 0");
  EXPECT_EQ(TStaticName->Text(), std::string("Name:  ") + first->Name);
  EXPECT_EQ(open_unit_controls.Newest()->Parent(), inputs);

  // A name of any length fits.
  const std::string long_name(300, 'n');
  SetUnitName(OutputUnit(4), long_name.c_str());
  // Only one Unit control may be open, so the first has to go before another can show the long
  // name.
  Driver().Close(open_unit_controls.Newest());
  OpenUnitControlAt(4);
  ASSERT_NE(TStaticName, nullptr);
  EXPECT_EQ(TStaticName->Text(), "Name:  " + long_name);
}

TEST_F(SetMouseTest, TheSetControlOpensWithTheSetsName) {
  SetControlWindow* control = OpenSetControl();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->Title(), "Set control");
  EXPECT_EQ(control->Parent(), OutputWindow());
  EXPECT_EQ(SetNameEdit->Text(), "OutputSet");
}

TEST_F(SetMouseTest, ControlsCloseWithTheirSetWindowAndCanOpenAgain) {
  ASSERT_NE(OpenUnitControlAt(37), nullptr);
  ASSERT_NE(OpenSetControl(20000), nullptr);
  ASSERT_TRUE(Driver().Close(OutputWindow()));
  // The flags and the field pointers must be reset along with the windows. A flag left at 1 would
  // refuse each later control with a message, and a pointer left behind would lead to a field that
  // is gone.
  EXPECT_EQ(unitcontrolwindow_open, 0);
  EXPECT_EQ(setcontrolwindow_open, 0);
  EXPECT_EQ(NameEdit, nullptr);
  EXPECT_EQ(SetNameEdit, nullptr);
  EXPECT_EQ(Driver().Find("Unit control"), nullptr);

  SetWindow* again = OpenSet("OutputSet");
  ASSERT_NE(again, nullptr);
  Driver().Mouse(again, L, left, CellX(8), CellY(8), 30000);
  Driver().Mouse(again, L, left, CellX(8), CellY(8), 30001);
  EXPECT_EQ(unitcontrolwindow_open, 1);
  ASSERT_NE(NameEdit, nullptr);
  EXPECT_EQ(NameEdit->Text(), "OutputSet 8");
}

// Shift flips.

TEST_F(SetMouseTest, ShiftPressesFlipOutputs) {
  struct flip_case {
    message_kind Kind;
    uint16_t Keys;
    float Before, After;
  };
  // The left button switches around 0.5: above it the output becomes 0, below it 1. The right
  // button mirrors this around -0.5: below it the output becomes 0, above it -1. A value exactly
  // on the threshold stays as it is, which the two cases with equal numbers pin down.
  const flip_case cases[] = {
      {L, left | shift, 0.7f, 0.0f},
      {L, left | shift, 0.2f, 1.0f},
      {L, left | shift, -3.0f, 1.0f},
      {L, left | shift, 0.5f, 0.5f},
      {L, left | shift, 1.0f, 0.0f},
      {L, left | shift, 0.0f, 1.0f},
      {R, right | shift, -0.7f, 0.0f},
      {R, right | shift, 0.3f, -1.0f},
      {R, right | shift, 2.0f, -1.0f},
      {R, right | shift, -0.5f, -0.5f},
      {R, right | shift, -1.0f, 0.0f},
      {R, right | shift, 0.0f, -1.0f},
      // Only exactly Shift and the pressed button flip.
      {L, left | shift | key_control, 0.2f, 0.2f},
      {R, right | shift | left, 0.3f, 0.3f},
      {L, left, 0.2f, 0.2f},
  };
  int32_t time = 0;
  for (const flip_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Keys) + " on " + std::to_string(c.Before));
    OutputUnit(37)->Output = c.Before;
    // Far apart, so that no press here opens a control window.
    PressCell(c.Kind, c.Keys, 37, time += 1000);
    EXPECT_EQ(OutputUnit(37)->Output, c.After);
  }
}

TEST_F(SetMouseTest, AFlipIsDrawnAtOnce) {
  // Cell 37 lies at (173, 77); its interior runs from 174 to 196.
  OutputUnit(37)->Output = 0.0f;
  // Writing the output directly draws nothing, so the cell is painted once here to give the flips
  // a known grey to start from.
  ShowUnitsOutputSq(Output());
  EXPECT_EQ(Driver().Pixel(OutputWindow(), 185, 89), grey);
  PressCell(L, left | shift, 37, 0);
  // The first pixel of the interior and one near its middle: the whole cell has to be filled,
  // right up to its outline.
  EXPECT_EQ(Driver().Pixel(OutputWindow(), 174, 78), red);
  EXPECT_EQ(Driver().Pixel(OutputWindow(), 185, 89), red);
  PressCell(R, right | shift, 37, 0);  // 1 becomes -1
  EXPECT_EQ(Driver().Pixel(OutputWindow(), 185, 89), blue);
  PressCell(R, right | shift, 37, 0);  // -1 becomes 0
  EXPECT_EQ(Driver().Pixel(OutputWindow(), 185, 89), grey);
}

TEST_F(SetMouseTest, DraggingWithShiftFlipsEachCellOnceAsThePointerEntersIt) {
  Move(OutputWindow(), 0, 3, 3);  // outside: u_index is -1000
  for (int q = 0; q < 4; ++q) {
    // The middle of a cell and 10 pixels to either side are all inside it. Only the first of the
    // three moves enters the cell and flips it; the other two find u_index already set to it.
    for (int dx : {-10, 0, 10}) {
      Move(OutputWindow(), left | shift, static_cast<int16_t>(CellX(q) + dx), CellY(q));
    }
  }
  for (int16_t q = 0; q < 10; ++q) EXPECT_EQ(OutputUnit(q)->Output, q < 4 ? 1.0f : 0.0f) << q;
  EXPECT_EQ(u_index, 3);
  // Shift with the right button flips the cells it enters to -1, starting from the next one.
  for (int q = 3; q < 6; ++q) MoveToCell(right | shift, q);
  // Cell 3 was still marked from the drag with the left button, so the first move with the right
  // button did not enter it anew and its output stayed 1.
  EXPECT_EQ(OutputUnit(3)->Output, 1.0f);
  EXPECT_EQ(OutputUnit(4)->Output, -1.0f);
  EXPECT_EQ(OutputUnit(5)->Output, -1.0f);
}

TEST_F(SetMouseTest, AShiftPressDoesNotMarkItsCell) {
  // The press flips the cell; a move in it with Shift still held flips it back.
  Move(OutputWindow(), 0, 3, 3);
  PressCell(L, left | shift, 50, 0);
  EXPECT_EQ(OutputUnit(50)->Output, 1.0f);
  MoveToCell(left | shift, 50);
  EXPECT_EQ(OutputUnit(50)->Output, 0.0f);
  // Entered by a move first, the cell is marked and the move after the press leaves it.
  MoveToCell(left | shift, 51);
  EXPECT_EQ(OutputUnit(51)->Output, 1.0f);
  PressCell(L, left | shift, 51, 0);
  MoveToCell(left | shift, 51);
  EXPECT_EQ(OutputUnit(51)->Output, 0.0f);
}

// The unit hover window.

TEST_F(SetMouseTest, HoldingTheLeftButtonShowsTheUnitInTheHoverWindow) {
  unit* u = OutputUnit(12);
  u->Output = 0.1f;
  u->Netinput = -2.5f;
  u->Free1 = 1.0f;
  // The nearest float is about 12345.67773, which is why the window shows 12345.6777 and not
  // 12345.6780. The number fills the ten characters of the field; shorter ones are padded on the
  // left.
  u->Free2 = 12345.678f;
  // Rounds to zero at four decimals but keeps its sign, so the text is "-0.0000".
  u->Free3 = -0.00004f;
  MoveToCell(left, 12);
  UnitWindow2* hover = Hover();
  ASSERT_NE(hover, nullptr);
  EXPECT_EQ(UnitWind, hover);
  EXPECT_EQ(UnitWindow2Unit, u);
  EXPECT_EQ(u_index, 12);
  EXPECT_EQ(hover->Parent(), OutputWindow());
  EXPECT_EQ(hover->Title(), "Unit");
  EXPECT_EQ(hover->Attr.Style, style_popup | style_visible | style_border);
  EXPECT_EQ(hover->Attr.W, 140);
  EXPECT_EQ(hover->Attr.H, 120);

  using k = control_kind;
  const child_layout layout[] = {
      {k::static_text, -1, "Output:", 5, 5, 100, 30},
      {k::static_text, -1, "Netinp:", 5, 20, 100, 30},
      {k::static_text, -1, "Free1:", 5, 35, 100, 30},
      {k::static_text, -1, "Free2:", 5, 50, 100, 30},
      {k::static_text, -1, "Free3:", 5, 65, 100, 30},
      {k::static_text, -1, "Name:", 5, 80, 100, 24},
      {k::static_text, -1, "Index:", 5, 95, 100, 30},
      {k::static_text, -1, "    0.1000", 70, 5, 100, 15},
      {k::static_text, -1, "   -2.5000", 70, 20, 100, 15},
      {k::static_text, -1, "    1.0000", 70, 35, 100, 15},
      {k::static_text, -1, "12345.6777", 70, 50, 100, 15},
      {k::static_text, -1, "   -0.0000", 70, 65, 100, 15},
      {k::static_text, -1, "", 70, 80, 100, 15},
      {k::static_text, -1, "12", 70, 95, 100, 15},
  };
  ExpectChildren(*hover, layout);
  // The children are in creation order, seven captions and then seven values, so row 7 is the
  // output and row 13 the index.
  EXPECT_EQ(OutputTStatic, hover->Controls()[7].get());
  EXPECT_EQ(IndexTStatic, hover->Controls()[13].get());
}

TEST_F(SetMouseTest, TheHoverFollowsTheLeftButtonFromCellToCell) {
  struct step {
    const char* Name;
    uint16_t Keys;
    int16_t X, Y;
    bool Shown;         // a hover window is open afterwards
    const char* Index;  // the index it shows
  };
  // Only the left button on its own moves the hover: with no button, or with Control as well, the
  // window stays and still shows 12. Outside the grid it goes away whatever is held. The return to
  // cell 99 shows it again because leaving the grid cleared u_index; otherwise the cell would pass
  // for one already entered.
  const step steps[] = {
      {"left button held in cell 12", left, CellX(12), CellY(12), true, "12"},
      {"still in cell 12", left, 5 + 2 * 24 + 20, 5 + 24 + 4, true, "12"},
      {"no button held, in cell 13", 0, CellX(13), CellY(13), true, "12"},
      {"Control too, in cell 14", left | key_control, CellX(14), CellY(14), true, "12"},
      {"left button held in cell 13", left, CellX(13), CellY(13), true, "13"},
      {"left button held in cell 99", left, CellX(99), CellY(99), true, "99"},
      {"right button held, outside", right, 250, 30, false, ""},
      {"left button held, back in cell 99", left, CellX(99), CellY(99), true, "99"},
      {"no button held, outside", 0, 30, 3, false, ""},
  };
  for (const step& s : steps) {
    SCOPED_TRACE(s.Name);
    Move(OutputWindow(), s.Keys, s.X, s.Y);
    EXPECT_EQ(Driver().FindAll("Unit").size(), s.Shown ? 1u : 0u);
    if (s.Shown) {
      ASSERT_NE(Hover(), nullptr);
      EXPECT_EQ(IndexTStatic->Text(), s.Index);
    } else {
      EXPECT_EQ(U_Wind, 0);
      EXPECT_EQ(u_index, -1000);
      EXPECT_EQ(UnitWind, nullptr);
    }
  }
}

TEST_F(SetMouseTest, AMoveOverTheFrameHidesTheHoverUnlessAtTheScreensLeftEdge) {
  MoveToCell(left, 5);
  ASSERT_NE(U_Wind, 0);
  // A move over the frame with the pointer at x = 0 leaves the hover alone. The next one, at x =
  // 312, closes it and forgets the cell.
  Driver().Mouse(OutputWindow(), msg_nc_mouse_move, 0, 0, 400, 0);
  EXPECT_NE(U_Wind, 0);
  Driver().Mouse(OutputWindow(), msg_nc_mouse_move, 0, 312, 400, 0);
  EXPECT_EQ(U_Wind, 0);
  EXPECT_EQ(u_index, -1000);
  EXPECT_TRUE(Driver().FindAll("Unit").empty());
}

TEST_F(SetMouseTest, AHoverInAnotherSetWindowReplacesTheFirst) {
  SetWindow* inputs = OpenSet("InputSet");
  ASSERT_NE(inputs, nullptr);
  MoveToCell(left, 5);
  const window_handle first = U_Wind;
  Move(inputs, left, 10, 10);
  ASSERT_NE(Hover(), nullptr);
  EXPECT_NE(U_Wind, first);
  // The first hover is destroyed and not just hidden: its handle leads to no window any more.
  EXPECT_EQ(App().FindWindow(first), nullptr);
  EXPECT_EQ(Hover()->Parent(), inputs);
  EXPECT_EQ(NameTStatic->Text(), SetMember(FindSet("InputSet"), 0)->Name);
  EXPECT_EQ(Driver().FindAll("Unit").size(), 1u);
}

TEST_F(SetMouseTest, TheHoverShowsNamesOfAnyLength) {
  const std::string long_name(1000, 'w');
  SetUnitName(OutputUnit(20), long_name.c_str());
  MoveToCell(left, 20);
  ASSERT_NE(NameTStatic, nullptr);
  EXPECT_EQ(NameTStatic->Text(), long_name);
}

TEST_F(SetMouseTest, TheHoverIsPlacedBesideThePointer) {
  struct place_case {
    const char* Name;
    int16_t Left, Top;  // the set window's outer corner on the screen
    int16_t X, Y;       // the pointer in the client area
    int16_t HoverX, HoverY;
  };
  // The hover goes 35 right of the pointer and 130 above it. In the first case the pointer is at
  // (130, 90) on the screen, and 90 - 130 is negative, so the hover goes 35 below, to 125. At x =
  // 1100 there is no room to the right, so it moves to 1100 - 35 - 140 = 925, with 140 its own
  // width. In the last case it ends at 884 + 140 = 1024, which still fits.
  const place_case cases[] = {
      {"above would reach past the top", 100, 50, 30, 40, 165, 125},
      {"above the pointer", 100, 300, 30, 40, 165, 210},
      {"exactly at the top", 100, 90, 30, 40, 165, 0},
      {"past the right edge it goes left", 900, 300, 200, 40, 925, 210},
      {"just inside the right edge", 700, 300, 149, 40, 884, 210},
  };
  for (const place_case& c : cases) {
    SCOPED_TRACE(c.Name);
    Move(OutputWindow(), 0, 3, 3);  // hides the hover, so the next move shows it again
    OutputWindow()->MoveWindow(c.Left, c.Top, OutputWindow()->Attr.W, OutputWindow()->Attr.H);
    Move(OutputWindow(), left, c.X, c.Y);
    ASSERT_NE(Hover(), nullptr);
    EXPECT_EQ(Hover()->Attr.X, c.HoverX);
    EXPECT_EQ(Hover()->Attr.Y, c.HoverY);
  }
  // A hover window that moves with the pointer follows the same rule.
  OutputWindow()->MoveWindow(100, 300, OutputWindow()->Attr.W, OutputWindow()->Attr.H);
  Move(OutputWindow(), left, 30, 40);
  // This move enters another cell while the hover is open, so the window is moved and not made
  // anew.
  Move(OutputWindow(), left, 60, 100);
  EXPECT_EQ(Hover()->Attr.X, 60 + 100 + 35);
  EXPECT_EQ(Hover()->Attr.Y, 100 + 300 - 130);
}

TEST_F(SetMouseTest, DraggingAcrossTheWholeGridKeepsOneHoverWindow) {
  MoveToCell(left, 0);
  // The handle must be the same after 500 moves: the one window is filled again and moved along,
  // even on the jump from cell 99 back to cell 0.
  const window_handle hover = U_Wind;
  for (int sweep = 0; sweep < 5; ++sweep) {
    for (int q = 0; q < 100; ++q) MoveToCell(left, q);
  }
  EXPECT_EQ(U_Wind, hover);
  EXPECT_EQ(Driver().FindAll("Unit").size(), 1u);
  EXPECT_EQ(IndexTStatic->Text(), "99");
}

TEST_F(SetMouseTest, ClosingTheSetWindowWithItsHoverOpenForgetsTheHover) {
  MoveToCell(left, 5);
  ASSERT_NE(U_Wind, 0);
  ASSERT_TRUE(Driver().Close(OutputWindow()));
  // The hover goes with its parent, so each global that points to it or to its texts must be
  // reset, or the next refresh would write into a destroyed window.
  EXPECT_EQ(U_Wind, 0);
  EXPECT_EQ(UnitWind, nullptr);
  EXPECT_EQ(OutputTStatic, nullptr);
  EXPECT_EQ(u_index, -1000);
  UpdateUnitWindow2();  // writes nowhere

  // A later hover elsewhere is made without touching the closed one, on a cell of the same
  // index too: no cell is hovered any more.
  SetWindow* inputs = OpenSet("InputSet");
  ASSERT_NE(inputs, nullptr);
  // 5 + 5 * 24 + 12 = 137 is the middle of cell 5. If u_index were still 5, this move would not
  // count as entering a cell and no hover would appear.
  Move(inputs, left, 5 + 5 * 24 + 12, 17);
  ASSERT_NE(Hover(), nullptr);
  EXPECT_EQ(IndexTStatic->Text(), "5");
  Move(inputs, 0, 3, 3);
  EXPECT_EQ(U_Wind, 0);
}

TEST_F(SetMouseTest, TheRefreshLeavesALinkHoverInItsPlaceAlone) {
  MoveToCell(left, 5);
  ASSERT_NE(Hover(), nullptr);
  // A link hover window replaces the unit hover window.
  auto other = std::make_unique<TWindow>(OutputWindow(), "Link");
  other->Attr = window_attr{style_popup | style_visible | style_border, 0, 0, 145, 110};
  TWindow* link_hover = App().MakeWindow(std::move(other));
  ASSERT_NE(link_hover, nullptr);
  // Sits where the unit hover shows its output, so a refresh that took this window for a unit
  // hover would overwrite the text.
  TStatic* text = link_hover->MakeChild<TStatic>(-1, "weight", 70, 5, 100, 15);
  // Closes the unit hover and puts the new handle into U_Wind. From here on U_Wind is set while
  // UnitWind is null, so the refresh cannot tell from U_Wind alone that there is a unit to show.
  ReplaceHover(link_hover->HWindow);
  EXPECT_EQ(Driver().FindAll("Unit").size(), 0u);
  EXPECT_EQ(UnitWind, nullptr);
  OutputUnit(5)->Output = 0.75f;
  UpdateUnitWindow2();
  EXPECT_EQ(text->Text(), "weight");
  EXPECT_EQ(U_Wind, link_hover->HWindow);
}

// The refresh after each cycle.

class HoverRefreshTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Both hooks are in place before Start, so that the experiment finds them when it builds its
    // set.
    on_test_build = [] {
      Squaresize = 25;
      MakeSet("OutputSet", 10, 10);
    };
    // Captures the fixture and not a value, so each cycle stores whatever next_output holds at
    // that moment. A test sets the number and then presses the run button.
    on_test_run = [this] { SetMember(FindSet("OutputSet"), 7)->Output = next_output; };
    Start(test_experiment);
    window = OpenSetWindowOf(0);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Driver().Press(Main(), VornWindow::id_run));
    run = Driver().Find("Run");
    ASSERT_NE(run, nullptr);
  }
  float next_output = 0.0f;
  SetWindow* window = nullptr;
  TWindow* run = nullptr;
};

TEST_F(HoverRefreshTest, TheHoverShowsTheFeaturesAfterEveryCycle) {
  unit* u = SetMember(FindSet("OutputSet"), 7);
  u->Output = 0.1f;
  u->Netinput = 0.5f;
  SetUnitName(u, "seven");
  // 5 + 7 * 24 + 12 = 185 is the middle of cell 7, the unit that the run hook changes.
  ASSERT_TRUE(Driver().Mouse(window, msg_mouse_move, left, 5 + 7 * 24 + 12, 17, 0));
  ASSERT_NE(OutputTStatic, nullptr);
  EXPECT_EQ(OutputTStatic->Text(), "    0.1000");

  next_output = 0.25f;
  u->Netinput = -0.5f;
  SetUnitName(u, "renamed");
  // Differs from the cell number on purpose: if the refresh read the index again, the window would
  // show 70.
  u->Index = 70;
  ASSERT_TRUE(Driver().Press(run, RunWindow::id_run_one));
  EXPECT_EQ(OutputTStatic->Text(), "    0.2500");
  EXPECT_EQ(NetinputTStatic->Text(), "   -0.5000");
  // The name and the index stay as they were filled.
  EXPECT_EQ(NameTStatic->Text(), "seven");
  EXPECT_EQ(IndexTStatic->Text(), "7");

  // Hidden, it is refreshed no more, and the next cycle writes nowhere.
  ASSERT_TRUE(Driver().Mouse(window, msg_mouse_move, left, 3, 3, 0));
  // Closing the hover cleared the text pointers, and the cycle still runs its refresh, which has
  // to cope with finding none.
  ASSERT_TRUE(Driver().Press(run, RunWindow::id_run_one));
  EXPECT_EQ(OutputTStatic, nullptr);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// With every window handle taken, no window can be made: what the mouse would open leaves
// nothing behind.
TEST_F(SetMouseTest, WindowsThatCannotBeMadeLeaveNothingBehind) {
  std::vector<TWindow*> fillers;
  // Makes windows until one is refused, which means that the handles have run out.
  for (;;) {
    auto filler = std::make_unique<TWindow>(Main(), "filler");
    // Without the visible style and with no size, the fillers do nothing except hold a handle.
    filler->Attr = window_attr{style_popup, 0, 0, 0, 0};
    TWindow* made = App().MakeWindow(std::move(filler));
    if (made == nullptr) break;
    fillers.push_back(made);
  }
  // Shows that the loop ended because the handles ran out and not because of an early failure.
  ASSERT_GT(fillers.size(), 60000u);

  MoveToCell(left, 12);
  EXPECT_EQ(U_Wind, 0);
  EXPECT_EQ(UnitWind, nullptr);
  EXPECT_EQ(OutputTStatic, nullptr);
  EXPECT_EQ(UnitWindow2Unit, nullptr);
  // A hover that could not be made must not mark its cell; otherwise a later move in cell 12 would
  // be taken for one within it and would not try again.
  EXPECT_NE(u_index, 12);

  PressCell(L, left, 12, 0);
  PressCell(L, left, 12, 100);
  EXPECT_EQ(unitcontrolwindow_open, 0);
  EXPECT_EQ(NameEdit, nullptr);
  EXPECT_EQ(TStaticName, nullptr);
  // 100 ms after the press before it, so this completes a double click that asks for a Set
  // control.
  PressCell(R, right, 12, 200);
  EXPECT_EQ(setcontrolwindow_open, 0);
  EXPECT_EQ(SetNameEdit, nullptr);
  // The failure is silent. It also shows that the refused windows left no flag set, since a flag
  // would have brought up the message about a second window.
  EXPECT_TRUE(Driver().Boxes().empty());

  // Once handles are free again, the same actions open their windows.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Driver().Close(fillers[static_cast<size_t>(i)]));
  MoveToCell(left, 13);
  EXPECT_NE(Hover(), nullptr);
  // 800 ms after the last press, so it starts a new pair, and the press at 1100 completes it.
  PressCell(L, left, 12, 1000);
  PressCell(L, left, 12, 1100);
  EXPECT_EQ(unitcontrolwindow_open, 1);
  ASSERT_NE(NameEdit, nullptr);
  EXPECT_EQ(NameEdit->Text(), "OutputSet 12");
}

}  // namespace
}  // namespace vorn
