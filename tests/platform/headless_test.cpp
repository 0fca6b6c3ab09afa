// The headless driver as tests use it: starting, finding windows, acting as the user, message
// boxes.
#include "platform/headless.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform_test.h"

namespace vorn {
namespace {

// A main window that asks a question from its button and keeps the answers.
class asking_window : public TWindow {
 public:
  explicit asking_window(std::string_view title) : TWindow(nullptr, title) {
    // The tests reach these controls by number: 100 is the button they press, 101 the edit whose
    // text "first" they read back.
    MakeChild<TButton>(int16_t{100}, "Ask", 0, 0, 50, 20, true);
    MakeChild<TEdit>(int16_t{101}, "first", 0, 30, 50, 20, int16_t{0});
    OnControl(100, &asking_window::Ask);
  }
  void Ask(TMessage&) {
    // One press shows two boxes in a row, so it uses up two queued answers and adds two entries to
    // answers but one to times.
    answers.push_back(MessageBox(HWindow, "Overwrite?", "Warning", mb_yes_no | mb_icon_question));
    answers.push_back(MessageBox(HWindow, "Done", "Error", mb_ok));
    times.push_back(GetMessageTime());
  }
  std::vector<int> answers;
  std::vector<int32_t> times;
};

class asking_application : public TApplication {
 public:
  asking_application() : TApplication("VORN") {}
  // The window takes the application's name as its title, which is how SetUp finds it by "VORN".
  void InitMainWindow() override { SetMainWindow(std::make_unique<asking_window>(Name())); }
};

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Start comes before Find because the main window has to exist first. A failed ASSERT here
    // keeps the test body from running with a null main_.
    ASSERT_TRUE(driver_.Start());
    main_ = static_cast<asking_window*>(driver_.Find("VORN"));
    ASSERT_NE(main_, nullptr);
  }
  asking_application app_;
  // Declared after app_, which it refers to: members are destroyed in reverse order, so the driver
  // detaches from an application that still exists.
  headless_driver driver_{app_};
  asking_window* main_ = nullptr;
};

TEST_F(HeadlessTest, MessageBoxesTakeQueuedAnswersThenDefaults) {
  // Two presses show four boxes. The first two take id_yes and id_ok from the queue; with the
  // queue empty, the yes/no box gets id_no and the ok box id_ok.
  driver_.AnswerNextBox(id_yes);
  driver_.AnswerNextBox(id_ok);
  ASSERT_TRUE(driver_.Press(main_, 100));
  ASSERT_TRUE(driver_.Press(main_, 100));
  EXPECT_EQ(main_->answers, (std::vector<int>{id_yes, id_ok, id_no, id_ok}));

  const std::vector<shown_box>& boxes = driver_.Boxes();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].Owner, main_->HWindow);
  EXPECT_EQ(boxes[0].Text, "Overwrite?");
  EXPECT_EQ(boxes[0].Caption, "Warning");
  // The style Ask passes, mb_yes_no | mb_icon_question, as a plain number: 0x04 | 0x20 = 0x24.
  // Written so, the check also pins the values of the constants.
  EXPECT_EQ(boxes[0].Style, 0x24);
  EXPECT_EQ(boxes[0].Answer, id_yes);
  EXPECT_EQ(boxes[3].Text, "Done");
  EXPECT_EQ(boxes[3].Caption, "Error");
  EXPECT_EQ(boxes[3].Style, mb_ok);
  EXPECT_EQ(boxes[3].Answer, id_ok);
  driver_.ClearBoxes();
  EXPECT_TRUE(driver_.Boxes().empty());
}

TEST_F(HeadlessTest, UntimedPressesAreASecondApart) {
  driver_.Press(main_, 100);
  driver_.Press(main_, 100);
  ASSERT_EQ(main_->times.size(), 2u);
  // Ask notes the message time once a press, in milliseconds, so one second apart is exactly 1000.
  EXPECT_EQ(main_->times[1] - main_->times[0], 1000);
}

TEST_F(HeadlessTest, MissingWindowOrControlFailsTheCall) {
  EXPECT_FALSE(driver_.Press(main_, 999));
  EXPECT_FALSE(driver_.Press(nullptr, 100));
  // Control 100 exists but is a button, so typing fails; 101 is an edit, so it has no entry to
  // choose, by index or by text.
  EXPECT_FALSE(driver_.Type(main_, 100, "not an edit"));
  EXPECT_FALSE(driver_.Choose(main_, 101, 0));
  EXPECT_FALSE(driver_.Choose(main_, 101, "entry"));
  // A missing control reads as an empty string, just as an empty edit would, so the text alone
  // does not tell the two apart.
  EXPECT_EQ(driver_.Text(main_, 999), "");
  EXPECT_EQ(driver_.Text(main_, 101), "first");
  EXPECT_EQ(driver_.Pixel(nullptr, 0, 0), RGB(255, 255, 255));
  EXPECT_TRUE(driver_.Boxes().empty());
}

TEST_F(HeadlessTest, FindGivesTheNewestWindowWithTheTitle) {
  TWindow* first = app_.MakeWindow(std::make_unique<TWindow>(main_, "Cycles"));
  TWindow* second = app_.MakeWindow(std::make_unique<TWindow>(main_, "Cycles"));
  EXPECT_EQ(driver_.Find("Cycles"), second);
  EXPECT_EQ(driver_.FindAll("Cycles"), (std::vector<TWindow*>{first, second}));
  // The window belongs to the application, so second is not used again once it is closed.
  EXPECT_TRUE(driver_.Close(second));
  EXPECT_EQ(driver_.Find("Cycles"), first);
  EXPECT_EQ(driver_.Find("Plots"), nullptr);
}

TEST_F(HeadlessTest, ClosingTheMainWindowEndsTheLoop) {
  EXPECT_TRUE(driver_.Close(main_));
  EXPECT_EQ(app_.MainWindow(), nullptr);
  // Called after the close, Loop has to return at once with 0 rather than wait for more messages.
  EXPECT_EQ(driver_.Loop(), 0);
}

// A main window whose "Run" button polls while it runs, beside a stop button, a check box and an
// edit.
class polling_window : public TWindow {
 public:
  polling_window() : TWindow(nullptr, "VORN") {
    MakeChild<TButton>(int16_t{1}, "Run", 0, 0, 50, 20, false);
    // SetStops marks the one button that still takes clicks while another handler runs.
    MakeChild<TButton>(int16_t{2}, "Stop", 60, 0, 50, 20, false)->SetStops(true);
    MakeChild<TCheckBox>(int16_t{3}, "Lines", 0, 30, 50, 20);
    MakeChild<TEdit>(int16_t{4}, "", 0, 60, 50, 20, int16_t{0});
    OnControl(1, &polling_window::Run);
  }
  // Polling from inside the handler is what lets the DuringPolls callback act while Run is still
  // busy.
  void Run(TMessage&) { GetApplication()->Poll(); }
};

TEST(HeadlessDriver, TakesClickSaysWhatClickTakesWithAndWithoutAHandlerRunning) {
  TApplication app("VORN");
  headless_driver driver(app);
  app.SetMainWindow(std::make_unique<polling_window>());
  ASSERT_TRUE(driver.Start());
  TWindow* main = app.MainWindow();
  auto takes = [&](int16_t id) { return app.TakesClick(main->HWindow, main->Control(id)); };
  const std::vector<bool> idle{takes(1), takes(2), takes(3), takes(4)};
  // The edit takes no click even when idle; the two buttons and the check box do.
  EXPECT_EQ(idle, (std::vector<bool>{true, true, true, false}));
  std::vector<bool> busy;
  std::vector<bool> clicked;
  // All four controls are asked about before any is pressed, so no press can alter the answers.
  // Were Run's own button to take its nested press, Run would poll again and the lists would grow
  // past four entries.
  driver.DuringPolls([&](int) {
    for (int16_t id = 1; id <= 4; ++id) busy.push_back(takes(id));
    for (int16_t id = 1; id <= 4; ++id) clicked.push_back(driver.Press(main, id));
  });
  ASSERT_TRUE(driver.Press(main, 1));
  EXPECT_EQ(busy, (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(clicked, busy);
  EXPECT_FALSE(app.TakesClick(0, main->Control(1)));
}

TEST_F(HeadlessTest, CopiedPicturesAreRecordedAsTheSurfaceWasThen) {
  auto drawn = std::make_unique<TWindow>(main_, "Picture");
  drawn->Attr.W = 30;
  drawn->Attr.H = 20;
  TWindow* window = app_.MakeWindow(std::move(drawn));
  ASSERT_NE(window, nullptr);
  // Pixel (3, 3) lies in both fills, so the copy must hold the red of the first. Pixel (2, 2) lies
  // above the red, which starts at y = 3, but inside the later blue, so it must still be white in
  // the copy.
  window->Surface().Fill(2, 3, 9, 8, RGB(255, 0, 0));
  ASSERT_TRUE(app_.CopyPicture(window->HWindow));
  window->Surface().Fill(0, 0, 4, 4, RGB(0, 0, 255));
  ASSERT_EQ(driver_.CopiedPictures().size(), 1u);
  const auto& copied = driver_.CopiedPictures()[0];
  EXPECT_EQ(copied.Window, window->HWindow);
  EXPECT_EQ(copied.Pixels.Width(), window->ClientWidth());
  EXPECT_EQ(copied.Pixels.Pixel(3, 3), RGB(255, 0, 0));
  EXPECT_EQ(copied.Pixels.Pixel(2, 2), RGB(255, 255, 255));
  EXPECT_FALSE(app_.CopyPicture(0));
  EXPECT_EQ(driver_.CopiedPictures().size(), 1u);
}

TEST(HeadlessDriver, MessageBoxWithoutBackendAnswersOk) {
  TApplication app("test");
  // With no driver attached the answer is id_ok even for a yes/no box, so a caller must not count
  // on getting id_yes or id_no.
  EXPECT_EQ(MessageBox(0, "text", "Warning", mb_yes_no | mb_icon_question), id_ok);
  {
    headless_driver driver(app);
    EXPECT_EQ(app.Backend(), &driver);
  }
  // A driver that ends leaves no dangling backend behind.
  EXPECT_EQ(app.Backend(), nullptr);
}

TEST(HeadlessDriver, StartFailsWithoutMainWindow) {
  TApplication app("empty");
  headless_driver driver(app);
  // Nothing has set a main window and a plain TApplication makes none, so Start reports failure.
  EXPECT_FALSE(driver.Start());
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// Work posted from other threads runs on the application's thread, in the order posted, never
// inside a handler: a handler's posts wait until it has returned.
TEST_F(HeadlessTest, PostedTasksRunInOrderOnTheApplicationsThreadAndNeverInsideAHandler) {
  // ran and elsewhere need no lock: the workers only post, and the tasks that write them run in
  // RunPosted on this thread.
  std::vector<int> ran;
  const std::thread::id here = std::this_thread::get_id();
  bool elsewhere = false;
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) {
    // i is captured by value in both lambdas because the task runs after the loop has ended.
    workers.emplace_back([&, i] {
      app_.Post([&, i] {
        ran.push_back(i);
        elsewhere = elsewhere || std::this_thread::get_id() != here;
      });
    });
    // Joining each worker before the next one starts fixes the posting order at 0, 1, 2, 3.
    workers.back().join();
  }
  EXPECT_TRUE(ran.empty());
  app_.RunPosted();
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_FALSE(elsewhere);
  // Posted while a handler runs: RunPosted inside it does nothing; its end runs them.
  bool inside_ran = false;
  main_->OnControl(100, [&](TMessage&) {
    app_.Post([&] { ran.push_back(9); });
    app_.RunPosted();
    // ran ends with 3 at this point, so a 9 at its back would mean that the nested RunPosted had
    // run the task.
    inside_ran = ran.back() == 9;
  });
  ASSERT_TRUE(driver_.Press(main_, 100));
  EXPECT_FALSE(inside_ran);
  // No RunPosted follows the press: the task ran when the handler ended, before Press returned.
  EXPECT_EQ(ran.back(), 9);
}

}  // namespace
}  // namespace vorn
