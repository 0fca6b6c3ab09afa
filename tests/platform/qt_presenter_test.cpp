// The Qt presenter on the offscreen platform: real Qt input reaches the windows through the
// application's input operations, the core's changes reach the widgets without echoing back as
// input, message boxes answer what was clicked, and surfaces appear on screen. What assistive
// technology does through the accessibility interface is input like the user's own.
#include "platform/qt_presenter.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "qt_test.h"

namespace vorn {
namespace {

// The ids double as the first half of each line in Notes, so they must differ from one another.
// The label has no id here; it is made with -1 and gets no handler.
enum : int16_t {
  id_press = 101,
  id_edit = 102,
  id_combo = 103,
  id_other = 104,
  id_list = 105,
  id_check = 106,
};

struct mouse_record {
  uint16_t Kind;
  uint16_t Keys;
  int16_t X;
  int16_t Y;
  int32_t Time;  // GetMessageTime() inside the handler
};

// The main window of the tests: one control of each kind, and every notification and mouse
// message written down.
class test_window : public TWindow {
 public:
  test_window() : TWindow(nullptr, "Test") {
    // Attr is filled in the constructor, before Start brings the window up, so the window appears
    // with this place and size.
    Attr.Style = style_popup | style_overlapped_window | style_visible;
    Attr.X = 40;
    Attr.Y = 30;
    Attr.W = 320;
    Attr.H = 240;
    Press = MakeChild<TButton>(int16_t{id_press}, "Press", int16_t{5}, int16_t{5}, int16_t{60},
                               int16_t{25}, true);
    // The last argument is the text limit of 5 that the typing and accessibility tests count on:
    // "ab" leaves room for three more characters.
    Edit = MakeChild<TEdit>(int16_t{id_edit}, "ab", int16_t{5}, int16_t{40}, int16_t{90},
                            int16_t{24}, int16_t{5});
    // The height of 76 covers the closed field and the list under it, and 8 is the limit for typed
    // text.
    Combo = MakeChild<TComboBox>(int16_t{id_combo}, int16_t{100}, int16_t{40}, int16_t{120},
                                 int16_t{76}, combo_kind::drop_down, int16_t{8}, true);
    Other = MakeChild<TButton>(int16_t{id_other}, "Other", int16_t{70}, int16_t{5}, int16_t{60},
                               int16_t{25}, true);
    List =
        MakeChild<TListBox>(int16_t{id_list}, int16_t{5}, int16_t{120}, int16_t{100}, int16_t{60});
    Check = MakeChild<TCheckBox>(int16_t{id_check}, "Check", int16_t{130}, int16_t{120},
                                 int16_t{80}, int16_t{20});
    Label = MakeChild<TStatic>(int16_t{-1}, "Label", int16_t{130}, int16_t{150}, int16_t{80},
                               int16_t{20});
    // The note is written before OnPress runs, so a handler that looks at Notes already finds its
    // own click there. InputDuringAHandlerWaitsForItsEnd depends on that order.
    for (int16_t id : {id_press, id_edit, id_combo, id_other, id_list, id_check}) {
      OnControl(id, [this, id](TMessage& msg) {
        Notes.push_back(std::to_string(id) + " " + std::to_string(msg.NotifyCode()));
        if (id == id_press && OnPress) OnPress();
      });
    }
  }

  // Fills both lists out of order on purpose: the combo shows apple, fig, pear, while the list box
  // keeps one, two, three. Filling them leaves Notes empty, which the tests that compare the whole
  // of Notes rely on.
  void SetupWindow() override {
    for (const char* fruit : {"pear", "apple", "fig"}) Combo->AddString(fruit);
    for (const char* entry : {"one", "two", "three"}) List->AddString(entry);
  }
  // These overrides only write the message down and do not call the base class, so a test sees
  // exactly the messages that came in.
  void WMMouseMove(TMessage& msg) override { Record(msg); }
  void WMMouseMoveNC(TMessage& msg) override { Record(msg); }
  void WMLButtonDown(TMessage& msg) override { Record(msg); }
  void WMRButtonDown(TMessage& msg) override { Record(msg); }
  void WMLButtonUp(TMessage& msg) override { Record(msg); }
  void WMRButtonUp(TMessage& msg) override { Record(msg); }

  TButton* Press;
  TEdit* Edit;
  TComboBox* Combo;
  TButton* Other;
  TListBox* List;
  TCheckBox* Check;
  TStatic* Label;
  std::vector<std::string> Notes;  // "id code" of every notification, in order
  std::vector<mouse_record> Mice;
  std::function<void()> OnPress;  // runs inside the handler of "Press"

 private:
  // The time has to be asked for here, while the message is being handled, because
  // GetMessageTime() speaks of the current message and a test reading it later could get another
  // one's.
  void Record(const TMessage& msg) {
    Mice.push_back({msg.Message, msg.WParam, msg.X(), msg.Y(), GetMessageTime()});
  }
};

class test_app : public TApplication {
 public:
  test_app() : TApplication("Test") {}
  void InitMainWindow() override { SetMainWindow(std::make_unique<test_window>()); }
};

std::string Note(int16_t id, notification code) {
  return std::to_string(id) + " " + std::to_string(code);
}

class presenter_test : public ::testing::Test {
 protected:
  void SetUp() override {
    // The presenter is made before Start, so it is in place when Start creates the main window.
    // The cast below holds because test_app makes no other kind of main window.
    presenter_ = PresenterFor(app_);
    ASSERT_TRUE(app_.Start());
    main_ = static_cast<test_window*>(app_.MainWindow());
  }

  template <class Widget>
  Widget* WidgetOf(const TControl* control) const {
    // The cast is unchecked: the caller must name the widget class that belongs to the control,
    // such as QLineEdit for a TEdit, or a base class of it.
    return static_cast<Widget*>(presenter_->WidgetOf(*control));
  }
  QWidget* FrameOf(const TWindow* window) const {
    return static_cast<QWidget*>(presenter_->WidgetOf(*window));
  }
  QWidget* ClientOf(const TWindow* window) const {
    return static_cast<QWidget*>(presenter_->ClientWidgetOf(*window));
  }

  // An owned window of the main window, made on screen.
  TWindow* MakeOwned(std::string_view title, uint32_t style, int16_t x, int16_t y, int16_t w,
                     int16_t h) {
    auto window = std::make_unique<TWindow>(main_, title);
    // Attr has to be complete before MakeWindow, which takes ownership and puts the window on
    // screen. The pointer it returns must not be used once the window is destroyed; tests that
    // need to ask afterwards keep the handle.
    window->Attr = window_attr{style, x, y, w, h};
    return app_.MakeWindow(std::move(window));
  }

  test_app app_;
  // Declared after app_, so it is destroyed first and does not outlive the application it
  // presents.
  std::unique_ptr<qt_presenter> presenter_;
  test_window* main_ = nullptr;
};

TEST_F(presenter_test, ControlsSitWhereTheCoreHasThem) {
  EXPECT_EQ(FrameOf(main_)->windowTitle(), "Test");
  EXPECT_EQ(ClientOf(main_)->size(), QSize(main_->ClientWidth(), main_->ClientHeight()));
  auto* press = WidgetOf<QPushButton>(main_->Press);
  EXPECT_EQ(press->geometry(), QRect(5, 5, 60, 25));
  EXPECT_TRUE(press->isDefault());
  EXPECT_EQ(WidgetOf<QLineEdit>(main_->Edit)->geometry(), QRect(5, 40, 90, 24));
  // A combo's height includes its list; the closed box is one field high.
  EXPECT_EQ(WidgetOf<QComboBox>(main_->Combo)->geometry(), QRect(100, 40, 120, 24));
  EXPECT_EQ(WidgetOf<QLabel>(main_->Label)->text(), "Label");

  // The widget has to follow at once: no events are served between the core's change and the
  // check.
  main_->Press->SetGeometry(10, 12, 70, 25);
  EXPECT_EQ(press->geometry(), QRect(10, 12, 70, 25));
}

TEST_F(presenter_test, ButtonClickReachesTheHandler) {
  QTest::mouseClick(WidgetOf<QPushButton>(main_->Press), Qt::LeftButton);
  EXPECT_EQ(main_->Notes, std::vector<std::string>{Note(id_press, notify_clicked)});
}

TEST_F(presenter_test, TypingChangesTheCoreTextWithinItsLimit) {
  auto* edit = WidgetOf<QLineEdit>(main_->Edit);
  EXPECT_EQ(edit->text(), "ab");
  // Puts the cursor behind the existing text, so that the keys append. From "ab", the keys c, d
  // and e fill the limit of 5, and f, g and h are refused.
  QTest::keyClick(edit, Qt::Key_End);
  QTest::keyClicks(edit, "cdefgh");
  EXPECT_EQ(main_->Edit->Text(), "abcde");
  EXPECT_EQ(edit->text(), "abcde");
  // One notification per accepted key; the keys past the limit change nothing.
  EXPECT_EQ(main_->Notes, std::vector<std::string>(3, Note(id_edit, notify_edit_change)));

  // The program may set more than the user may type, and it is shown whole; what the user makes
  // of it is cut to the limit by the core, and the widget follows.
  main_->Edit->SetText("1234567");
  EXPECT_EQ(edit->text(), "1234567");
  // Backspace leaves "123456", still over the limit, so the core cuts it to "12345" and the widget
  // must take that over. The 8 and the 9 then find the field full.
  QTest::keyClick(edit, Qt::Key_End);
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, "89");
  EXPECT_EQ(main_->Edit->Text(), "12345");
  EXPECT_EQ(edit->text(), "12345");
}

TEST_F(presenter_test, TextsBeyondLatin1ReachTheCoreAsUtf8AndBack) {
  auto* edit = WidgetOf<QLineEdit>(main_->Edit);
  // With everything selected, the first letter replaces "ab" and the second is added to it.
  edit->selectAll();
  // Keys of a Cyrillic layout, "da": QTest types ASCII only, so the events are made here.
  for (const QString& letter : {QString::fromUtf8("\xD0\xB4"), QString::fromUtf8("\xD0\xB0")}) {
    // The line edit inserts the event's text, so the key code need not name a letter. Each letter
    // is two bytes of UTF-8, which makes the four bytes expected from the core.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, letter);
    QApplication::sendEvent(edit, &press);
  }
  EXPECT_EQ(main_->Edit->Text(), "\xD0\xB4\xD0\xB0");
  main_->Edit->SetText("\xE2\x82\xAC\xC3\xA9");  // euro sign, e acute
  EXPECT_EQ(edit->text(), QString::fromUtf8("\xE2\x82\xAC\xC3\xA9"));
}

TEST_F(presenter_test, ComboShowsTheCoreOrderAndReportsChoiceAndTyping) {
  auto* combo = WidgetOf<QComboBox>(main_->Combo);
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(0), "apple");
  EXPECT_EQ(combo->itemText(1), "fig");
  EXPECT_EQ(combo->itemText(2), "pear");

  // The program's own choice is not notified, so the first note must come from the Down key, which
  // steps from apple at 0 to fig at 1.
  main_->Combo->SetSelIndex(0);
  QTest::keyClick(combo, Qt::Key_Down);  // the user steps to the next entry
  EXPECT_EQ(main_->Combo->GetSelIndex(), 1);
  EXPECT_EQ(main_->Combo->Text(), "fig");

  combo->lineEdit()->clear();
  QTest::keyClicks(combo->lineEdit(), "kiwifruits");
  // Of the ten letters typed, eight fit. Only the first and the last note are checked below,
  // because each accepted key adds one of its own.
  EXPECT_EQ(main_->Combo->Text(), "kiwifrui");  // the field's limit is 8
  EXPECT_EQ(main_->Notes.front(), Note(id_combo, notify_sel_change));
  EXPECT_EQ(main_->Notes.back(), Note(id_combo, notify_edit_change));
}

TEST_F(presenter_test, ListReportsSelectionAndDoubleClick) {
  auto* list = WidgetOf<QListWidget>(main_->List);
  ASSERT_EQ(list->count(), 3);
  // Item rectangles are given in the viewport's coordinates, so the clicks below go to the
  // viewport and not to the list widget itself.
  const QPoint second = list->visualItemRect(list->item(1)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
  EXPECT_EQ(main_->List->GetSelIndex(), 1);
  // The row is already selected, so the presses that make up the double click must not report a
  // second selection change.
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second);
  EXPECT_EQ(main_->Notes, (std::vector<std::string>{Note(id_list, notify_sel_change),
                                                    Note(id_list, notify_dbl_click)}));
}

TEST_F(presenter_test, CheckBoxClickTogglesTheCoreState) {
  auto* check = WidgetOf<QCheckBox>(main_->Check);
  QTest::mouseClick(check, Qt::LeftButton);
  EXPECT_TRUE(main_->Check->GetCheck());
  EXPECT_TRUE(check->isChecked());
  EXPECT_EQ(main_->Notes, std::vector<std::string>{Note(id_check, notify_clicked)});
}

// What the program sets is shown, and never comes back as if the user had done it.
TEST_F(presenter_test, ProgramChangesShowWithoutNotifying) {
  // One change of each kind follows, without clearing Notes in between; the single check at the
  // end covers them all, the clearing of the lists included.
  main_->Edit->SetText("xyz");
  main_->Combo->SetSelIndex(2);
  main_->List->SetSelIndex(2);
  // Added while row 2 is selected: the new entry goes to the end as row 3, and the selection must
  // stay where it was.
  main_->List->AddString("four");
  main_->Check->SetCheck(true);
  main_->Label->SetText("    0.2500");
  main_->Press->SetText("Again");

  EXPECT_EQ(WidgetOf<QLineEdit>(main_->Edit)->text(), "xyz");
  EXPECT_EQ(WidgetOf<QComboBox>(main_->Combo)->currentText(), "pear");
  auto* list = WidgetOf<QListWidget>(main_->List);
  EXPECT_EQ(list->currentRow(), 2);
  ASSERT_EQ(list->count(), 4);
  EXPECT_EQ(list->item(3)->text(), "four");
  EXPECT_TRUE(WidgetOf<QCheckBox>(main_->Check)->isChecked());
  EXPECT_EQ(WidgetOf<QLabel>(main_->Label)->text(), "    0.2500");
  EXPECT_EQ(WidgetOf<QPushButton>(main_->Press)->text(), "Again");

  // Emptying the combo also empties its field, which held "pear". That is a text change and a
  // selection change in the widget, and neither may come back as input.
  main_->List->ClearList();
  main_->Combo->ClearList();
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(WidgetOf<QComboBox>(main_->Combo)->count(), 0);
  EXPECT_EQ(WidgetOf<QComboBox>(main_->Combo)->currentText(), "");
  EXPECT_TRUE(main_->Notes.empty());
}

// Serves Qt's events until done says yes, for at most two seconds; whether it did.
bool Eventually(const std::function<bool()>& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > 2000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// What a screen reader or an automation tool does through the accessibility interface.
QAccessibleInterface* Accessible(QWidget* widget) {
  QAccessibleInterface* found = QAccessible::queryAccessibleInterface(widget);
  // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and cannot
  // stand in a function that returns one. Qt keeps ownership of the interface, so callers must not
  // delete it.
  EXPECT_NE(found, nullptr);
  return found;
}

struct accessible_edit_case {
  const char* Name;
  std::function<void(QAccessibleInterface&)> Act;
  const char* Expected;  // the core's text afterwards; it held "ab"
};

TEST_F(presenter_test, FieldTextSetThroughAccessibilityReachesTheCore) {
  const accessible_edit_case cases[] = {
      {"whole text, as the bus's SetTextContents",
       [](QAccessibleInterface& a) {
         // Replaces the whole range, from 0 to the character count: "ab" becomes "42".
         a.editableTextInterface()->replaceText(0, a.textInterface()->characterCount(), "42");
       },
       "42"},
      {"value", [](QAccessibleInterface& a) { a.setText(QAccessible::Value, "7"); }, "7"},
      {"insertion", [](QAccessibleInterface& a) { a.editableTextInterface()->insertText(1, "x"); },
       "axb"},
      {"deletion", [](QAccessibleInterface& a) { a.editableTextInterface()->deleteText(0, 1); },
       "b"},
      {"longer than the limit",
       [](QAccessibleInterface& a) { a.setText(QAccessible::Value, "1234567"); }, "12345"},
  };
  auto* edit = WidgetOf<QLineEdit>(main_->Edit);
  QAccessibleInterface* accessible = Accessible(edit);
  ASSERT_NE(accessible->editableTextInterface(), nullptr);
  for (const accessible_edit_case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts again from "ab" with no notes, so its result does not depend on the case
    // before. The insertion at 1 gives "axb", and deleting from 0 to 1 leaves "b".
    main_->Edit->SetText("ab");
    main_->Notes.clear();
    c.Act(*accessible);
    EXPECT_EQ(main_->Edit->Text(), c.Expected);
    EXPECT_EQ(edit->text(), c.Expected);
    // Exactly one notification for each act: replacing a text must not be reported once for the
    // removal and once for the insertion, and cutting "1234567" to the limit must not add another.
    EXPECT_EQ(main_->Notes, std::vector<std::string>{Note(id_edit, notify_edit_change)});
  }

  // The handler sees the new text when the button is pressed the same way.
  std::string seen;
  // The handler reads the core's text, not the widget's, so it proves that the value set below had
  // arrived before the press was handled.
  main_->OnPress = [&] { seen = main_->Edit->Text(); };
  accessible->setText(QAccessible::Value, "100");
  QAccessibleInterface* press = Accessible(WidgetOf<QPushButton>(main_->Press));
  ASSERT_NE(press->actionInterface(), nullptr);
  press->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(Eventually([&] { return !seen.empty(); }));  // the press is animated
  EXPECT_EQ(seen, "100");
}

TEST_F(presenter_test, ComboFieldAndChoiceReachTheCoreOnceEach) {
  auto* combo = WidgetOf<QComboBox>(main_->Combo);
  QAccessibleInterface* field = Accessible(combo->lineEdit());
  ASSERT_NE(field->editableTextInterface(), nullptr);
  // Goes to the line edit inside the combo, which has an accessibility interface of its own.
  field->setText(QAccessible::Value, "plum");
  EXPECT_EQ(main_->Combo->Text(), "plum");
  EXPECT_EQ(main_->Notes, std::vector<std::string>{Note(id_combo, notify_edit_change)});

  // A choice puts the entry into the field: that is one choice, not also a typed text.
  main_->Notes.clear();
  // "plum" is no entry and nothing has been chosen yet, so Down lands on the first entry, apple.
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ(main_->Combo->GetSelIndex(), 0);
  EXPECT_EQ(main_->Combo->Text(), "apple");
  EXPECT_EQ(main_->Notes, std::vector<std::string>{Note(id_combo, notify_sel_change)});

  // A choice made on the widget by anything but the program (here: not through the core).
  main_->Notes.clear();
  combo->setCurrentIndex(2);
  EXPECT_EQ(main_->Combo->GetSelIndex(), 2);
  EXPECT_EQ(main_->Combo->Text(), "pear");
  EXPECT_EQ(main_->Notes, std::vector<std::string>{Note(id_combo, notify_sel_change)});

  // The program's choice neither notifies nor is taken for typing later.
  main_->Notes.clear();
  // Notes is not cleared between this choice and the text set below, so the single note expected
  // at the end also shows that the choice itself was silent.
  main_->Combo->SetSelIndex(1);
  EXPECT_EQ(combo->currentText(), "fig");
  field->setText(QAccessible::Value, "figs");
  EXPECT_EQ(main_->Combo->Text(), "figs");
  EXPECT_EQ(main_->Notes, std::vector<std::string>{Note(id_combo, notify_edit_change)});
}

TEST_F(presenter_test, CheckBoxTurnsOnceWhateverTurnsIt) {
  auto* check = WidgetOf<QCheckBox>(main_->Check);
  QAccessibleInterface* accessible = Accessible(check);
  ASSERT_NE(accessible->actionInterface(), nullptr);
  // Each way turns the box from the state the previous one left. A box turned twice by one act
  // would end where it began, and one reported twice would leave two notes.
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"accessible toggle",
       [&] {
         accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
       }},
      {"space key", [&] { QTest::keyClick(check, Qt::Key_Space); }},
      {"set on the widget", [&] { check->setChecked(!check->isChecked()); }},
      {"mouse", [&] { QTest::mouseClick(check, Qt::LeftButton); }},
  };
  // Follows the box through the loop: true, false, true, false after the four ways.
  bool expected = false;
  for (const auto& [name, turn] : ways) {
    SCOPED_TRACE(name);
    main_->Notes.clear();
    turn();
    expected = !expected;
    EXPECT_EQ(main_->Check->GetCheck(), expected);
    EXPECT_EQ(check->isChecked(), expected);
    EXPECT_EQ(main_->Notes, std::vector<std::string>{Note(id_check, notify_clicked)});
  }
}

// A form laid out as the Commands window is: both labels first, then the fields beside them.
class form_window : public TWindow {
 public:
  explicit form_window(TWindow* owner) : TWindow(owner, "Form") {
    Attr = window_attr{style_popup_window, 300, 200, 260, 220};
    // The label spans y 8 to 32 and its field 5 to 29: they share a row without having the same
    // top, so matching them cannot ask for equal positions.
    First = MakeChild<TStatic>(int16_t{-1}, "Parameters:", int16_t{5}, int16_t{8}, int16_t{80},
                               int16_t{24});
    MakeChild<TStatic>(int16_t{-1}, "Command:", int16_t{5}, int16_t{38}, int16_t{80}, int16_t{24});
    Edit = MakeChild<TEdit>(int16_t{1}, "", int16_t{85}, int16_t{5}, int16_t{120}, int16_t{24},
                            int16_t{99});
    Combo = MakeChild<TComboBox>(int16_t{2}, int16_t{85}, int16_t{38}, int16_t{120}, int16_t{59},
                                 combo_kind::drop_down, int16_t{39}, true);
    Do = MakeChild<TButton>(int16_t{3}, "Do", int16_t{5}, int16_t{66}, int16_t{70}, int16_t{25},
                            true);
    MakeChild<TStatic>(int16_t{-1}, "Notes", int16_t{5}, int16_t{95}, int16_t{80}, int16_t{20});
    // The label above ends at 95 + 20 = 115, just where this field begins, and nothing stands to
    // the left of the field.
    Below = MakeChild<TEdit>(int16_t{4}, "", int16_t{5}, int16_t{115}, int16_t{200}, int16_t{24},
                             int16_t{0});
    // The control made just before this one is a field and not a label, so the list has to fall
    // back on the window's title.
    List = MakeChild<TListBox>(int16_t{5}, int16_t{5}, int16_t{145}, int16_t{200}, int16_t{40});
  }
  TStatic* First;
  TEdit* Edit;
  TComboBox* Combo;
  TButton* Do;
  TEdit* Below;
  TListBox* List;
};

TEST_F(presenter_test, EveryControlHasANameAScreenReaderSays) {
  auto* form = static_cast<form_window*>(app_.MakeWindow(std::make_unique<form_window>(main_)));
  ASSERT_NE(form, nullptr);
  const std::pair<const TControl*, const char*> names[] = {
      {form->Edit, "Parameters:"},  // beside it, though "Command:" was made in between
      {form->Combo, "Command:"},   {form->Do, "Do"},  // a button says its caption
      {form->Below, "Notes"},                         // the label made just before it, above it
      {form->List, "Form"},                           // no label: the window's title
      {main_->Check, "Check"},     {main_->Label, "Label"},
  };
  for (const auto& [control, name] : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Accessible(WidgetOf<QWidget>(control))->text(QAccessible::Name), name);
  }

  // The names follow the program's changes of label and caption.
  form->First->SetText("Arguments:");
  form->Do->SetText("Do it");
  EXPECT_EQ(Accessible(WidgetOf<QWidget>(form->Edit))->text(QAccessible::Name), "Arguments:");
  EXPECT_EQ(Accessible(WidgetOf<QWidget>(form->Do))->text(QAccessible::Name), "Do it");
}

// One Qt mouse event and the message the window should get for it: Kind is the message and Keys
// the state of buttons and modifiers that comes with it.
struct mouse_case {
  const char* Name;
  QEvent::Type Type;
  Qt::MouseButton Button;    // the button that changed
  Qt::MouseButtons Buttons;  // the buttons held after the event
  Qt::KeyboardModifiers Modifiers;
  uint16_t Kind;
  uint16_t Keys;
};

TEST_F(presenter_test, ClientMouseEventsArriveWithKeyStatePositionAndTime) {
  // Keys is a sum of bits: 1 left, 2 right, 4 Shift, 8 Control, 16 middle. Left with Shift is 1 +
  // 4 = 5, and the drag is 1 + 16 + 4 = 21. The buttons are those held after the event, so a
  // released left button gives 0. The second press of a double click arrives as an ordinary press.
  const mouse_case cases[] = {
      {"left with Shift", QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
       Qt::ShiftModifier, msg_left_button_down, 5},
      {"right with Shift", QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton,
       Qt::ShiftModifier, msg_right_button_down, 6},
      {"left with Control", QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
       Qt::ControlModifier, msg_left_button_down, 9},
      {"second press of a double click", QEvent::MouseButtonDblClick, Qt::LeftButton,
       Qt::LeftButton, Qt::NoModifier, msg_left_button_down, 1},
      {"left released", QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier,
       msg_left_button_up, 0},
      {"right released, left held", QEvent::MouseButtonRelease, Qt::RightButton, Qt::LeftButton,
       Qt::NoModifier, msg_right_button_up, 1},
      {"drag with left, middle and Shift", QEvent::MouseMove, Qt::NoButton,
       Qt::LeftButton | Qt::MiddleButton, Qt::ShiftModifier, msg_mouse_move, 21},
      {"move without buttons", QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier,
       msg_mouse_move, 0},
  };
  QWidget* client = ClientOf(main_);
  int32_t time = 1000;
  for (const mouse_case& c : cases) {
    SCOPED_TRACE(c.Name);
    main_->Mice.clear();
    const QPointF at(230, 190);  // clear of every control
    QMouseEvent event(c.Type, at, client->mapToGlobal(at), c.Button, c.Buttons, c.Modifiers);
    // Each event gets its own time, 1499 for the first and 1998 for the second, so a time left
    // over from an earlier message or taken from a clock would not match.
    event.setTimestamp(static_cast<quint64>(time += 499));
    QApplication::sendEvent(client, &event);
    ASSERT_EQ(main_->Mice.size(), 1u);
    const mouse_record& got = main_->Mice[0];
    EXPECT_EQ(got.Kind, c.Kind);
    EXPECT_EQ(got.Keys, c.Keys);
    EXPECT_EQ(got.X, 230);
    EXPECT_EQ(got.Y, 190);
    EXPECT_EQ(got.Time, time);
  }

  // A real press through QTest takes the same path.
  main_->Mice.clear();
  QTest::mousePress(client, Qt::RightButton, Qt::ShiftModifier, QPoint(30, 200));
  ASSERT_EQ(main_->Mice.size(), 1u);
  EXPECT_EQ(main_->Mice[0].Kind, msg_right_button_down);
  EXPECT_EQ(main_->Mice[0].Keys, 6);
  EXPECT_EQ(main_->Mice[0].X, 30);
  EXPECT_EQ(main_->Mice[0].Y, 200);
  // Lets go of the button, so that it does not count as held in what follows. The note this makes
  // is cleared below.
  QTest::mouseRelease(client, Qt::RightButton, Qt::ShiftModifier, QPoint(30, 200));

  // Leaving the client area is a move over the frame, in screen coordinates.
  main_->Mice.clear();
  // A Leave event carries no position, so it has to come from the cursor. The checks read the
  // cursor back instead of repeating 432 and 321, and so hold wherever the platform really put it.
  QCursor::setPos(432, 321);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(client, &leave);
  ASSERT_EQ(main_->Mice.size(), 1u);
  EXPECT_EQ(main_->Mice[0].Kind, msg_nc_mouse_move);
  EXPECT_EQ(main_->Mice[0].X, QCursor::pos().x());
  EXPECT_EQ(main_->Mice[0].Y, QCursor::pos().y());
}

// Reads a client widget's pixel as it is on screen.
rgb ScreenPixel(QWidget* client, int x, int y) {
  // grab() paints the widget afresh into a picture, so this works without a visible screen. The
  // point must lie inside the widget.
  const QImage shot = client->grab().toImage();
  const QColor colour = shot.pixelColor(x, y);
  return RGB(static_cast<uint8_t>(colour.red()), static_cast<uint8_t>(colour.green()),
             static_cast<uint8_t>(colour.blue()));
}

// Fills a small square through the core's drawing calls. The null pen leaves out the outline, so
// only the brush colours pixels; the tests look 5 pixels in from the corner, well inside.
void DrawSquare(window_handle window, int16_t left, int16_t top, rgb colour) {
  const dc_handle dc = GetDC(window);
  const gdi_handle brush = CreateSolidBrush(colour);
  SelectObject(dc, brush);
  SelectObject(dc, GetStockObject(stock_null_pen));
  Rectangle(dc, left, top, static_cast<int16_t>(left + 11), static_cast<int16_t>(top + 11));
  // The brush is still selected into the DC, so the DC is released first and the brush deleted
  // after it.
  ReleaseDC(window, dc);
  DeleteObject(brush);
}

TEST_F(presenter_test, DrawnSurfaceAppearsInTheClientWidget) {
  QWidget* client = ClientOf(main_);
  // The two squares are drawn through separate DCs, so finding both shows that the surface keeps
  // its content between them. The point at 265 lies in the gap and must still be white.
  DrawSquare(main_->HWindow, 250, 100, RGB(255, 0, 0));
  DrawSquare(main_->HWindow, 270, 100, RGB(0, 0, 255));
  EXPECT_EQ(ScreenPixel(client, 255, 105), RGB(255, 0, 0));  // the first square stays
  EXPECT_EQ(ScreenPixel(client, 275, 105), RGB(0, 0, 255));
  EXPECT_EQ(ScreenPixel(client, 265, 105), RGB(255, 255, 255));

  // The user makes the window bigger: the core gets the whole size back and its surface grows.
  const int16_t frame_width = static_cast<int16_t>(main_->Attr.W - main_->ClientWidth());
  const int16_t frame_height = static_cast<int16_t>(main_->Attr.H - main_->ClientHeight());
  // Qt's size leaves out the window's frame while the core's Attr includes it, so 400 by 300 here
  // has to come back with the frame added.
  FrameOf(main_)->resize(400, 300);
  EXPECT_EQ(main_->Attr.W, 400 + frame_width);
  EXPECT_EQ(main_->Attr.H, 300 + frame_height);
  EXPECT_EQ(main_->Surface().Width(), 400);
  // This square lies outside the first size of 320 by 240, so it can only show if the surface has
  // grown as well as the widget.
  DrawSquare(main_->HWindow, 380, 280, RGB(255, 0, 0));
  EXPECT_EQ(client->size(), QSize(400, 300));
  EXPECT_EQ(ScreenPixel(client, 385, 285), RGB(255, 0, 0));
}

TEST_F(presenter_test, OwnedAndBorderlessWindows) {
  TWindow* owned = MakeOwned("Owned", style_popup_window, 300, 200, 200, 100);
  ASSERT_NE(owned, nullptr);
  QWidget* owned_frame = FrameOf(owned);
  EXPECT_EQ(owned_frame->parentWidget(), FrameOf(main_));
  // A widget with a parent is normally drawn inside it; this one must be a window of its own that
  // merely belongs to the main window.
  EXPECT_TRUE(owned_frame->isWindow());
  EXPECT_EQ(owned_frame->windowTitle(), "Owned");
  EXPECT_EQ(owned_frame->pos(), QPoint(300, 200));
  EXPECT_EQ(ClientOf(owned)->size(), QSize(owned->ClientWidth(), owned->ClientHeight()));

  auto hover = std::make_unique<TWindow>(owned, "Hover");
  hover->Attr = window_attr{style_popup | style_visible | style_border, 520, 90, 140, 120};
  TWindow* made = app_.MakeWindow(std::move(hover));
  ASSERT_NE(made, nullptr);
  QWidget* hover_frame = FrameOf(made);
  EXPECT_TRUE(hover_frame->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(hover_frame->windowType(), Qt::Tool);
  EXPECT_EQ(hover_frame->geometry(), QRect(520, 90, 140, 120));
  // The border takes one pixel on each side: 140 - 2 = 138 and 120 - 2 = 118. The picture below is
  // checked at its first and last pixel, (0, 0) and (139, 119), for that border.
  EXPECT_EQ(ClientOf(made)->geometry(), QRect(1, 1, 138, 118));
  const QImage shot = hover_frame->grab().toImage();
  EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::black));
  EXPECT_EQ(shot.pixelColor(139, 119), QColor(Qt::black));
  EXPECT_EQ(shot.pixelColor(5, 5), QColor(Qt::white));

  // The core moves the hover window; the user moves the owned one.
  made->MoveWindow(530, 95, 140, 120);
  EXPECT_EQ(hover_frame->pos(), QPoint(530, 95));
  owned_frame->move(310, 220);
  EXPECT_EQ(owned->Attr.X, 310);
  EXPECT_EQ(owned->Attr.Y, 220);

  // Closing the owner takes both off the screen.
  const window_handle owned_handle = owned->HWindow;
  const window_handle hover_handle = made->HWindow;
  // A QPointer turns null when its widget is deleted, so it can be asked safely afterwards.
  // Deletion may come later than closing: at first the widget must only be out of sight, and once
  // the deferred deletions have run it must be gone.
  QPointer<QWidget> watched = hover_frame;
  ASSERT_TRUE(DestroyWindow(owned_handle));
  EXPECT_EQ(app_.FindWindow(hover_handle), nullptr);
  EXPECT_FALSE(watched && watched->isVisible());
  // Deferred deletions normally wait for control to return to an event loop, and the test has none
  // running, so they are delivered by name here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watched.isNull());
}

TEST_F(presenter_test, UserClosesAWindowThroughTheCore) {
  TWindow* owned = MakeOwned("Owned", style_popup_window, 300, 200, 200, 100);
  const window_handle handle = owned->HWindow;
  // Closes the frame as the user would; the window must then be gone from the core too, and the
  // main window must stay.
  FrameOf(owned)->close();
  EXPECT_EQ(app_.FindWindow(handle), nullptr);
  EXPECT_NE(app_.FindWindow(main_->HWindow), nullptr);
}

// Input that arrives while a handler runs waits until the handler has returned.
TEST_F(presenter_test, InputDuringAHandlerWaitsForItsEnd) {
  TWindow* owned = MakeOwned("Owned", style_popup_window, 300, 200, 200, 100);
  const window_handle owned_handle = owned->HWindow;
  bool owned_open_during = false;
  std::vector<std::string> notes_during;
  // Sends a click and a close from inside the handler of "Press", then records what the core has
  // made of them. Neither may have taken effect yet: the owned window is still found, and only the
  // click on "Press" is noted.
  main_->OnPress = [&] {
    QTest::mouseClick(WidgetOf<QPushButton>(main_->Other), Qt::LeftButton);
    FrameOf(owned)->close();
    owned_open_during = app_.FindWindow(owned_handle) != nullptr;
    notes_during = main_->Notes;
  };
  QTest::mouseClick(WidgetOf<QPushButton>(main_->Press), Qt::LeftButton);
  EXPECT_TRUE(owned_open_during);
  EXPECT_EQ(notes_during, std::vector<std::string>{Note(id_press, notify_clicked)});

  // Dropped before more events are served, since the handler uses the owned window, which is about
  // to go.
  main_->OnPress = nullptr;
  // Serves events until the window is gone, for at most two seconds. The click on "Other" was made
  // before the close, so its note has to be there by then as well.
  QTRY_COMPARE_WITH_TIMEOUT(app_.FindWindow(owned_handle), nullptr, 2000);
  EXPECT_EQ(main_->Notes, (std::vector<std::string>{Note(id_press, notify_clicked),
                                                    Note(id_other, notify_clicked)}));
}

// A handler that runs long still shows its changes while it runs.
TEST_F(presenter_test, LongHandlerIsPaintedWhileItRuns) {
  // Counts the label's paint events and returns false, so that they still reach the label. The
  // counter is gone before the fixture takes the widgets down; Qt forgets an event filter when it
  // is destroyed.
  struct paint_counter : QObject {
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++Paints;
      return false;
    }
  } counter;
  QLabel* label = WidgetOf<QLabel>(main_->Label);
  label->installEventFilter(&counter);
  QCoreApplication::processEvents();  // paint what is pending before the run
  int paints_during = 0;
  main_->OnPress = [&] {
    // Starts the count inside the handler, so paints caused by the click on the button do not
    // matter.
    counter.Paints = 0;
    QElapsedTimer running;
    running.start();
    // The loop serves no events itself, so any paint counted must come out of SetText. How many
    // there are depends on the machine, and the check therefore asks only for more than none.
    for (int cycle = 1; running.elapsed() < 200; ++cycle)
      main_->Label->SetText(std::to_string(cycle));
    paints_during = counter.Paints;
  };
  QTest::mouseClick(WidgetOf<QPushButton>(main_->Press), Qt::LeftButton);
  EXPECT_GT(paints_during, 0);
}

struct box_case {
  const char* Name;
  uint16_t Style;
  QMessageBox::StandardButton Click;
  QMessageBox::StandardButtons Buttons;
  QMessageBox::Icon Icon;
  int Answer;
};

TEST_F(presenter_test, MessageBoxShowsCaptionTextButtonsAndReturnsTheAnswer) {
  const box_case cases[] = {
      {"OK", mb_ok, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::NoIcon, id_ok},
      {"Yes", mb_yes_no | mb_icon_question, QMessageBox::Yes, QMessageBox::Yes | QMessageBox::No,
       QMessageBox::Question, id_yes},
      {"No", mb_yes_no | mb_icon_question, QMessageBox::No, QMessageBox::Yes | QMessageBox::No,
       QMessageBox::Question, id_no},
  };
  for (const box_case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::optional<int> answer;
    // MessageBox does not return until the box is answered, so the test cannot click from here;
    // the timer below does it from within the box's own event loop.
    main_->OnPress = [&] {
      answer = MessageBox(main_->HWindow, "Overwrite it?", "Warning", c.Style);
    };
    QString title, text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget* parent = nullptr;
    QTimer answerer;
    // Looks every 10 ms for an open message box and returns if there is none yet. It stops itself
    // before clicking, so one box is not answered twice, and reads everything it needs first,
    // since the click closes the box.
    QObject::connect(&answerer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      answerer.stop();
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      parent = box->parentWidget();
      // Collected as a set of flags, so the order in which the platform arranges the buttons does
      // not matter.
      for (QAbstractButton* button : box->buttons()) buttons |= box->standardButton(button);
      QTest::mouseClick(box->button(c.Click), Qt::LeftButton);
    });
    answerer.start(10);
    QTest::mouseClick(WidgetOf<QPushButton>(main_->Press), Qt::LeftButton);
    // The click on "Press" returns only after the handler and its box are done, so no waiting is
    // needed. An empty answer means that the handler did not get that far.
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, c.Answer);
    EXPECT_EQ(title, "Warning");
    EXPECT_EQ(text, "Overwrite it?");
    EXPECT_EQ(buttons, c.Buttons);
    EXPECT_EQ(icon, c.Icon);
    EXPECT_EQ(parent, FrameOf(main_));
  }
}

}  // namespace
}  // namespace vorn

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // These tests run on the offscreen platform, also when the build lists them.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Made after the platform variable is set, because Qt picks its platform when the application is
  // constructed, and after googletest has taken its own options out of argv. It must exist before
  // any widget is made, and it outlives all the tests.
  QApplication qt(argc, argv);
  return RUN_ALL_TESTS();
}
