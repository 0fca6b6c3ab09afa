// Start-up, the main window's bar of buttons, the windows they open and the drawing objects.

#include <cstdint>
#include <string>
#include <vector>

#include "shell/drawing_objects.h"
#include "shell/link_maps.h"
#include "shell/set_windows.h"
#include "shell_test.h"

namespace vorn {
namespace {

// Starts the shell in the headless driver and checks what start-up leaves behind: the main window
// and its buttons, the cleared window tables and the drawing objects. The tests then press the
// buttons and compare the popups with tables of expected children, sizes and titles. A second
// table pairs popups with the global pointer that names the newest window of their kind, and
// several tests run through it to follow that pointer as windows open and close. Closing the main
// window ends the life of the popups and of the drawing objects made at start-up.
struct child_layout {
  control_kind Kind;
  int16_t Id;
  const char* Text;
  int16_t X, Y, W, H;
};

// Compares a window's children, in creation order, with a table.
void ExpectChildren(const TWindow* window, const std::vector<child_layout>& expected) {
  // The sizes must agree before the loop indexes both lists with the same i. On a mismatch only
  // this helper returns, and the title tells which window was wrong.
  ASSERT_EQ(window->Controls().size(), expected.size()) << window->Title();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const TControl& c = *window->Controls()[i];
    const child_layout& e = expected[i];
    // The trace adds window, index and expected text to a failure, since the checks below would
    // otherwise show bare numbers.
    SCOPED_TRACE(window->Title() + " child " + std::to_string(i) + " " + e.Text);
    EXPECT_EQ(c.Kind(), e.Kind);
    EXPECT_EQ(c.Id(), e.Id);
    EXPECT_EQ(c.Text(), e.Text);
    EXPECT_EQ(c.Attr.X, e.X);
    EXPECT_EQ(c.Attr.Y, e.Y);
    EXPECT_EQ(c.Attr.W, e.W);
    EXPECT_EQ(c.Attr.H, e.H);
    // The table has no column for this, as the same rule holds for the buttons of all the windows
    // compared here. The cast is valid only after the kind has been tested.
    if (c.Kind() == control_kind::button) {
      EXPECT_TRUE(static_cast<const TButton&>(c).IsDefault());
    }
  }
}

using ShellStartTest = ShellTest;

// The buttons overlap by two pixels so that their borders meet: those 60 wide are 58 apart (-1,
// 57, 115) and those 100 wide are 98 apart (387, 485, 583).
TEST_F(ShellStartTest, MainWindowIsABarOfTenButtons) {
  Start();
  TWindow* main = Main();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->IsMade());
  EXPECT_EQ(main->Title(), "VORN");
  EXPECT_EQ(main->Parent(), nullptr);
  EXPECT_EQ(main->Attr.Style, style_popup | style_overlapped_window | style_visible);
  // Only the top edge is fixed here; the horizontal position is not checked.
  EXPECT_EQ(main->Attr.Y, 0);
  EXPECT_EQ(main->Attr.W, 789);
  EXPECT_EQ(main->Attr.H, 49);
  const control_kind b = control_kind::button;
  ExpectChildren(main, {
                           {b, 100, "Cycles", -1, -1, 60, 25},
                           {b, 101, "Run", 57, -1, 60, 25},
                           {b, 102, "Sets", 115, -1, 60, 25},
                           {b, 103, "Files", 173, -1, 60, 25},
                           {b, 104, "Plots", 231, -1, 60, 25},
                           {b, 105, "Commands", 289, -1, 100, 25},
                           {b, 106, "Parameters", 387, -1, 100, 25},
                           {b, 107, "Messages", 485, -1, 100, 25},
                           {b, 108, "Special", 583, -1, 100, 25},
                           {b, 109, "Session", 681, -1, 100, 25},
                       });
}

TEST_F(ShellStartTest, BuildRunsOnceAfterTheMainWindowExistsAndTheTablesAreCleared) {
  // Left-overs that start-up must clear.
  SetWinds[3] = 7;
  // The entries are picked at different places in the three tables, so clearing only the start of
  // a table would be noticed.
  LinksToSetWinds[19] = 9;
  LinksFromSetWinds[0] = 5;
  // Each flag starts at the value that fails the test, so a build callback that is never called
  // cannot pass. That is why the on-screen flag starts as true.
  bool main_window_built = false;
  bool main_window_on_screen = true;
  bool tables_clear = false;
  bool drawing_objects_made = false;
  // The callback runs inside Start and records the state at that moment. It captures the locals by
  // reference, which holds because they are still alive then.
  on_test_build = [&] {
    TWindow* main = App().MainWindow();
    main_window_built = main != nullptr && main->Controls().size() == 10;
    // The window object and its ten buttons exist by now, but the window itself is not made until
    // the build is done.
    main_window_on_screen = main != nullptr && main->IsMade();
    // Starts as true and is lowered by the first handle that is not 0 in any of the three tables.
    tables_clear = true;
    for (window_handle h : SetWinds) tables_clear = tables_clear && h == 0;
    for (window_handle h : LinksToSetWinds) tables_clear = tables_clear && h == 0;
    for (window_handle h : LinksFromSetWinds) tables_clear = tables_clear && h == 0;
    drawing_objects_made =
        hBrush1 != 0 && hBrush2 != 0 && hBrush3 != 0 && hBrush4 != 0 && hPen1 != 0;
  };
  Start(test_experiment);
  EXPECT_EQ(test_builds, 1);
  // Start-up builds the experiment but does not run it.
  EXPECT_EQ(test_runs, 0);
  EXPECT_TRUE(main_window_built);
  EXPECT_FALSE(main_window_on_screen);
  EXPECT_TRUE(tables_clear);
  EXPECT_TRUE(drawing_objects_made);
  EXPECT_TRUE(Main()->IsMade());
}

TEST_F(ShellStartTest, DrawingObjectsHaveTheirColoursAndTheMainWindowReleasesThem) {
  Start(test_experiment);
  // The first brush is a stock object of the platform and not one the shell creates, so it is
  // missing from the list of released objects below.
  EXPECT_EQ(hBrush1, GetStockObject(stock_light_gray_brush));
  const struct {
    gdi_handle Brush;
    rgb Colour;
  } brushes[] = {
      {hBrush1, RGB(192, 192, 192)},
      {hBrush2, RGB(0, 0, 255)},
      {hBrush3, RGB(255, 0, 0)},
      {hBrush4, RGB(255, 0, 255)},
  };
  const window_handle main = Main()->HWindow;
  const dc_handle dc = GetDC(main);
  ASSERT_NE(dc, 0);
  // Without a pen the rectangle has no outline, so the pixel read below can only have the brush's
  // colour.
  SelectObject(dc, GetStockObject(stock_null_pen));
  int16_t left = 0;
  for (const auto& b : brushes) {
    SelectObject(dc, b.Brush);
    // Squares 6 wide start at x 0, 10, 20 and 30, so they do not touch, and the pixel at left + 2
    // lies well inside its own square.
    Rectangle(dc, left, 0, static_cast<int16_t>(left + 6), 6);
    EXPECT_EQ(Driver().Pixel(Main(), left + 2, 2), b.Colour) << "brush at x " << left;
    left = static_cast<int16_t>(left + 10);
  }
  SelectObject(dc, hPen1);
  // Drawn at y 10, below the squares. LineTo leaves out its end point, so the line covers x 0 to 4
  // and the pixel at 2 is on it.
  MoveTo(dc, 0, 10);
  LineTo(dc, 5, 10);
  EXPECT_EQ(Driver().Pixel(Main(), 2, 10), RGB(255, 0, 0));
  // Given back while the window still exists, as the main window is closed next.
  ReleaseDC(main, dc);

  // The handles are copied before the close, because closing sets the globals to 0 and there would
  // be nothing left to test.
  const gdi_handle made[] = {hBrush2, hBrush3, hBrush4, hPen1};
  ASSERT_TRUE(Driver().Close(Main()));
  // DeleteObject fails for a handle that no longer names an object, so false here means that the
  // main window had already deleted it.
  for (gdi_handle object : made)
    EXPECT_FALSE(DeleteObject(object)) << "object " << object << " was not released";
  EXPECT_EQ(hBrush2, 0);
  EXPECT_EQ(hPen1, 0);
}

// The registry pointer of a window kind, as the tests read it.
using registry_reader = TWindow* (*)();

// Registry is a function and not a pointer value, so a test reads the global at the moment it
// asks, after windows have opened or closed. It also brings pointers to different window classes
// to one type.
struct popup_case {
  int16_t Button;
  const char* Title;
  int16_t W, H;
  registry_reader Registry;
};

// Holds the kinds that may be open more than once. Files is left out because it opens one window
// at a time and has its own test. The Special button opens a window titled "Status", so button and
// title are kept separately.
const popup_case popup_cases[] = {
    {VornWindow::id_cycles, "Cycles", 200, 105, [] { return static_cast<TWindow*>(CyclesWind); }},
    {VornWindow::id_run, "Run", 180, 90, [] { return static_cast<TWindow*>(RunWind); }},
    {VornWindow::id_commands, "Commands", 213, 115,
     [] { return static_cast<TWindow*>(CommandsWind); }},
    {VornWindow::id_parameters, "Parameters", 180, 93,
     [] { return static_cast<TWindow*>(ParWind); }},
    {VornWindow::id_messages, "Messages", 300, 200,
     [] { return static_cast<TWindow*>(MessageWind); }},
    {VornWindow::id_special, "Status", 200, 100, [] { return static_cast<TWindow*>(StatusWind); }},
};

TEST_F(ShellStartTest, EachPressOpensAnotherWindowAndTheRegistryNamesTheNewest) {
  Start();
  for (const popup_case& c : popup_cases) {
    SCOPED_TRACE(c.Title);
    TWindow* first = Open(c.Button, c.Title);
    // The same button is pressed while the first window is still open, and it must give a new
    // window rather than return the old one.
    TWindow* second = Open(c.Button, c.Title);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(Driver().FindAll(c.Title).size(), 2u);
    EXPECT_EQ(c.Registry(), second);
    EXPECT_EQ(second->Parent(), Main());
    EXPECT_EQ(second->Attr.Style, style_popup_window);
    EXPECT_EQ(second->Attr.W, c.W);
    EXPECT_EQ(second->Attr.H, c.H);
    // Left to the platform, which places popups below the main window's buttons.
    EXPECT_GE(second->Attr.Y, Main()->Attr.Y + Main()->Attr.H);
  }
}

TEST_F(ShellStartTest, FilesOpensOneWindowAtATime) {
  Start();
  // Counted before the presses, so the check does not depend on how many windows start-up makes.
  const std::size_t before = App().Windows().size();
  EXPECT_TRUE(Driver().Press(Main(), VornWindow::id_files));
  EXPECT_TRUE(Driver().Press(Main(), VornWindow::id_files));
  EXPECT_EQ(App().Windows().size(), before + 1);
  EXPECT_EQ(Driver().FindAll("Files").size(), 1u);
  EXPECT_EQ(filewindow_open, 1);
  // The second press is ignored without a message.
  EXPECT_TRUE(Driver().Boxes().empty());
}

TEST_F(ShellStartTest, PopupsHaveTheirChildrenInCreationOrder) {
  Start();
  const control_kind s = control_kind::static_text;
  const control_kind e = control_kind::edit;
  const control_kind b = control_kind::button;
  // The expected order is that of creation, not of position: in this window both captions come
  // before both numbers.
  ExpectChildren(Open(VornWindow::id_cycles, "Cycles"), {
                                                            {s, -1, "# Cycles:", 5, 5, 70, 24},
                                                            {s, -1, "# All Cycles:", 5, 30, 80, 24},
                                                            {s, 109, "0", 95, 5, 80, 24},
                                                            {s, 110, "0", 95, 30, 80, 24},
                                                            {b, 173, "Reset", 5, 55, 50, 25},
                                                        });
  ExpectChildren(Open(VornWindow::id_run, "Run"), {
                                                      {s, -1, "# Cycles:", 5, 8, 70, 24},
                                                      {e, 112, "1", 80, 5, 90, 24},
                                                      {b, 111, "Run", 5, 38, 50, 25},
                                                      {b, 192, "Run one", 57, 38, 80, 25},
                                                  });
  ExpectChildren(Open(VornWindow::id_messages, "Messages"),
                 {{control_kind::list_box, 115, "", 7, 7, 280, 150}});
  ExpectChildren(Open(VornWindow::id_special, "Status"), {
                                                             {s, -1, "# Links:", 8, 5, 70, 24},
                                                             {s, -1, "# Units:", 8, 30, 80, 24},
                                                             {s, -1, "# Bytes:", 8, 55, 80, 24},
                                                             {s, 120, "3000", 75, 5, 80, 24},
                                                             {s, 121, "130", 75, 30, 80, 24},
                                                             {s, 122, "80320", 75, 55, 80, 24},
                                                         });
  // The built-in experiment installs no command, so the list is one row high.
  ExpectChildren(Open(VornWindow::id_commands, "Commands"),
                 {
                     {s, -1, "Parameters:", 5, 8, 80, 24},
                     {s, -1, "Command:", 5, 38, 80, 24},
                     {e, 196, "", 85, 5, 120, 24},
                     {control_kind::combo_box, 198, "", 85, 38, 120, 42},
                     {b, 197, "Do", 5, 66, 70, 25},
                 });

  // The windows opened above are still open, so they are found again by title and their controls
  // by id. The casts rely on the kinds just compared.
  auto* run_count = static_cast<TEdit*>(Driver().Find("Run")->Control(RunWindow::id_count));
  EXPECT_EQ(run_count->TextLimit(), 14);
  EXPECT_FALSE(run_count->IsMultiline());
  TWindow* commands = Driver().Find("Commands");
  EXPECT_EQ(
      static_cast<TEdit*>(commands->Control(CommandsWindow::id_parameters_field))->TextLimit(), 99);
  auto* combo = static_cast<TComboBox*>(commands->Control(CommandsWindow::id_combo));
  // This kind of list also accepts typed text, which is why the combo box has a text limit.
  EXPECT_EQ(combo->ComboKind(), combo_kind::drop_down);
  EXPECT_EQ(combo->TextLimit(), 39);
  EXPECT_TRUE(combo->IsSorted());
  EXPECT_FALSE(static_cast<TListBox*>(Driver().Find("Messages")->Control(MessageWindow::id_list))
                   ->IsSorted());
}

// The byte count comes from the two other numbers: 130 * 64 = 8320 and 3000 * 24 = 72000, together
// 80320.
TEST_F(ShellStartTest, StatusShowsTheSizeOfTheNetworkWhenOpened) {
  Start();
  TWindow* status = Open(VornWindow::id_special, "Status");
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(Driver().Text(status, StatusWindow::id_units_field), "130");
  EXPECT_EQ(Driver().Text(status, StatusWindow::id_links_field), "3000");
  // 130 units of 64 bytes (the record and the member-table entry) and 3000 links of 24 (their
  // entries in the six columns).
  EXPECT_EQ(Driver().Text(status, StatusWindow::id_bytes_field), "80320");
  // The global pointer must name the field of this window, since other code reaches the number
  // through it.
  EXPECT_EQ(AStaticNrUnits, status->Control(StatusWindow::id_units_field));
}

TEST_F(ShellStartTest, ClosingTheMainWindowClosesEveryPopupAndClearsTheRegistry) {
  Start();
  for (const popup_case& c : popup_cases) {
    // Two windows of each kind are opened, so the close must also reach the older ones, which the
    // registry no longer names.
    Open(c.Button, c.Title);
    Open(c.Button, c.Title);
  }
  ASSERT_TRUE(Driver().Close(Main()));
  for (const popup_case& c : popup_cases) {
    EXPECT_EQ(c.Registry(), nullptr) << c.Title;
    EXPECT_TRUE(Driver().FindAll(c.Title).empty()) << c.Title;
  }
  // The array copies the pointers, so it has to be filled after the close; filled earlier, it
  // would still hold the old addresses.
  const void* controls[] = {AStaticCycles,  AStaticAllCycles, EditRun,        Messages,
                            AStaticNrLinks, AStaticNrUnits,   AStaticNrBytes, ParameterChangeButton,
                            EditCommand,    ComboCommands,    parameters[0]};
  for (const void* control : controls) EXPECT_EQ(control, nullptr);
}

TEST_F(ShellStartTest, ClosingAnOlderWindowKeepsTheNewestNamed) {
  Start();
  for (const popup_case& c : popup_cases) {
    SCOPED_TRACE(c.Title);
    TWindow* older = Open(c.Button, c.Title);
    TWindow* newer = Open(c.Button, c.Title);
    // The older window is not the one the registry names, so closing it must leave the pointer
    // alone. A close that cleared it regardless would lose the newer window.
    ASSERT_TRUE(Driver().Close(older));
    EXPECT_EQ(c.Registry(), newer);
    // Now the named window itself closes and the pointer must become null, not fall back to the
    // older window, which is gone.
    ASSERT_TRUE(Driver().Close(newer));
    EXPECT_EQ(c.Registry(), nullptr);
  }
}

}  // namespace
}  // namespace vorn
