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

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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
  // movie's size and at most 256 colours; its colour table holds exactly the colours of the image
  // written, padded to the power of two that GIF asks for. Fails without writing when the movie is
  // not open. The first frame is a whole image; each later one is the rectangle in which the
  // picture differs from the frame before, laid over it, so that a player (and a reader that lays
  // each image over the one before) shows every frame as the whole picture.
  bool AddFrame(const surface& frame, int delay_ms, std::string* error);
  // AddFrame in two steps, so that frames can be encoded on several threads and written in
  // order: EncodeFrame gives the bytes of frame as the frame after before (the picture of the
  // frame before it; nullptr for a movie's first) and touches no movie, AddEncoded appends them
  // to this one. The frames must have the movie's size.
  static bool EncodeFrame(const surface& frame, const std::vector<rgb>* before, int delay_ms,
                          std::vector<uint8_t>* bytes, std::string* error);
  bool AddEncoded(const std::vector<uint8_t>& bytes, std::string* error);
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
  int64_t end_ = 0;              // the file's length without its trailer
  std::vector<uint8_t> staged_;  // encoded but not yet written
  std::vector<rgb> previous_;    // the picture of the last frame written
};

// A gif_movie written by threads of its own: AddFrame copies the picture and returns; a few
// threads encode the frames at once (each frame's bytes depend only on its picture and the one
// before) and the frames are written in order, each whole before the next (the file plays after
// every frame written, as gif_movie's does). At most max_queued frames wait; AddFrame waits for
// room beyond that, so no frame is ever dropped. Finish (and the destructor) writes every frame
// that waits, then finishes the file.
//
// A frame that could not be added (a full disk, too many colours) ends the writing: the frames
// after it are not written, and every later AddFrame and Flush returns false with its reason;
// Finish returns false with it only when neither has told it. Width, Height and Path are those
// given to Open.
class queued_gif_movie {
 public:
  static constexpr size_t max_queued = 8;

  queued_gif_movie() = default;
  ~queued_gif_movie();
  queued_gif_movie(const queued_gif_movie&) = delete;
  queued_gif_movie& operator=(const queued_gif_movie&) = delete;

  // As gif_movie::Open, at once; then starts the threads.
  bool Open(const std::string& path, int width, int height, std::string* error);
  // Queues a copy of frame. Fails at once for a frame of another size, when not open, or when an
  // earlier frame could not be added.
  bool AddFrame(const surface& frame, int delay_ms, std::string* error);
  // Waits until every queued frame is written; false as AddFrame when one could not be.
  bool Flush(std::string* error);
  // Writes what waits and finishes the file; false with the first reason a frame or the file
  // gave. The threads wait for the next movie; the destructor ends them.
  bool Finish(std::string* error);

  bool IsOpen() const { return open_; }
  int Frames();  // written since Open
  const std::string& Path() const { return movie_.Path(); }
  int Width() const { return movie_.Width(); }
  int Height() const { return movie_.Height(); }

 private:
  struct queued_frame {
    std::shared_ptr<const surface> Picture;
    std::shared_ptr<const surface> Before;  // the frame's before it; none for the first
    int DelayMs = 0;
    bool Taken = false;    // a thread is encoding it or has
    bool Encoded = false;  // Bytes or Error are there
    bool Ok = false;
    std::vector<uint8_t> Bytes;
    std::string Error;
  };
  void Work();  // each thread's loop: encode the next frame, then write what is ready in order
  // Writes the frames at the front that are encoded, unless another thread is writing.
  // REQUIRES: lock held (released while writing).
  void WriteReady(std::unique_lock<std::mutex>& held);
  // Says why an earlier frame failed and returns false; true when none did. REQUIRES: lock held.
  bool TakeFailure(std::string* error);
  bool Idle() const { return queued_.empty() && !writing_; }  // REQUIRES: lock held

  gif_movie movie_;  // the writing thread's alone while open
  bool open_ = false;
  std::vector<std::thread> threads_;
  std::mutex lock_;
  std::condition_variable changed_;
  // Not yet written, in order; a thread encoding a frame keeps its address.
  std::deque<std::unique_ptr<queued_frame>> queued_;
  std::shared_ptr<const surface> last_;  // the picture queued last since Open
  // Pictures whose memory is used again once nothing else holds them. Every copy of a picture's
  // pointer is made and dropped under the lock, so a count of one there means it is free.
  std::vector<std::shared_ptr<surface>> spare_;
  bool writing_ = false;  // a thread is writing the front frame
  bool stop_ = false;     // the destructor ends the threads
  bool failed_ = false;
  bool told_ = false;    // failure_ was said by AddFrame or Flush
  std::string failure_;  // why a frame failed
  int written_ = 0;
};

}  // namespace vorn
