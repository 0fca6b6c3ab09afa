#pragma once
// Pictures and movies of the drawing windows: the windows that draw onto their surface (set
// windows, link maps, plot windows and any other kind that registers), a picture of one as a PNG
// file or on the clipboard, their keys (Ctrl+C, Ctrl+S), and a movie of one as an animated GIF,
// one frame every few cycles.
//
// A picture is the window's client area exactly as its surface holds it, read through PictureOf
// alone, so that a window that draws late is brought up to date there first.
//
// Errors never end the program: outside a run they are told in an "Error" box, during a run (a
// movie's frame) in the Messages list. A movie file is complete after every frame (picture.h), so
// it plays up to its last frame whatever ends it: "Stop movie", its window closing, the main
// window closing, a signal, or the program ending.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace vorn {

// A member of every drawing window's class: the window is on the list from its construction to
// its deletion, and listed while it is made (on screen). Its deletion ends the movie of it.
//   class SetWindow : ... { drawing_window_entry drawing_{*this}; };
class drawing_window_entry {
 public:
  explicit drawing_window_entry(TWindow& window);
  ~drawing_window_entry();
  drawing_window_entry(const drawing_window_entry&) = delete;
  drawing_window_entry& operator=(const drawing_window_entry&) = delete;

 private:
  TWindow& window_;
};

// The drawing windows on screen, in the order they were made (what the "Window:" list shows).
std::vector<TWindow*> DrawingWindows();
bool IsDrawingWindow(const TWindow* window);
// The one door to a drawing window's pixels: its surface, brought up to date first.
const surface& PictureOf(TWindow& window);

// A window title made fit for a file name: every character but ASCII letters, digits, '-', '_'
// and '.' becomes '_', a leading '.' too (no hidden files, no ".."), and an empty title is
// "window". "Links to OutputSet" gives "Links_to_OutputSet".
std::string SafeFileName(std::string_view title);
// What Ctrl+S names the picture: SafeFileName(title) + "-" + the "# All Cycles" count + ".png".
std::string KeyPictureName(const TWindow& window);

// Writes the window's picture as a PNG to path, after the Files window's checks and overwrite
// question (an empty name, a directory or device, "File exists already."); a failure is told in an
// "Error" box owned by owner. True when written.
bool SavePicture(TWindow& window, const std::string& path, TWindow* owner);
// The picture keys of a drawing window: Ctrl+C puts its picture on the clipboard, Ctrl+S saves it
// as KeyPictureName in the working directory and says so in the Messages list. True when the key
// was one of them.
bool TakePictureKey(TWindow& window, const TMessage& msg);

// The movie: at most one at a time.
struct movie_settings {
  int Every = 10;     // cycles from one frame to the next, at least 1
  int DelayMs = 100;  // how long each frame is shown
};
// Reads "Every:" and "Delay (ms):" as typed; a field that is not a whole number within range
// (Every 1 .. 1000000, Delay 0 .. 655350) gives the reason and leaves settings as they are.
const char* ReadMovieSettings(std::string_view every, std::string_view delay,
                              movie_settings* settings);
// Starts recording window into path (the Files window's checks and question first): the first
// frame is its picture now, then one after every Every-th cycle. Refusals and failures are told
// in an "Error" box owned by owner.
bool StartMovie(TWindow& window, const std::string& path, const movie_settings& settings,
                TWindow* owner);
// Finishes the movie being recorded, if any; "Stop movie".
void StopMovie();
bool MovieRecording();
const TWindow* MovieWindow();  // the window being recorded, or null
// Frames in the movie being recorded (taken, some perhaps not yet written), or written in the
// last one.
int MovieFrames();
// Waits until every frame taken is in the file (they are written on a thread of their own); a
// frame that could not be written ends the movie as MovieAfterCycle does. False then.
bool FlushMovie();
// The per-cycle hook, told after every refresh (a run listener): adds a frame when due.
void MovieAfterCycle();

// Start values, for tests: no movie (one being recorded is finished).
void ResetPictures();

}  // namespace vorn
