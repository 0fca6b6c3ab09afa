// The drawing windows' list, their pictures and keys, and the movie recorder.
#include "shell/pictures.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>

#include "batch/chart.h"
#include "batch/counters.h"
#include "platform/picture.h"
#include "shell/boxes.h"
#include "shell/files_window.h"
#include "shell/message_channel.h"
#include "shell/run_listeners.h"

namespace vorn {

namespace {

// Every drawing window from construction to deletion; DrawingWindows lists the made ones.
std::vector<TWindow*>& Listed() {
  static std::vector<TWindow*> windows;
  return windows;
}

// Said in the Messages list, or on the standard error when no Messages window is open to take it.
void Tell(const std::string& text) {
  if (!TellInMessages(text.c_str())) std::fprintf(stderr, "%s\n", text.c_str());
}

// The one movie, and what it records.
struct movie_recorder {
  // Encoded and written on a thread of its own, so that a run pays only for copying each frame.
  queued_gif_movie Movie;
  TWindow* Window = nullptr;  // null when no movie is being recorded
  movie_settings Settings;
  int SinceFrame = 0;  // cycles since the last frame
  int Frames = 0;
  surface Fitted;  // a frame cut or padded to the movie's size, when the window has been resized

  // The frame to add: the picture, or, for a window whose size changed since the movie began,
  // the picture's top-left part on white, in the movie's size.
  const surface& FrameOf(const surface& picture) {
    const int w = Movie.Width(), h = Movie.Height();
    if (picture.Width() == w && picture.Height() == h) return picture;
    Fitted.Resize(static_cast<int16_t>(w), static_cast<int16_t>(h));
    Fitted.Fill(0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h), rgb{255, 255, 255});
    const int cw = std::min<int>(w, picture.Width()), ch = std::min<int>(h, picture.Height());
    for (int y = 0; y < ch; ++y) {
      for (int x = 0; x < cw; ++x) Fitted.SetPixel(x, y, picture.Pixel(x, y));
    }
    return Fitted;
  }

  bool AddFrame(std::string* why) {
    if (!Movie.AddFrame(FrameOf(PictureOf(*Window)), Settings.DelayMs, why)) return false;
    ++Frames;
    SinceFrame = 0;
    return true;
  }

  // Ends the movie; reason, when given, is said with the file's name and its frames.
  void End(const char* reason) {
    const std::string path = Movie.Path();
    std::string why;
    // Every frame queued is written first.
    const bool finished = Movie.Finish(&why);
    Frames = Movie.Frames();
    Window = nullptr;
    if (!finished) {
      Tell(why);
    } else if (reason != nullptr) {
      Tell("Movie " + path + " ended with " + std::to_string(Frames) + " frames: " + reason);
    }
  }
};

movie_recorder& Recorder() {
  static movie_recorder recorder;
  return recorder;
}

// A whole decimal number within [low, high].
bool ReadWhole(std::string_view text, int low, int high, int* value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  int read = 0;
  const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), read);
  if (text.empty() || fault != std::errc() || end != text.data() + text.size() || read < low ||
      read > high)
    return false;
  *value = read;
  return true;
}

}  // namespace

// ---- the drawing windows ----

drawing_window_entry::drawing_window_entry(TWindow& window) : window_(window) {
  Listed().push_back(&window);
}

drawing_window_entry::~drawing_window_entry() {
  std::erase(Listed(), &window_);
  movie_recorder& recorder = Recorder();
  if (recorder.Window == &window_) recorder.End("its window closed");
}

std::vector<TWindow*> DrawingWindows() {
  std::vector<TWindow*> made;
  for (TWindow* window : Listed()) {
    if (window->IsMade()) made.push_back(window);
  }
  // In the order they were made: handles are handed out in increasing order.
  std::stable_sort(made.begin(), made.end(),
                   [](const TWindow* a, const TWindow* b) { return a->HWindow < b->HWindow; });
  return made;
}

bool IsDrawingWindow(const TWindow* window) {
  return window != nullptr && window->IsMade() &&
         std::find(Listed().begin(), Listed().end(), window) != Listed().end();
}

// Every kind draws eagerly today, so its surface is up to date; a kind that draws only when seen
// brings it up to date here.
const surface& PictureOf(TWindow& window) { return window.Surface(); }

// ---- pictures ----

std::string SafeFileName(std::string_view title) {
  std::string name(title);
  for (char& c : name) {
    const bool fit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_' || c == '.';
    if (!fit) c = '_';
  }
  if (name.empty()) return "window";
  if (name.front() == '.') name.front() = '_';
  return name;
}

std::string KeyPictureName(const TWindow& window) {
  return SafeFileName(window.Title()) + "-" + std::to_string(ShownAllCycles()) + ".png";
}

bool SavePicture(TWindow& window, const std::string& path, TWindow* owner) {
  if (!MayWriteFile(path.c_str(), owner, true)) return false;
  std::string why;
  if (WritePng(PictureOf(window), path, &why)) return true;
  ErrorBox(owner != nullptr ? owner->HWindow : 0, why);
  return false;
}

bool TakePictureKey(TWindow& window, const TMessage& msg) {
  if (msg.Message != msg_key_down || (msg.LParam & key_control) == 0 || !IsDrawingWindow(&window))
    return false;
  if (msg.WParam == key_letter_c) {
    TApplication* app = window.GetApplication();
    if (app == nullptr || !app->CopyPicture(window.HWindow)) {
      Tell("The picture of " + window.Title() + " could not be put on the clipboard");
    }
    return true;
  }
  if (msg.WParam == key_letter_s) {
    // No question here: the name holds the cycle, so it names a new picture unless the same
    // picture was saved before.
    const std::string name = KeyPictureName(window);
    std::string why;
    if (WritePng(PictureOf(window), name, &why)) {
      Tell("Picture saved as " + name);
    } else {
      Tell(why);
    }
    return true;
  }
  return false;
}

// ---- the movie ----

const char* ReadMovieSettings(std::string_view every, std::string_view delay,
                              movie_settings* settings) {
  movie_settings read;
  if (!ReadWhole(every, 1, 1000000, &read.Every))
    return "Every: a whole number of cycles from 1 to 1000000!";
  if (!ReadWhole(delay, 0, 655350, &read.DelayMs))
    return "Delay (ms): a whole number of milliseconds from 0 to 655350!";
  *settings = read;
  return nullptr;
}

bool StartMovie(TWindow& window, const std::string& path, const movie_settings& settings,
                TWindow* owner) {
  const window_handle owner_handle = owner != nullptr ? owner->HWindow : 0;
  movie_recorder& recorder = Recorder();
  if (recorder.Window != nullptr) {
    ErrorBox(owner_handle, "A movie is being recorded already: stop it first!");
    return false;
  }
  if (!IsDrawingWindow(&window)) {
    ErrorBox(owner_handle, "No drawing window chosen!");
    return false;
  }
  if (!MayWriteFile(path.c_str(), owner, true)) return false;
  const surface& picture = PictureOf(window);
  std::string why;
  if (!recorder.Movie.Open(path, picture.Width(), picture.Height(), &why)) {
    ErrorBox(owner_handle, why);
    return false;
  }
  recorder.Window = &window;
  recorder.Settings = settings;
  recorder.Settings.Every = std::max(settings.Every, 1);
  recorder.Frames = 0;
  if (!recorder.AddFrame(&why)) {
    recorder.End(nullptr);
    ErrorBox(owner_handle, why);
    return false;
  }
  return true;
}

void StopMovie() {
  if (Recorder().Window != nullptr) Recorder().End(nullptr);
}

bool MovieRecording() { return Recorder().Window != nullptr; }
const TWindow* MovieWindow() { return Recorder().Window; }
int MovieFrames() { return Recorder().Frames; }

bool FlushMovie() {
  movie_recorder& recorder = Recorder();
  if (recorder.Window == nullptr) return true;
  std::string why;
  if (recorder.Movie.Flush(&why)) return true;
  Tell(why);
  recorder.End("the frame could not be added");
  return false;
}

void MovieAfterCycle() {
  movie_recorder& recorder = Recorder();
  if (recorder.Window == nullptr) return;
  if (!recorder.Window->IsMade()) {
    recorder.End("its window closed");
    return;
  }
  if (++recorder.SinceFrame < recorder.Settings.Every) return;
  std::string why;
  if (!recorder.AddFrame(&why)) {
    Tell(why);
    recorder.End("the frame could not be added");
  }
}

namespace {
// The movie recorder listens to every run a person makes, for the program's whole life.
const bool listening = (ListenToRuns({.Refreshed = &MovieAfterCycle}), true);
}  // namespace

void ResetPictures() { StopMovie(); }

}  // namespace vorn
