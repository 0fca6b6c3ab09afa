// The Session window: opened once at a time from the main window's "Session", its rows and the
// labels beside its fields, the seed it shows, and the row layout that groups are added with.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "model/random.h"
#include "shell/session.h"
#include "shell/session_window.h"
#include "shell/timeline.h"
#include "shell/timeline_group.h"
#include "shell_test.h"

namespace vorn {
namespace {

using SessionWindowTest = ShellTest;

// Covers the life of the Session window: a second press while it is open is taken but makes no new
// window and raises no box. SessionWind and sessionwindow_open must change together, on opening
// and on closing.
TEST_F(SessionWindowTest, SessionOpensOneWindowAtATimeAndClosingLetsAnotherOpen) {
  Start();
  // Counted beforehand, so the check doesn't depend on how many windows the shell starts with.
  const std::size_t before = App().Windows().size();
  TWindow* first = Open(VornWindow::id_session, "Session");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(Driver().Press(Main(), VornWindow::id_session));
  EXPECT_EQ(App().Windows().size(), before + 1);
  EXPECT_EQ(Driver().FindAll("Session").size(), 1u);
  EXPECT_EQ(SessionWind, first);
  EXPECT_EQ(sessionwindow_open, 1);
  EXPECT_EQ(first->Parent(), Main());
  EXPECT_EQ(first->Attr.Style, style_popup_window);
  EXPECT_TRUE(Driver().Boxes().empty());

  ASSERT_TRUE(Driver().Close(first));
  EXPECT_EQ(SessionWind, nullptr);
  EXPECT_EQ(sessionwindow_open, 0);
  TWindow* second = Open(VornWindow::id_session, "Session");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(SessionWind, second);

  // Closing the main window has to take the Session window with it and clear both the pointer and
  // the flag, just as closing it directly does.
  ASSERT_TRUE(Driver().Close(Main()));
  EXPECT_EQ(SessionWind, nullptr);
  EXPECT_EQ(sessionwindow_open, 0);
}

// Each field with the static that labels it: on its row, to its left.
TEST_F(SessionWindowTest, TheStateRowsHaveTheirTextsAndEveryFieldItsLabel) {
  Start();
  TWindow* session = Open(VornWindow::id_session, "Session");
  ASSERT_NE(session, nullptr);
  const auto& c = session->Controls();
  ASSERT_GE(c.size(), 6u);  // the state's rows come first, the groups below them
  EXPECT_EQ(c[0]->Kind(), control_kind::static_text);
  EXPECT_EQ(c[0]->Text(), "File:");
  const TControl* file = session->Control(SessionWindow::id_file);
  ASSERT_EQ(c[1].get(), file);
  EXPECT_EQ(file->Kind(), control_kind::edit);
  EXPECT_EQ(file->Text(), "");
  EXPECT_LT(c[0]->Attr.X + c[0]->Attr.W, file->Attr.X);
  EXPECT_LT(c[0]->Attr.Y, file->Attr.Y + file->Attr.H);
  EXPECT_LT(file->Attr.Y, c[0]->Attr.Y + c[0]->Attr.H);

  const struct {
    int16_t Id;
    const char* Text;
  } buttons[] = {{SessionWindow::id_save_state, "Save state"},
                 {SessionWindow::id_load_state, "Load state"},
                 {SessionWindow::id_start_over, "Start over"}};
  int16_t right = 0;
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.Text);
    const TControl* button = session->Control(b.Id);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Kind(), control_kind::button);
    EXPECT_EQ(button->Text(), b.Text);
    EXPECT_TRUE(static_cast<const TButton*>(button)->IsDefault());
    // One row below the field, side by side, inside the window.
    EXPECT_GE(button->Attr.Y, file->Attr.Y + file->Attr.H);
    EXPECT_GT(button->Attr.X, right);
    right = static_cast<int16_t>(button->Attr.X + button->Attr.W);
    EXPECT_LE(right, session->Attr.W - 2 * frame_metrics::border);
  }
  EXPECT_EQ(Driver().Text(session, SessionWindow::id_seed), "Seed: clock");
  // Every field of the groups has its label on its row, to its left, too.
  for (std::size_t i = 6; i < c.size(); ++i) {
    const TControl& field = *c[i];
    if (field.Kind() != control_kind::edit && field.Kind() != control_kind::combo_box) continue;
    SCOPED_TRACE(field.Id());
    const TControl& label = *c[i - 1];
    EXPECT_EQ(label.Kind(), control_kind::static_text);
    EXPECT_LT(label.Attr.X + label.Attr.W, field.Attr.X);
    EXPECT_LT(label.Attr.Y, field.Attr.Y + SessionWindow::field_height);
  }
  // The window ends below its lowest row, with the caption and frame, and every control lies
  // inside it: the whole window fits a screen of 1024 x 768 with room to spare.
  int16_t bottom = 0;
  for (const auto& control : c) {
    SCOPED_TRACE(control->Id());
    bottom = std::max<int16_t>(bottom, control->Attr.Y + (control->Kind() == control_kind::combo_box
                                                              ? SessionWindow::field_height
                                                              : control->Attr.H));
    EXPECT_LE(control->Attr.X + control->Attr.W, session->Attr.W - 2 * frame_metrics::border);
  }
  EXPECT_EQ(session->Attr.H,
            bottom + SessionWindow::margin + frame_metrics::caption + 2 * frame_metrics::border);
  EXPECT_LE(session->Attr.W, 1024 - 200);
  EXPECT_LE(session->Attr.H, 768 - 200);
}

// The state and the timeline fill the left column, the patterns, pictures and movie the right.
TEST_F(SessionWindowTest, TheGroupsStandInTwoColumns) {
  Start();
  TWindow* session = Open(VornWindow::id_session, "Session");
  ASSERT_NE(session, nullptr);
  const struct {
    int16_t Id;
    int Column;
  } fields[] = {{SessionWindow::id_file, 0},
                {SessionWindow::id_seed, 0},
                {id_timeline_slider, 0},
                {id_timeline_undo, 0},
                {SessionWindow::id_patterns, 1},
                {SessionWindow::id_window, 1},
                {SessionWindow::id_picture_file, 1},
                {SessionWindow::id_movie_file, 1},
                {SessionWindow::id_stop_movie, 1}};
  for (const auto& f : fields) {
    SCOPED_TRACE(f.Id);
    const TControl* control = session->Control(f.Id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Attr.X / SessionWindow::column_width, f.Column);
  }
  // The right column begins at the top too.
  EXPECT_LT(session->Control(SessionWindow::id_patterns)->Attr.Y, 60);
}

TEST_F(SessionWindowTest, SavingOverAStateFileAsksFirst) {
  Start();
  TWindow* session = Open(VornWindow::id_session, "Session");
  ASSERT_NE(session, nullptr);
  char dir[] = "/tmp/vorn_session_window_XXXXXX";
  // mkdtemp writes the name it chose over the Xs, so dir has to be a writable array and not a
  // pointer to a literal.
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/there.state";
  {
    std::FILE* f = std::fopen(file.c_str(), "w");
    std::fputs("keep", f);
    std::fclose(f);
  }
  ASSERT_TRUE(Driver().Type(session, SessionWindow::id_file, file));
  // The answer must be waiting before the press, because the question comes up while the press is
  // being handled.
  Driver().AnswerNextBox(id_no);
  ASSERT_TRUE(Driver().Press(session, SessionWindow::id_save_state));
  ASSERT_EQ(Driver().Boxes().size(), 1u);
  EXPECT_EQ(Driver().Boxes()[0].Text, "    File exists already. \nDo you want to overwrite it?");
  // Larger than the four bytes written, so that a file replaced by longer contents would read as
  // more than 4.
  char kept[8] = {};
  std::FILE* f = std::fopen(file.c_str(), "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fread(kept, 1, sizeof kept, f), 4u);
  std::fclose(f);
  // Clears the first question, so that the counts below start from none.
  Driver().ClearBoxes();
  Driver().AnswerNextBox(id_yes);
  ASSERT_TRUE(Driver().Press(session, SessionWindow::id_save_state));
  ASSERT_EQ(Driver().Boxes().size(), 1u);  // the question, and no error after it
  EXPECT_EQ(Driver().Boxes()[0].Caption, "Warning");
  ASSERT_TRUE(Driver().Press(session, SessionWindow::id_load_state));
  // Still just the question: loading raised no box, so the answer Yes did put a readable state in
  // place of "keep".
  EXPECT_EQ(Driver().Boxes().size(), 1u);
  std::remove(file.c_str());
  ::rmdir(dir);
}

TEST_F(SessionWindowTest, TheSeedShownFollowsTheSeedInUse) {
  Start();
  TWindow* session = Open(VornWindow::id_session, "Session");
  ASSERT_NE(session, nullptr);
  SetSeed(4242u);
  // Brings the open window's text up to date with the seed. A window opened later shows the seed
  // without this call, as the end of the test checks.
  ShowSessionSeed();
  EXPECT_EQ(Driver().Text(session, SessionWindow::id_seed), "Seed: 4242");
  ASSERT_TRUE(Driver().Close(session));
  ShowSessionSeed();  // with no window open, nothing to show
  EXPECT_EQ(Driver().Text(Open(VornWindow::id_session, "Session"), SessionWindow::id_seed),
            "Seed: 4242");
  // The seed outlasts the window, as the reopening showed, so it is handed back to the clock here.
  SetSeed(std::nullopt);
}

TEST_F(SessionWindowTest, TheButtonsSaveLoadAndStartOverOrSayWhyNot) {
  Start();
  TWindow* session = Open(VornWindow::id_session, "Session");
  ASSERT_NE(session, nullptr);
  char dir[] = "/tmp/vorn_session_window_XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/session.state";
  // The order matters: loading reads the file that the save before it wrote. That save meets no
  // existing file, so it asks nothing. "Start over" needs no name.
  const struct {
    int16_t Button;
    std::string Name;
    const char* Box;  // the box's text, or null for none
  } cases[] = {
      {SessionWindow::id_save_state, "", "No filename specified!"},
      {SessionWindow::id_load_state, "", "No filename specified!"},
      {SessionWindow::id_save_state, file, nullptr},
      {SessionWindow::id_load_state, file, nullptr},
      {SessionWindow::id_start_over, "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name + " button " + std::to_string(c.Button));
    ASSERT_TRUE(Driver().Type(session, SessionWindow::id_file, c.Name));
    ASSERT_TRUE(Driver().Press(session, c.Button));
    if (c.Box == nullptr) {
      // The message after << is evaluated only when the check fails, and then there is a first box
      // to quote.
      EXPECT_TRUE(Driver().Boxes().empty()) << Driver().Boxes()[0].Text;
    } else {
      ASSERT_EQ(Driver().Boxes().size(), 1u);
      EXPECT_EQ(Driver().Boxes()[0].Caption, "Error");
      EXPECT_EQ(Driver().Boxes()[0].Text, c.Box);
    }
    // Boxes pile up until cleared; one left here would count against the next case.
    Driver().ClearBoxes();
  }
  std::remove(file.c_str());
  ::rmdir(dir);
}

// A window with a group added below the state rows, as later groups are.
class grouped_session : public SessionWindow {
 public:
  // Builds the group in the constructor body, after the state rows that the base class has made.
  // top is taken before the group is added, to mark where the rows above it end. "Stop movie" gets
  // an empty action on purpose, for the press at the end of the test.
  explicit grouped_session(TWindow* parent) : SessionWindow(parent, "Session") {
    top = NextRow();
    AddGroup("Movie");
    every = AddField(400, "Every:", "10", 6);
    window = AddChoice(401, "Window:", 3);
    AddButtons({{402, "Start movie", 100, [this] { ++starts; }}, {403, "Stop movie", 100, {}}});
  }
  int16_t top = 0;
  TEdit* every = nullptr;
  TComboBox* window = nullptr;
  int starts = 0;
};

TEST_F(SessionWindowTest, AGroupGoesBelowTheRowsBeforeItAndTheWindowGrows) {
  Start();
  const int16_t plain_height = SessionWindow(Main(), "Session").Attr.H;
  auto* made = App().MakeWindow(std::make_unique<grouped_session>(Main()));
  ASSERT_NE(made, nullptr);
  const auto& c = made->Controls();
  const std::size_t plain = SessionWindow(Main(), "Session").Controls().size();
  ASSERT_EQ(c.size(), plain + 7u);
  const TControl& title = *c[plain];
  EXPECT_EQ(title.Text(), "Movie");
  EXPECT_GT(title.Attr.Y, made->top);
  const TControl& every_label = *c[plain + 1];
  EXPECT_EQ(every_label.Text(), "Every:");
  EXPECT_GE(made->every->Attr.Y, title.Attr.Y + title.Attr.H);
  EXPECT_EQ(made->every->Text(), "10");
  EXPECT_EQ(made->every->TextLimit(), 6);
  EXPECT_EQ(made->every->Attr.X, SessionWindow::column_width + SessionWindow::field_x);
  EXPECT_EQ(c[plain + 3]->Text(), "Window:");
  EXPECT_GE(made->window->Attr.Y, made->every->Attr.Y + made->every->Attr.H);
  EXPECT_EQ(made->window->ComboKind(), combo_kind::drop_down_list);
  const TControl* start = made->Control(402);
  ASSERT_NE(start, nullptr);
  // The drop-down list may hang over the buttons; the closed field does not.
  EXPECT_GE(start->Attr.Y, made->window->Attr.Y + SessionWindow::field_height);
  EXPECT_EQ(made->Control(403)->Attr.Y, start->Attr.Y);
  // The window is as tall as its taller column.
  EXPECT_EQ(made->Attr.H,
            std::max<int>(plain_height, start->Attr.Y + start->Attr.H + SessionWindow::margin +
                                            frame_metrics::caption + 2 * frame_metrics::border));

  EXPECT_TRUE(Driver().Press(made, 402));
  EXPECT_EQ(made->starts, 1);
  EXPECT_TRUE(Driver().Press(made, 403));  // a button without an action does nothing
  EXPECT_EQ(made->starts, 1);
}

}  // namespace
}  // namespace vorn
