// Pictures, movies and charts of the drawing windows, read back by readers of their own: libpng's
// and giflib's decoders, ImageMagick and Python's XML parser. The list of drawing windows, the
// picture keys, the file checks and questions, and every way a movie ends.

#include <gif_lib.h>
#include <png.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "batch/chart.h"
#include "batch/counters.h"
#include "batch/file_table.h"
#include "shell/link_maps.h"
#include "shell/message_channel.h"
#include "shell/patterns_window.h"
#include "shell/pictures.h"
#include "shell/plots_window.h"
#include "shell/session_window.h"
#include "shell/set_windows.h"
#include "shell_test.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// Gives an empty vector when the file cannot be opened or decoded, so a comparison with a
// surface's pixels then fails. w and h stay as the caller set them if the header cannot be read,
// but are set when only the pixel data is bad.
std::vector<rgb> ReadPng(const std::string& path, int* w, int* h) {
  png_image image{};
  // libpng's simplified reader wants a zeroed png_image with its version set; it refuses the
  // structure otherwise.
  image.version = PNG_IMAGE_VERSION;
  std::vector<rgb> out;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  // Chosen between the header and the pixels: libpng then converts whatever the file stores to
  // three 8-bit samples per pixel, which has to match the layout of rgb because the vector's
  // memory is the read buffer.
  image.format = PNG_FORMAT_RGB;
  out.resize(static_cast<size_t>(image.width) * image.height);
  // A row stride of 0 means rows packed without padding, top row first. A failed read may have
  // filled part of the buffer, so the whole of it is dropped.
  if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) out.clear();
  *w = static_cast<int>(image.width);
  *h = static_cast<int>(image.height);
  return out;
}

// Every frame of a GIF as a player shows it: each image giflib reads laid over the frame before
// (the movie's frames after the first hold only what changed); empty when it cannot be read whole.
std::vector<std::vector<rgb>> ReadGifFrames(const std::string& path, int* w = nullptr,
                                            int* h = nullptr) {
  std::vector<std::vector<rgb>> frames;
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (!gif) return frames;
  if (DGifSlurp(gif) == GIF_OK) {
    if (w) *w = gif->SWidth;
    if (h) *h = gif->SHeight;
    // One canvas for the whole file. It is carried from image to image, so pixels that a later
    // image does not cover keep their earlier colour.
    std::vector<rgb> shown(static_cast<size_t>(gif->SWidth) * gif->SHeight);
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      const GifImageDesc& d = image.ImageDesc;
      // The colours come from the image's own table. An image without one paints nothing, yet
      // still adds a frame equal to the one before.
      const ColorMapObject* map = d.ColorMap;
      for (int p = 0; map && p < d.Width * d.Height; ++p) {
        const GifColorType c = map->Colors[image.RasterBits[p]];
        // p runs row by row through the image's own rectangle, which may be smaller than the
        // screen. With Left 10, Top 4 and Width 5, p = 7 is column 2 of row 1 and lands at (12,
        // 5).
        const int x = d.Left + p % d.Width, y = d.Top + p / d.Width;
        // Cuts off an image that reaches past the screen; without this the write would leave the
        // canvas or run over into the next row.
        if (x < gif->SWidth && y < gif->SHeight)
          shown[static_cast<size_t>(y) * gif->SWidth + x] = rgb{c.Red, c.Green, c.Blue};
      }
      // Pushes a copy, as the canvas goes on as the base of the next image.
      frames.push_back(shown);
    }
  }
  // Also frees the images giflib has read, so it comes after the last use of SavedImages, and it
  // runs after a failed DGifSlurp too.
  DGifCloseFile(gif, nullptr);
  return frames;
}

// Runs the command through the shell and collects its standard output as text. Neither a failed
// start nor the exit status is reported: the caller notices by the text not being the expected
// one. Lines longer than the buffer arrive in pieces and are joined again.
std::string Output(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

// What a command writes, byte for byte.
std::vector<uint8_t> BinaryOutput(const std::string& command) {
  // Read with fread and not through Output, because raw pixels contain zero bytes, at which
  // appending a C string would stop.
  std::vector<uint8_t> out;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    uint8_t buffer[4096];
    // A short read is appended with just the bytes it brought; the loop ends on 0, which is the
    // end of the output or a read error.
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.insert(out.end(), buffer, buffer + got);
    pclose(pipe);
  }
  return out;
}

// Gives each test a temporary directory of its own and the windows most of them need. The window
// pointers are not owned and not reset when a window closes, so after Driver().Close() a test may
// compare such a pointer but must not follow it.
class PicturesTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // mkdtemp writes the final name over the X's, so this must be a writable array, and dir_ can
    // be set only afterwards.
    char name[] = "/tmp/vorn_pictures_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  // The order matters: the shell is taken down first, then the small disk is unmounted, and the
  // directory goes last, since a directory that is still a mount point cannot be removed.
  void TearDown() override {
    ShellTest::TearDown();
    // MNT_DETACH takes the mount out of the tree at once, even if a file on it is still open; a
    // plain unmount would fail as busy.
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
    fs::remove_all(dir_);
  }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  // The built-in experiment with its two set windows, a Messages and a Run window.
  void StartBuiltIn() {
    Start();
    messages_ = Open(VornWindow::id_messages, "Messages");
    run_ = Open(VornWindow::id_run, "Run");
    // The input set's window is opened before the output set's, and the tests of the window list
    // rely on that order.
    input_ = OpenSetWindowOf(0);
    output_ = OpenSetWindowOf(1);
    // A fatal assertion in a helper returns from the helper alone; the calling test goes on with
    // its next statement.
    ASSERT_NE(input_, nullptr);
    ASSERT_NE(output_, nullptr);
  }
  // Hides the base class's method of the same name and supplies the Run window, so run_ must have
  // been opened by StartBuiltIn or StartWithA.
  void RunCycles(int n) { ShellTest::RunCycles(run_, std::to_string(n)); }
  std::vector<std::string> MessagesShown() const {
    const auto* list = static_cast<TListBox*>(messages_->Control(MessageWindow::id_list));
    std::vector<std::string> shown;
    for (int i = 0; i < list->GetCount(); ++i) shown.push_back(list->GetString(i));
    return shown;
  }
  // Looks for the text anywhere within a message, so a test can give just the part that matters,
  // such as the system's reason for a failed write.
  bool Told(const std::string& text) const {
    for (const std::string& shown : MessagesShown()) {
      if (shown.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // A tmpfs of size bytes over the test's directory; false when this process may not mount.
  bool MountSmallDisk(const char* size) {
    const std::string options = std::string("size=") + size;
    // The new file system hides whatever the directory held before, so files are to be made after
    // this call. The result is kept because TearDown unmounts only when the mount succeeded.
    mounted_ = mount("tmpfs", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    return mounted_;
  }

  fs::path dir_;
  bool mounted_ = false;
  TWindow* messages_ = nullptr;
  TWindow* run_ = nullptr;
  SetWindow* input_ = nullptr;
  SetWindow* output_ = nullptr;
};

// The table pins the less obvious rules: only a leading dot is replaced, so ".." becomes "_."
// while the dot in "Plot-1_x.y" stays, and an empty title gives "window". In the last row the
// escape \xA9 ends before the t, which is no hex digit, so the title is five bytes long and so is
// the name.
TEST(SafeFileName, KeepsLettersDigitsAndDashesAndReplacesTheRest) {
  const struct {
    const char* Title;
    const char* Name;
  } cases[] = {
      {"OutputSet", "OutputSet"},
      {"Links to OutputSet 37", "Links_to_OutputSet_37"},
      {"a/b\\c:d*e?f", "a_b_c_d_e_f"},
      {"..", "_."},
      {".hidden", "_hidden"},
      {"", "window"},
      {"Plot-1_x.y", "Plot-1_x.y"},
      {"\xC3\xA9t\xC3\xA9", "__t__"},  // UTF-8 bytes each become one '_'
  };
  for (const auto& c : cases) EXPECT_EQ(SafeFileName(c.Title), c.Name) << c.Title;
}

TEST_F(PicturesTest, TheDrawingWindowsAreListedInTheOrderMadeAndLeaveWhenClosed) {
  StartBuiltIn();
  // The application takes the window over and hands back a plain pointer, which serves here to
  // compare with the list.
  auto* map = App().MakeWindow(std::make_unique<LinksToSetWindow>(Main(), "Links to OutputSet 0"));
  ASSERT_NE(map, nullptr);
  // Windows that are not drawing windows are not listed.
  EXPECT_EQ(DrawingWindows(), (std::vector<TWindow*>{input_, output_, map}));
  EXPECT_FALSE(IsDrawingWindow(messages_));
  ASSERT_TRUE(Driver().Close(input_));
  EXPECT_EQ(DrawingWindows(), (std::vector<TWindow*>{output_, map}));
}

// The Session window's "Window:" follows the drawing windows as they open and close, and its
// buttons act on the one chosen.
TEST_F(PicturesTest, TheSessionWindowListsTheDrawingWindowsAndActsOnTheOneChosen) {
  StartBuiltIn();
  TWindow* session = Open(VornWindow::id_session, "Session");
  ASSERT_NE(session, nullptr);
  auto* list = static_cast<TComboBox*>(session->Control(SessionWindow::id_window));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Entries(), (std::vector<std::string>{"InputSet", "OutputSet"}));
  auto* map = App().MakeWindow(std::make_unique<LinksToSetWindow>(Main(), "Links to OutputSet 0"));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(list->Entries(),
            (std::vector<std::string>{"InputSet", "OutputSet", "Links to OutputSet 0"}));
  // OutputSet is entry 1 at this point. Closing InputSet moves it to entry 0, so a selection kept
  // by index instead of by window would end up on the links map.
  ASSERT_TRUE(Driver().Choose(session, SessionWindow::id_window, "OutputSet"));
  ASSERT_TRUE(Driver().Close(input_));
  EXPECT_EQ(list->Entries(), (std::vector<std::string>{"OutputSet", "Links to OutputSet 0"}));
  EXPECT_EQ(list->GetSelIndex(), 0);  // the window chosen stays chosen

  RunCycles(5);
  const std::string picture = PathOf("map.png");
  ASSERT_TRUE(Driver().Type(session, SessionWindow::id_picture_file, picture));
  ASSERT_TRUE(Driver().Press(session, SessionWindow::id_save_picture));
  EXPECT_TRUE(Driver().Boxes().empty());
  int w = 0, h = 0;
  // The links map is open as well, so equal pixels also show that the picture was taken of the
  // window chosen in the list.
  EXPECT_EQ(ReadPng(picture, &w, &h), output_->Surface().Pixels());

  const std::string movie = PathOf("map.gif");
  ASSERT_TRUE(Driver().Type(session, SessionWindow::id_movie_file, movie));
  ASSERT_TRUE(Driver().Type(session, SessionWindow::id_every, "2"));
  ASSERT_TRUE(Driver().Press(session, SessionWindow::id_start_movie));
  RunCycles(6);
  ASSERT_TRUE(Driver().Press(session, SessionWindow::id_stop_movie));
  EXPECT_FALSE(MovieRecording());
  // One frame when the movie starts and one after cycles 2, 4 and 6 make four. identify prints the
  // count once for each image, hence the head -1.
  EXPECT_EQ(Output("identify -format '%n\\n' " + movie + " | head -1"), "4\n");
  EXPECT_TRUE(Driver().Boxes().empty());

  // Bad settings, and a list with nothing chosen, are told.
  ASSERT_TRUE(Driver().Type(session, SessionWindow::id_every, "0"));
  ASSERT_TRUE(Driver().Press(session, SessionWindow::id_start_movie));
  ASSERT_EQ(Driver().Boxes().size(), 1u);
  EXPECT_EQ(Driver().Boxes()[0].Caption, "Error");
  // Boxes pile up in the driver; clearing them lets the next size check count just the box of the
  // next action.
  Driver().ClearBoxes();
  ASSERT_TRUE(Driver().Close(output_));
  ASSERT_TRUE(Driver().Close(map));
  EXPECT_TRUE(list->Entries().empty());
  ASSERT_TRUE(Driver().Press(session, SessionWindow::id_save_picture));
  ASSERT_EQ(Driver().Boxes().size(), 1u);
  EXPECT_EQ(Driver().Boxes()[0].Text, "No window chosen!");
}

// The pictures and the movie each have a file field of their own, prefilled for the window
// chosen as Ctrl+S would name it; the state's "File:" is not theirs, and an empty name is refused
// with the field's name.
TEST_F(PicturesTest, PicturesAndMoviesTakeTheirNamesFromTheirOwnFields) {
  StartBuiltIn();
  RunCycles(3);
  TWindow* session = Open(VornWindow::id_session, "Session");
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(Driver().Text(session, SessionWindow::id_picture_file), "InputSet-3.png");
  EXPECT_EQ(Driver().Text(session, SessionWindow::id_movie_file), "InputSet-3.gif");
  RunCycles(2);
  // Choosing a window fills both names anew with the cycle reached by then, 3 + 2 = 5.
  ASSERT_TRUE(Driver().Choose(session, SessionWindow::id_window, "OutputSet"));
  EXPECT_EQ(Driver().Text(session, SessionWindow::id_picture_file), "OutputSet-5.png");
  EXPECT_EQ(Driver().Text(session, SessionWindow::id_movie_file), "OutputSet-5.gif");
  // A window opening or closing leaves the names of the window still chosen alone.
  ASSERT_TRUE(Driver().Type(session, SessionWindow::id_picture_file, PathOf("mine.png")));
  ASSERT_TRUE(Driver().Close(input_));
  EXPECT_EQ(Driver().Text(session, SessionWindow::id_picture_file), PathOf("mine.png"));

  // The state's field gets another path, so the two checks on existing files tell which field the
  // button read.
  ASSERT_TRUE(Driver().Type(session, SessionWindow::id_file, PathOf("state.png")));
  ASSERT_TRUE(Driver().Press(session, SessionWindow::id_save_picture));
  EXPECT_TRUE(Driver().Boxes().empty());
  EXPECT_TRUE(fs::exists(PathOf("mine.png")));
  EXPECT_FALSE(fs::exists(PathOf("state.png")));

  // The chart button shares the picture's file field, so its box names that field as well.
  const struct {
    int16_t Field;
    int16_t Button;
    const char* Box;
  } empty[] = {
      {SessionWindow::id_picture_file, SessionWindow::id_save_picture,
       "Picture file: no file name given!"},
      {SessionWindow::id_picture_file, SessionWindow::id_save_chart,
       "Picture file: no file name given!"},
      {SessionWindow::id_movie_file, SessionWindow::id_start_movie,
       "Movie file: no file name given!"},
  };
  for (const auto& c : empty) {
    SCOPED_TRACE(c.Box);
    Driver().ClearBoxes();
    ASSERT_TRUE(Driver().Choose(session, SessionWindow::id_window, "OutputSet"));
    ASSERT_TRUE(Driver().Type(session, c.Field, ""));
    ASSERT_TRUE(Driver().Press(session, c.Button));
    ASSERT_EQ(Driver().Boxes().size(), 1u);
    EXPECT_EQ(Driver().Boxes()[0].Text, c.Box);
  }
  EXPECT_FALSE(MovieRecording());
  // A chart saved under the picture's name gets .svg in place of .png, and a name that ends in
  // .svg already is kept.
  EXPECT_EQ(SessionWindow::ChartFileFor("Plot1-40.png"), "Plot1-40.svg");
  EXPECT_EQ(SessionWindow::ChartFileFor("chart.svg"), "chart.svg");
}

// The map views are drawing windows like the set windows: listed, pictured by key and filmed.
// A movie of the Winner map over a run shows the map organising: its frames differ.
TEST_F(PicturesTest, TheMapViewsArePicturedAndFilmedAsEveryDrawingWindow) {
  SetSeed(5u);  // the same map every time: it organises in steps the frames show
  StartBuiltIn();
  // Taken back right after the start and before the first assertion of this test, so an early
  // return cannot leave the fixed seed set.
  SetSeed(std::nullopt);
  const auto [patterns, winners, u] = OpenMapViews("5");
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(DrawingWindows(), (std::vector<TWindow*>{input_, output_, winners, u}));
  EXPECT_FALSE(IsDrawingWindow(patterns));

  RunCycles(4);
  // Ctrl+S saves under a relative name, so the process has to stand in the test's directory. The
  // old path is restored before the result is asserted; a failure would otherwise leave the
  // process in a directory that TearDown removes.
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  const bool saved = Driver().Key(winners, key_letter_s, key_control) &&
                     Driver().Key(u, key_letter_s, key_control);
  fs::current_path(before);
  ASSERT_TRUE(saved);
  int w = 0, h = 0;
  EXPECT_EQ(ReadPng(PathOf("Winner_map_OutputSet-4.png"), &w, &h), winners->Surface().Pixels());
  EXPECT_EQ(ReadPng(PathOf("U-matrix_OutputSet-4.png"), &w, &h), u->Surface().Pixels());
  ASSERT_TRUE(Driver().Key(u, key_letter_c, key_control));
  ASSERT_EQ(Driver().CopiedPictures().size(), 1u);
  EXPECT_EQ(Driver().CopiedPictures()[0].Pixels.Pixels(), u->Surface().Pixels());

  const std::string movie = PathOf("winners.gif");
  ASSERT_TRUE(StartMovie(*winners, movie, movie_settings{5, 40}, Main()));
  RunCycles(200);
  StopMovie();
  const std::vector<std::vector<rgb>> frames = ReadGifFrames(movie);
  // The opening frame plus one for every fifth of 200 cycles: 1 + 200 / 5 = 41.
  ASSERT_EQ(frames.size(), 41u);
  // Cycle 200 is itself a frame's cycle and nothing ran after it, so the last frame must equal
  // what the window shows now.
  EXPECT_EQ(frames.back(), winners->Surface().Pixels());
  // Counts the frames that differ from the one before. A map that jumped once to its final state
  // would give 1; at least 3 shows that it organises in steps.
  int changes = 0;
  for (std::size_t i = 1; i < frames.size(); ++i) changes += frames[i] != frames[i - 1] ? 1 : 0;
  EXPECT_GE(changes, 3);
  EXPECT_NE(frames.front(), frames.back());
}

TEST_F(PicturesTest, ASavedPictureIsTheSurfacePixelForPixel) {
  StartBuiltIn();
  RunCycles(25);
  for (SetWindow* window : {input_, output_}) {
    // The names come out as InputSet.png and OutputSet.png; the second is read again below.
    const std::string path = PathOf(SafeFileName(window->Title()) + ".png");
    ASSERT_TRUE(SavePicture(*window, path, Main()));
    int w = 0, h = 0;
    EXPECT_EQ(ReadPng(path, &w, &h), window->Surface().Pixels());
    EXPECT_EQ(w, window->ClientWidth());
    EXPECT_EQ(h, window->ClientHeight());
  }
  // ImageMagick reads it as the same size and as many colours.
  const std::string path = PathOf("OutputSet.png");
  // The format has no line break and identify adds none, so the expected text ends without one,
  // unlike where the format writes \n.
  EXPECT_EQ(Output("identify -format '%w %h' " + path),
            std::to_string(output_->ClientWidth()) + " " + std::to_string(output_->ClientHeight()));
  EXPECT_TRUE(Driver().Boxes().empty());
}

TEST_F(PicturesTest, SavingAsksBeforeOverwritingAndTellsWhatCannotBeWritten) {
  StartBuiltIn();
  const std::string path = PathOf("there.png");
  // The temporary stream is destroyed at the end of the statement, so the four bytes are on disk
  // before SavePicture looks at the file.
  std::ofstream(path) << "keep";
  // The answer has to be lined up before the call that raises the box.
  Driver().AnswerNextBox(id_no);
  EXPECT_FALSE(SavePicture(*output_, path, Main()));
  ASSERT_EQ(Driver().Boxes().size(), 1u);
  EXPECT_EQ(Driver().Boxes()[0].Text, "    File exists already. \nDo you want to overwrite it?");
  EXPECT_EQ(fs::file_size(path), 4u);
  Driver().AnswerNextBox(id_yes);
  EXPECT_TRUE(SavePicture(*output_, path, Main()));
  EXPECT_GT(fs::file_size(path), 4u);

  const struct {
    std::string Path;
    std::string Told;
  } bad[] = {
      {"", "No filename specified!"},
      {dir_.string(), not_a_file},
      {PathOf("no/such/dir.png"), "cannot create " + PathOf("no/such/dir.png")},
  };
  for (const auto& c : bad) {
    Driver().ClearBoxes();
    EXPECT_FALSE(SavePicture(*output_, c.Path, Main()));
    ASSERT_EQ(Driver().Boxes().size(), 1u) << c.Path;
    // Compares the beginning only, so that a message may go on after the expected words, for
    // instance with a reason.
    EXPECT_EQ(Driver().Boxes()[0].Text.substr(0, c.Told.size()), c.Told);
    EXPECT_EQ(Driver().Boxes()[0].Caption, "Error");
  }
  // The program goes on.
  RunCycles(2);
}

TEST_F(PicturesTest, CtrlCCopiesAndCtrlSSavesUnderTheTitleAndTheCycle) {
  StartBuiltIn();
  RunCycles(7);
  ASSERT_TRUE(Driver().Key(output_, key_letter_c, key_control));
  ASSERT_EQ(Driver().CopiedPictures().size(), 1u);
  EXPECT_EQ(Driver().CopiedPictures()[0].Window, output_->HWindow);
  EXPECT_EQ(Driver().CopiedPictures()[0].Pixels.Pixels(), output_->Surface().Pixels());
  // Not a drawing window, or no Ctrl: nothing.
  ASSERT_TRUE(Driver().Key(messages_, key_letter_c, key_control));
  // The driver returns true for these keys too, so it is the unchanged count of one picture that
  // shows nothing was copied.
  ASSERT_TRUE(Driver().Key(output_, key_letter_c, 0));
  EXPECT_EQ(Driver().CopiedPictures().size(), 1u);

  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  const bool saved = Driver().Key(output_, key_letter_s, key_control);
  fs::current_path(before);
  ASSERT_TRUE(saved);
  int w = 0, h = 0;
  EXPECT_EQ(ReadPng(PathOf("OutputSet-7.png"), &w, &h), output_->Surface().Pixels());
  EXPECT_TRUE(Told("Picture saved as OutputSet-7.png"));
}

TEST_F(PicturesTest, EveryFrameOfAMovieIsTheSurfaceAfterItsCycle) {
  StartBuiltIn();
  const std::string path = PathOf("map.gif");
  // The first frame is the surface as it stands when the movie starts, so it is taken before
  // StartMovie.
  std::vector<std::vector<rgb>> expected{output_->Surface().Pixels()};
  ASSERT_TRUE(StartMovie(*output_, path, movie_settings{3, 40}, Main()));
  // Each poll follows a cycle's refresh: polls 3, 6 and 9 follow the cycles of a frame.
  Driver().DuringPolls([&](int poll) {
    // Cycle 10 adds nothing, which leaves 1 + 3 = 4 frames.
    if (poll % 3 == 0) expected.push_back(output_->Surface().Pixels());
  });
  RunCycles(10);
  // Unhooked as soon as the run is over, since the callback refers to a local vector and a later
  // poll would add to it.
  Driver().DuringPolls(nullptr);
  // Playable while it records (once the frames taken are written), and after it stopped.
  ASSERT_TRUE(FlushMovie());
  // Read while the movie is still open: the file has to be a whole GIF at this moment, or
  // ReadGifFrames would return nothing.
  EXPECT_EQ(ReadGifFrames(path), expected);
  StopMovie();
  EXPECT_FALSE(MovieRecording());
  int w = 0, h = 0;
  EXPECT_EQ(ReadGifFrames(path, &w, &h), expected);
  EXPECT_EQ(w, output_->ClientWidth());
  EXPECT_EQ(h, output_->ClientHeight());
  EXPECT_EQ(Output("identify -format '%n\\n' " + path + " | head -1"), "4\n");
  // ImageMagick lays each image over the one before as a player does, and shows the last frame
  // as the surface after cycle 9, pixel for pixel.
  const std::vector<uint8_t> last =
      BinaryOutput("convert " + path + " -coalesce -delete 0-2 -depth 8 rgb:-");
  // Three bytes for each pixel of the one frame left after frames 0 to 2 are deleted. Checked
  // first because the memcmp below reads that many bytes from both sides.
  ASSERT_EQ(last.size(), expected[3].size() * 3);
  EXPECT_EQ(std::memcmp(last.data(), expected[3].data(), last.size()), 0);
  EXPECT_TRUE(Driver().Boxes().empty());
}

TEST_F(PicturesTest, ClosingTheWindowOrTheProgramFinishesTheMovie) {
  StartBuiltIn();
  const std::string first = PathOf("closed.gif");
  ASSERT_TRUE(StartMovie(*output_, first, movie_settings{1, 100}, Main()));
  RunCycles(4);
  ASSERT_TRUE(Driver().Close(output_));
  EXPECT_FALSE(MovieRecording());
  // One opening frame and one for each of the 4 cycles.
  EXPECT_EQ(ReadGifFrames(first).size(), 5u);
  EXPECT_TRUE(Told("Movie " + first + " ended with 5 frames: its window closed"));

  const std::string second = PathOf("end.gif");
  ASSERT_TRUE(StartMovie(*input_, second, movie_settings{2, 100}, Main()));
  // The refused start must not disturb the movie under way, which the three frames (1 + 4 / 2)
  // read at the end confirm.
  EXPECT_FALSE(StartMovie(*input_, PathOf("another.gif"), movie_settings{}, Main()));
  EXPECT_EQ(Driver().Boxes().back().Text, "A movie is being recorded already: stop it first!");
  RunCycles(4);
  ASSERT_TRUE(Driver().Close(Main()));
  EXPECT_FALSE(MovieRecording());
  EXPECT_EQ(ReadGifFrames(second).size(), 3u);
}

TEST_F(PicturesTest, AFullDiskEndsTheMovieWithTheFramesWrittenAndTheRunGoesOn) {
  StartBuiltIn();
  // Mounting takes privileges that a test run often lacks, so the test is skipped then and does
  // not fail.
  if (!MountSmallDisk("24k")) GTEST_SKIP() << "cannot mount a small tmpfs: " << strerror(errno);
  const std::string path = PathOf("full.gif");
  ASSERT_TRUE(StartMovie(*output_, path, movie_settings{1, 10}, Main()));
  RunCycles(200);
  EXPECT_FALSE(MovieRecording());
  EXPECT_TRUE(Told("No space left on device"));
  // The write that ran out of room must not leave half a frame behind, because ReadGifFrames gives
  // nothing for a file it cannot read to its end.
  const auto frames = ReadGifFrames(path);
  EXPECT_GT(frames.size(), 1u);
  // MovieFrames() still holds the count after the movie has ended, and it counts the frames that
  // are in the file.
  EXPECT_EQ(static_cast<int>(frames.size()), MovieFrames());
  // The counter stands one above the cycles run, so 201 means that all 200 ran although the movie
  // ended on the way.
  EXPECT_EQ(AllCycles, 201);
}

TEST(MovieSettings, AreWholeNumbersWithinRange) {
  movie_settings s;
  // A null result means the settings were accepted; anything else is the refusal. Blanks around a
  // number are allowed, and so is a delay of 0.
  EXPECT_EQ(ReadMovieSettings(" 5 ", "0", &s), nullptr);
  EXPECT_EQ(s.Every, 5);
  EXPECT_EQ(s.DelayMs, 0);
  // GIF keeps a delay as a 16-bit count of hundredths of a second, at most 65535 x 10 = 655350 ms,
  // so 655351 is the first value too large.
  for (const auto& [every, delay] : std::vector<std::pair<const char*, const char*>>{
           {"0", "100"}, {"x", "100"}, {"2.5", "100"}, {"10", "-1"}, {"10", "655351"}, {"", "1"}}) {
    movie_settings t;
    EXPECT_NE(ReadMovieSettings(every, delay, &t), nullptr) << every << " " << delay;
    // 10 is the default, so a refused pair leaves the settings as they were, even where the first
    // number could be read.
    EXPECT_EQ(t.Every, 10);
  }
}

// Charts.

float a_value = 0.0f;

// Runs the test experiment with a single parameter, "a", in place of the built-in one. input_ and
// output_ stay null in these tests.
class ChartTest : public PicturesTest {
 protected:
  void StartWithA() {
    a_value = 0.0f;
    // Both hooks are set before Start, which builds the experiment. The parameter is installed by
    // address, so the value is a global that outlives the experiment.
    on_test_build = [] { InstallParameter("a", &a_value); };
    // A sawtooth: from 0 it reaches 1 after 8 cycles and drops to -1 on the 9th. Eighths are exact
    // in binary, so the value meets 1.0 exactly.
    on_test_run = [] { a_value = a_value >= 1.0f ? -1.0f : a_value + 0.125f; };
    Start(test_experiment);
    messages_ = Open(VornWindow::id_messages, "Messages");
    run_ = Open(VornWindow::id_run, "Run");
  }
  // Uses EXPECT throughout, as the fatal assertions cannot stand in a function that returns a
  // value. The Y range is left as the Plots window offers it.
  PlotWindow* OpenTimePlot(const char* x_upper) {
    TWindow* plots = Open(VornWindow::id_plots, "Plots");
    EXPECT_TRUE(Driver().Type(plots, PlotsWindow::id_name, "a/time"));
    EXPECT_TRUE(Driver().Choose(plots, PlotsWindow::id_parameter, "time"));
    EXPECT_TRUE(Driver().Press(plots, PlotsWindow::id_x));
    EXPECT_TRUE(Driver().Choose(plots, PlotsWindow::id_parameter, "a"));
    EXPECT_TRUE(Driver().Press(plots, PlotsWindow::id_y));
    EXPECT_TRUE(Driver().Type(plots, PlotsWindow::id_min_x, "0"));
    EXPECT_TRUE(Driver().Type(plots, PlotsWindow::id_max_x, x_upper));
    // The count of plots before the press is also the slot the new plot takes; if it has not
    // grown, the plot was refused and null is returned.
    const int before = currentplot;
    EXPECT_TRUE(Driver().Press(plots, PlotsWindow::id_open));
    return currentplot > before ? PlotWinds[before] : nullptr;
  }
};

TEST_F(ChartTest, APlotWindowIsADrawingWindowAndItsChartReadsAsSvg) {
  StartWithA();
  PlotWindow* plot = OpenTimePlot("50");
  ASSERT_NE(plot, nullptr);
  EXPECT_TRUE(IsDrawingWindow(plot));
  // 120 cycles on an X range of 50: the window has started again twice, the chart has them all.
  RunCycles(120);
  EXPECT_EQ(ChartSteps(0), 120);
  EXPECT_EQ(ChartKeptSteps(0), 120);
  const std::string path = PathOf("chart.svg");
  ASSERT_TRUE(SaveChart(*plot, path, Main()));
  // Python's XML parser: the legend names the value, the x axis runs to the last step.
  const std::string check =
      "python3 -c \"import sys, xml.etree.ElementTree as E\n"
      "ns = {'s': 'http://www.w3.org/2000/svg'}\n"
      "root = E.parse(sys.argv[1]).getroot()\n"
      "g = {e.get('id'): e for e in root.iter('{http://www.w3.org/2000/svg}g')}\n"
      "print([t.text for t in g['legend'].findall('s:text', ns)])\n"
      "print([t.text for t in g['x-axis'].findall('s:text', ns)][-2:])\n"
      "print(len(g['y-axis'].findall('s:text', ns)) >= 3, len(g['curves'].findall('s:path', "
      "ns)))\" " +
      path;
  // With 120 steps the last round label on the x axis is 100, and the axis title follows it as the
  // last text. There is one path because one value is bound to Y.
  EXPECT_EQ(Output(check), "['a']\n['100', 'time']\nTrue 1\n");
  // A window that is no plot has no chart.
  TWindow* plots = Driver().Find("Plots");
  EXPECT_FALSE(SaveChart(*plots, PathOf("no.svg"), Main()));
  EXPECT_EQ(Driver().Boxes().back().Text, "No plot window chosen!");
}

TEST_F(ChartTest, PastItsBoundAChartKeepsEverySecondStep) {
  StartWithA();
  ASSERT_NE(OpenTimePlot("100"), nullptr);
  // Steps are fed straight to slot 0, without running that many cycles.
  for (int i = 0; i < chart_points + 10; ++i) KeepChartStep(0);
  EXPECT_EQ(ChartSteps(0), chart_points + 10);
  // Reaching past the bound thins the stored steps to half, and from then on every second one is
  // stored: chart_points / 2 plus 5 of the last 10. ChartSteps goes on counting them all.
  EXPECT_EQ(ChartKeptSteps(0), chart_points / 2 + 5);
}

}  // namespace
}  // namespace vorn
