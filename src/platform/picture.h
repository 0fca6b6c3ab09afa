// Pictures and movies of a window's pixels: a surface as a PNG (a file, or bytes for the
// clipboard) and surfaces of one size as the frames of an animated GIF that loops forever.
//
// Every picture is exactly the surface: 8-bit RGB, no alpha, no gamma or colour profile, no
// dithering. A GIF frame holds at most 256 colours; a frame with more is refused with an error
// and the movie keeps the frames it has (a window of the workbench draws in a handful of colours).
//
// A movie is playable at every moment: after each frame the file on disk ends with the GIF
// trailer, which the next frame overwrites. A program that crashes, a disk that fills or a window
// that closes before Finish leaves a file that plays every frame that was added; a frame that
// could not be written whole is cut off again.
//
// Errors (a path that cannot be created, a directory, a full disk, a picture too large or with
// no pixels) never throw: each call returns false and says why in one line of text, naming the
// path where there is one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace vorn {

// PNG. EncodePng gives the bytes of the PNG file (what the clipboard or a test takes); WritePng
// writes them to path, replacing what is there, and removes a half-written file again.
bool EncodePng(const surface& pixels, std::vector<uint8_t>* png, std::string* error);
bool WritePng(const surface& pixels, const std::string& path, std::string* error);

// An animated GIF written frame by frame.
//   gif_movie movie;
//   if (!movie.Open(path, width, height, &error)) ...
//   movie.AddFrame(window.Surface(), 40, &error);   // once per picture; 40 ms shown
//   movie.Finish(&error);
// The destructor finishes a movie still open; its error is then lost.
class gif_movie {
 public:
  gif_movie() = default;
  ~gif_movie();
  gif_movie(const gif_movie&) = delete;
  gif_movie& operator=(const gif_movie&) = delete;

  // Creates the file (replacing one that is there) for frames of width x height pixels, and
  // writes the header and the instruction to loop forever. REQUIRES: not open.
  bool Open(const std::string& path, int width, int height, std::string* error);
  // Appends one frame, shown for delay_ms milliseconds (GIF counts in hundredths of a second: the
  // delay is rounded to them, and 0 means as fast as the viewer goes). The frame must have the
  // movie's size and at most 256 colours; its colour table holds exactly its colours, padded to
  // the power of two that GIF asks for. Fails without writing when the movie is not open.
  bool AddFrame(const surface& frame, int delay_ms, std::string* error);
  // Closes the file; the movie can be opened again. A movie that is not open finishes at once.
  bool Finish(std::string* error);

  bool IsOpen() const { return fd_ >= 0; }
  int Frames() const { return frames_; }  // added since Open
  const std::string& Path() const { return path_; }
  int Width() const { return width_; }  // of every frame
  int Height() const { return height_; }

 private:
  // Writes what the encoder gave since the last frame, then the trailer, and steps back over
  // the trailer; on failure cuts the file back to what it was.
  bool Commit(std::string* error);

  int fd_ = -1;
  void* gif_ = nullptr;  // giflib's encoder (a GifFileType), which writes into staged_
  std::string path_;
  int width_ = 0;
  int height_ = 0;
  int frames_ = 0;
  int64_t end_ = 0;               // the file's length without its trailer
  std::vector<uint8_t> staged_;   // encoded but not yet written
  std::vector<uint8_t> indices_;  // one frame as palette indices, kept to save allocations
};

}  // namespace vorn
