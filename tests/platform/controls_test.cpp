// The controls: what the program's setters do, and what the user's input does to them.
#include "platform/controls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform_test.h"

namespace vorn {
namespace {

// Drives the controls the way a user and a program would, and checks their state together with the
// notifications their window gets. SetUp fills a window with controls, keeps plain pointers to
// them and then hands the window to the application, so the fixture's tests work on a window
// already made. User input goes through app_ with the window's handle, and its result says whether
// the input was taken; the program's side calls the setters on the control itself. Accepted input
// reaches the handlers set with OnControl, which log to notes_. The last two tests do without the
// fixture: one reads controls that have no parent, the other records in what order the backend and
// the handler hear of a change.
enum : int16_t {
  edit_id = 10,
  limited_id,
  drop_down_id,
  list_id,
  fixed_list_id,
  check_id,
  sorted_id
};

// A window holding one control of each kind that takes input; every notification is logged as
// "<id> <code>".
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main_ = app_.MakeWindow(std::make_unique<TWindow>(nullptr, "main"));
    auto window = std::make_unique<TWindow>(main_, "controls");
    // A limit of 0 means no limit: the typing test puts 300 characters in here and finds them all.
    edit_ = window->MakeChild<TEdit>(edit_id, "", 0, 0, 50, 20, int16_t{0});
    limited_ = window->MakeChild<TEdit>(limited_id, "", 0, 0, 50, 20, int16_t{5});
    drop_down_ =
        window->MakeChild<TComboBox>(drop_down_id, 0, 0, 50, 60, combo_kind::drop_down, int16_t{4});
    list_ = window->MakeChild<TListBox>(list_id, 0, 0, 50, 60);
    fixed_list_ = window->MakeChild<TComboBox>(fixed_list_id, 0, 0, 50, 60,
                                               combo_kind::drop_down_list, int16_t{0});
    check_ = window->MakeChild<TCheckBox>(check_id, "Check", 0, 0, 50, 20);
    // The trailing true makes this list sorted; the other combo boxes keep the order of adding.
    sorted_ = window->MakeChild<TComboBox>(sorted_id, 0, 0, 50, 60, combo_kind::drop_down,
                                           int16_t{39}, true);
    // sorted_id is left out, so nothing done to the sorted box shows up in notes_.
    for (int16_t id : {edit_id, limited_id, drop_down_id, list_id, fixed_list_id, check_id}) {
      // The handler captures the fixture and not the window, so it stays good when the window's
      // ownership moves to the application below.
      window->OnControl(id, [this](TMessage& msg) {
        notes_.push_back(std::to_string(msg.WParam) + " " + std::to_string(msg.NotifyCode()));
      });
    }
    // Three entries give the valid indexes 0 to 2, which makes 3 the first index out of range in
    // the tests.
    for (const char* entry : {"zero", "one", "two"}) {
      list_->AddString(entry);
      fixed_list_->AddString(entry);
    }
    // Ownership passes to the application here and the local pointer is empty afterwards, so the
    // tests go through window_. The check after it ends the setup before a null window could be
    // asked for its handle.
    window_ = app_.MakeWindow(std::move(window));
    ASSERT_NE(window_, nullptr);
    handle_ = window_->HWindow;
  }

  // Must build the same text as the handler in SetUp, or no expected note would match.
  std::string Note(int16_t id, notification code) {
    return std::to_string(id) + " " + std::to_string(code);
  }

  TApplication app_{"test"};
  TWindow* main_ = nullptr;
  TWindow* window_ = nullptr;
  window_handle handle_ = 0;
  TEdit* edit_ = nullptr;
  TEdit* limited_ = nullptr;
  TComboBox* drop_down_ = nullptr;
  TListBox* list_ = nullptr;
  TComboBox* fixed_list_ = nullptr;
  TCheckBox* check_ = nullptr;
  TComboBox* sorted_ = nullptr;
  std::vector<std::string> notes_;
};

TEST_F(ControlsTest, TypingIsCutToTheTextLimit) {
  EXPECT_TRUE(app_.Type(handle_, limited_, "abcdefgh", 1));
  EXPECT_EQ(limited_->Text(), "abcde");
  // Typing replaces the whole text and does not append: after "abcde" the field holds just "abc".
  EXPECT_TRUE(app_.Type(handle_, limited_, "abc", 2));
  EXPECT_EQ(limited_->Text(), "abc");
  EXPECT_TRUE(app_.Type(handle_, edit_, std::string(300, 'x'), 3));
  EXPECT_EQ(edit_->Text().size(), 300u);
  // The field of a drop-down box has a limit of its own, 4 here, so "typed" becomes "type".
  EXPECT_TRUE(app_.Type(handle_, drop_down_, "typed", 4));
  EXPECT_EQ(drop_down_->Text(), "type");
  // One note per call of Type, whether or not the text was cut, and the combo box reports its
  // field with the same code as an edit control.
  EXPECT_EQ(notes_,
            (std::vector<std::string>{
                Note(limited_id, notify_edit_change), Note(limited_id, notify_edit_change),
                Note(edit_id, notify_edit_change), Note(drop_down_id, notify_edit_change)}));
  // Texts are UTF-8: the limit counts characters, and a character is never cut in two.
  EXPECT_TRUE(app_.Type(handle_, limited_, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", 5));
  // These letters take two bytes each, so the five that are kept fill ten bytes; a limit counted
  // in bytes would have stopped inside the third.
  EXPECT_EQ(limited_->Text(), "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5");  // 5 of 6 letters
  EXPECT_TRUE(app_.Type(handle_, limited_, "ab\xE2\x82\xAC\xF0\x9F\x98\x80xyz", 6));
  // Characters of one, three and four bytes count alike: two letters, the two long ones and the x
  // make five characters in ten bytes.
  EXPECT_EQ(limited_->Text(), "ab\xE2\x82\xAC\xF0\x9F\x98\x80x");
  notes_.clear();
  // The program itself is not held to the limit.
  limited_->SetText("longer than five");
  EXPECT_EQ(limited_->Text(), "longer than five");
}

TEST_F(ControlsTest, InputThatDoesNotFitTheControlIsDropped) {
  EXPECT_FALSE(app_.Type(handle_, fixed_list_, "typed", 1));  // its field is not typed in
  EXPECT_FALSE(app_.Type(handle_, check_, "typed", 1));
  EXPECT_FALSE(app_.Click(handle_, edit_, 1));
  EXPECT_FALSE(app_.Select(handle_, edit_, 0, 1));
  // The two indexes just outside the range 0 to 2, one on either side.
  EXPECT_FALSE(app_.Select(handle_, list_, 3, 1));
  EXPECT_FALSE(app_.Select(handle_, list_, -1, 1));
  EXPECT_FALSE(app_.DoubleClick(handle_, list_, 3, 1));
  // A combo box takes a selection but no double click, even on an entry that exists.
  EXPECT_FALSE(app_.DoubleClick(handle_, fixed_list_, 0, 1));
  // Refused input leaves no trace: no notification, no text and no selection.
  EXPECT_TRUE(notes_.empty());
  EXPECT_EQ(fixed_list_->Text(), "");
  EXPECT_EQ(list_->GetSelIndex(), -1);
}

TEST_F(ControlsTest, CheckBoxClickTogglesAndNotifies) {
  EXPECT_TRUE(app_.Click(handle_, check_, 1));
  EXPECT_TRUE(check_->GetCheck());
  EXPECT_TRUE(app_.Click(handle_, check_, 2));
  EXPECT_FALSE(check_->GetCheck());
  EXPECT_EQ(notes_, (std::vector<std::string>{Note(check_id, notify_clicked),
                                              Note(check_id, notify_clicked)}));
}

TEST_F(ControlsTest, DoubleClickSelectsFirstThenReportsTheDoubleClick) {
  EXPECT_TRUE(app_.DoubleClick(handle_, list_, 1, 1));
  EXPECT_EQ(list_->GetSelIndex(), 1);
  // A double click on an entry not yet selected is two events, and the handler for the second
  // already sees the new selection.
  EXPECT_EQ(notes_, (std::vector<std::string>{Note(list_id, notify_sel_change),
                                              Note(list_id, notify_dbl_click)}));
  notes_.clear();
  // On the entry already selected only the double click is reported.
  EXPECT_TRUE(app_.DoubleClick(handle_, list_, 1, 2));
  EXPECT_EQ(notes_, std::vector<std::string>{Note(list_id, notify_dbl_click)});
}

TEST_F(ControlsTest, DoubleClickGoesNowhereWhenTheSelectionHandlerClosesTheWindow) {
  // This handler takes the place of the one from SetUp for the same id, which is why the notes
  // below hold the bare code without the id.
  window_->OnControl(list_id, [this](TMessage& msg) {
    notes_.push_back(std::to_string(msg.NotifyCode()));
    DestroyWindow(handle_);
  });
  // The selection was delivered, so the call still reports success. The double click that would
  // follow has to be dropped, as its window went away inside the first handler.
  EXPECT_TRUE(app_.DoubleClick(handle_, list_, 2, 1));
  EXPECT_EQ(notes_, std::vector<std::string>{std::to_string(notify_sel_change)});
  EXPECT_EQ(app_.FindWindow(handle_), nullptr);
}

TEST_F(ControlsTest, SelectingAComboEntryFillsItsField) {
  EXPECT_TRUE(app_.Select(handle_, fixed_list_, 2, 1));
  EXPECT_EQ(fixed_list_->GetSelIndex(), 2);
  EXPECT_EQ(fixed_list_->Text(), "two");
  EXPECT_EQ(notes_, std::vector<std::string>{Note(fixed_list_id, notify_sel_change)});
  EXPECT_EQ(fixed_list_->SetSelIndex(0), 0);
  EXPECT_EQ(fixed_list_->Text(), "zero");
  // An index out of range gives -1 and also empties the field, so the text of the former entry
  // does not stay behind.
  EXPECT_EQ(fixed_list_->SetSelIndex(7), -1);
  EXPECT_EQ(fixed_list_->Text(), "");
}

TEST_F(ControlsTest, SortedListKeepsByteOrder) {
  // AddString returns where the entry landed, not how many there are: "alpha" also gets 0, because
  // it goes in front of "beta".
  EXPECT_EQ(sorted_->AddString("beta"), 0);
  EXPECT_EQ(sorted_->AddString("alpha"), 0);
  EXPECT_EQ(sorted_->AddString("gamma"), 2);
  EXPECT_EQ(sorted_->AddString("Zeta"), 0);  // capitals sort before small letters
  // "Zeta" and "alpha" come before it, hence 2; a longer text sorts after the text it begins with.
  EXPECT_EQ(sorted_->AddString("alpha2"), 2);
  EXPECT_EQ(sorted_->Entries(),
            (std::vector<std::string>{"Zeta", "alpha", "alpha2", "beta", "gamma"}));
  EXPECT_EQ(sorted_->FindExact("beta"), 3);
  EXPECT_EQ(sorted_->FindExact("Beta"), -1);
  // An unsorted list keeps the order entries were added in.
  EXPECT_EQ(list_->Entries(), (std::vector<std::string>{"zero", "one", "two"}));
}

TEST_F(ControlsTest, SelectionFollowsItsEntryWhenOneIsInsertedBefore) {
  sorted_->AddString("m");
  sorted_->SetSelIndex(0);
  // "a" goes in at 0 and pushes "m" to 1. An index left at 0 would now point at "a".
  sorted_->AddString("a");
  EXPECT_EQ(sorted_->GetSelIndex(), 1);
  EXPECT_EQ(sorted_->GetString(sorted_->GetSelIndex()), "m");
  sorted_->ClearList();
  EXPECT_EQ(sorted_->GetCount(), 0);
  EXPECT_EQ(sorted_->GetSelIndex(), -1);
  // Asking for an entry that does not exist gives an empty string.
  EXPECT_EQ(sorted_->GetString(0), "");
}

TEST(ControlText, GetTextCopiesAtMostOneLessThanTheBuffer) {
  TStatic text(nullptr, -1, "Hello", 0, 0, 10, 10);
  char buffer[8];
  // A buffer of 4 holds three characters and the closing zero; the result counts the characters
  // only.
  EXPECT_EQ(text.GetText(buffer, 4), 3);
  EXPECT_STREQ(buffer, "Hel");
  EXPECT_EQ(text.GetText(buffer, 1), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(text.GetText(buffer, 8), 5);
  EXPECT_STREQ(buffer, "Hello");

  TListBox list(nullptr, 1, 0, 0, 10, 10);
  // -1 tells "nothing selected" apart from 0, which means that no characters were copied.
  EXPECT_EQ(list.GetSelString(buffer, 8), -1);
  list.AddString("entry");
  list.SetSelIndex(0);
  EXPECT_EQ(list.GetSelString(buffer, 3), 2);
  EXPECT_STREQ(buffer, "en");
}

TEST(ControlChanges, BackendHearsOfChangesOnlyOnceTheWindowIsMade) {
  TApplication app("test");
  event_log log;
  recording_driver driver(app, log);
  TWindow* main = app.MakeWindow(std::make_unique<TWindow>(nullptr, "main"));
  auto window = std::make_unique<TWindow>(main, "later");
  TStatic* label = window->MakeChild<TStatic>(int16_t{7}, "a", 0, 0, 10, 10);
  TListBox* list = window->MakeChild<TListBox>(int16_t{8}, 0, 0, 10, 10);
  label->SetText("before");
  list->AddString("before");
  label->SetGeometry(1, 2, 3, 4);
  TWindow* made = app.MakeWindow(std::move(window));
  // Drops whatever was logged up to here, so the log checked below starts after the making of the
  // window.
  log.clear();

  label->SetText("after");
  list->AddString("after");
  list->SetSelIndex(1);
  // One line per setter call: the list reports adding the entry and selecting it separately.
  EXPECT_EQ(log, (event_log{"control 7", "control 8", "control 8"}));
  // The user's input reports the change before the parent hears of it.
  log.clear();
  made->OnControl(8, [&log](TMessage&) { log.push_back("handler"); });
  // "before" is entry 0 while entry 1 is selected, so this is a real change of selection.
  EXPECT_TRUE(driver.Choose(made, 8, "before"));
  EXPECT_EQ(log, (event_log{"control 8", "handler"}));
  EXPECT_EQ(driver.Text(made, 8), "before");
}

}  // namespace
}  // namespace vorn
