// PNG through libpng's simplified writer (no setjmp: it reports failure by its return value) and
// GIF through giflib's encoder, whose output this file writes to disk itself so that every frame
// lands whole, followed by the trailer.
#include "platform/picture.h"

#include "model/regular_file.h"
#include "platform/gif_lzw.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace vorn {

namespace {

static_assert(sizeof(rgb) == 3, "surface pixels are packed red, green, blue");

constexpr int max_gif_colours = 256;
constexpr uint8_t gif_trailer = 0x3B;  // ';', the last byte of every GIF file

void Say(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::string SystemError(const std::string& what, const std::string& path, int number) {
  return "cannot " + what + " " + path + ": " +
         (number == ENODEV ? "it is no regular file" : std::strerror(number));
}

// Writes all of data at offset; false with errno set when the system takes less.
bool WriteAt(int fd, const uint8_t* data, size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t written = pwrite(fd, data, size, offset);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
    offset += written;
  }
  return true;
}

// Pictures go to regular files only: a directory, device or pipe is refused before anything is
// written (or emptied), and never waited on; what a failed write leaves is the picture's own.
int CreateFile(const std::string& path) { return OpenRegular(path.c_str(), file_access::writing); }

// A rectangle of a frame: what one GIF image of the movie holds.
struct frame_part {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};

bool SameRow(const rgb* a, const rgb* b, int count) {
  return std::memcmp(a, b, static_cast<size_t>(count) * sizeof(rgb)) == 0;
}

// The smallest rectangle that holds every pixel in which now differs from before (two pictures
// of width x height); the top-left pixel alone when they are the same, since a frame needs one.
frame_part ChangedPart(const std::vector<rgb>& now, const std::vector<rgb>& before, int width,
                       int height) {
  const auto row = [width](const std::vector<rgb>& pixels, int y) {
    return pixels.data() + static_cast<size_t>(y) * width;
  };
  int top = 0;
  while (top < height && SameRow(row(now, top), row(before, top), width)) ++top;
  if (top == height) return frame_part{0, 0, 1, 1};
  int bottom = height;  // one past the last row that differs
  while (SameRow(row(now, bottom - 1), row(before, bottom - 1), width)) --bottom;
  int left = width, right = 0;  // the columns that differ: left .. right - 1
  for (int y = top; y < bottom; ++y) {
    const rgb* a = row(now, y);
    const rgb* b = row(before, y);
    int x = 0;
    while (x < left && a[x] == b[x]) ++x;
    left = std::min(left, x);
    int end = width;
    while (end > right && a[end - 1] == b[end - 1]) --end;
    right = std::max(right, end);
  }
  return frame_part{left, top, std::max(right - left, 1), bottom - top};
}

// The distinct colours of a frame in order of first appearance and each pixel's index among them:
// an open-addressed table keyed by the packed colour, with the last colour kept at hand for the
// long runs a window's pictures are made of.
class palette_builder {
 public:
  // The palette indices of the part `part` of frame, row by row; false when it has more than
  // max_gif_colours colours.
  bool Index(const surface& frame, const frame_part& part, std::vector<uint8_t>& indices) {
    indices.resize(static_cast<size_t>(part.Width) * part.Height);
    const std::vector<rgb>& pixels = frame.Pixels();
    uint32_t last_key = 0;
    uint8_t last_index = 0;
    size_t out = 0;
    for (int y = part.Top; y < part.Top + part.Height; ++y) {
      const rgb* row = pixels.data() + static_cast<size_t>(y) * frame.Width() + part.Left;
      for (int x = 0; x < part.Width; ++x) {
        const rgb colour = row[x];
        const uint32_t key =
            0x1000000u | (uint32_t{colour.Red} << 16) | (uint32_t{colour.Green} << 8) | colour.Blue;
        if (key != last_key) {
          const int found = Find(key, colour);
          if (found < 0) return false;
          last_key = key;
          last_index = static_cast<uint8_t>(found);
        }
        indices[out++] = last_index;
      }
    }
    return true;
  }

  const std::vector<GifColorType>& Colours() const { return colours_; }

 private:
  static constexpr size_t slots = 1024;  // four times the colours a frame may hold

  int Find(uint32_t key, rgb colour) {
    size_t slot = (key * 2654435761u) >> 22;
    while (keys_[slot] != 0) {
      if (keys_[slot] == key) return index_[slot];
      slot = (slot + 1) % slots;
    }
    if (colours_.size() == max_gif_colours) return -1;
    keys_[slot] = key;
    index_[slot] = static_cast<uint8_t>(colours_.size());
    colours_.push_back(GifColorType{colour.Red, colour.Green, colour.Blue});
    return index_[slot];
  }

  std::array<uint32_t, slots> keys_{};  // 0: empty; else 0x1RRGGBB
  std::array<uint8_t, slots> index_{};
  std::vector<GifColorType> colours_;
};

int StageOutput(GifFileType* gif, const GifByteType* data, int size) {
  auto* staged = static_cast<std::vector<uint8_t>*>(gif->UserData);
  staged->insert(staged->end(), data, data + size);
  return size;
}

GifFileType* Encoder(void* gif) { return static_cast<GifFileType*>(gif); }

}  // namespace

// ---- PNG ----

bool EncodePng(const surface& pixels, std::vector<uint8_t>* png, std::string* error) {
  png->clear();
  if (pixels.Width() <= 0 || pixels.Height() <= 0) {
    Say(error, "the window has no pixels to picture");
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(pixels.Width());
  image.height = static_cast<png_uint_32>(pixels.Height());
  image.format = PNG_FORMAT_RGB;
  // libpng's default compression, not PNG_IMAGE_FLAG_FAST: a picture is taken once and kept,
  // and the fast one makes a 100 x 100 set's window four times larger (242 KB, not 60 KB) for
  // about half the time (bench/pictures_bench.cpp).
  // Room for the picture stored uncompressed, which libpng never exceeds; cut to size after.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  png->resize(size);
  if (!png_image_write_to_memory(&image, png->data(), &size, 0, pixels.Pixels().data(), 0,
                                 nullptr)) {
    Say(error, std::string("cannot encode the picture as PNG: ") + image.message);
    png_image_free(&image);
    png->clear();
    return false;
  }
  png->resize(size);
  return true;
}

bool WritePng(const surface& pixels, const std::string& path, std::string* error) {
  std::vector<uint8_t> png;
  if (!EncodePng(pixels, &png, error)) return false;
  const int fd = CreateFile(path);
  if (fd < 0) {
    Say(error, SystemError("create", path, errno));
    return false;
  }
  bool written = WriteAt(fd, png.data(), png.size(), 0);
  int number = errno;
  // A file system that writes late may report the full disk only when the file is closed.
  if (close(fd) != 0 && written) {
    written = false;
    number = errno;
  }
  if (written) return true;
  unlink(path.c_str());
  Say(error, SystemError("write", path, number));
  return false;
}

// ---- GIF ----

gif_movie::~gif_movie() { Finish(nullptr); }

bool gif_movie::Open(const std::string& path, int width, int height, std::string* error) {
  if (IsOpen()) {
    Say(error, "a movie is being written to " + path_ + " already");
    return false;
  }
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) {
    Say(error, "a movie of " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels cannot be made");
    return false;
  }
  const int fd = CreateFile(path);
  if (fd < 0) {
    Say(error, SystemError("create", path, errno));
    return false;
  }
  fd_ = fd;
  path_ = path;
  width_ = width;
  height_ = height;
  frames_ = 0;
  end_ = 0;
  staged_.clear();
  int code = 0;
  GifFileType* gif = EGifOpen(&staged_, StageOutput, &code);
  gif_ = gif;
  if (gif) EGifSetGifVersion(gif, true);
  // Version 89a for the delays and the loop; no global colour table, each frame brings its own.
  // The loop is the application extension "NETSCAPE2.0" with a repeat count of 0: forever.
  static const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType forever[] = {1, 0, 0};
  const bool encoded = gif && EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_OK &&
                       EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
                       EGifPutExtensionBlock(gif, sizeof netscape, netscape) == GIF_OK &&
                       EGifPutExtensionBlock(gif, sizeof forever, forever) == GIF_OK &&
                       EGifPutExtensionTrailer(gif) == GIF_OK;
  if (!encoded) {
    Say(error, std::string("cannot start the movie: ") + GifErrorString(gif ? gif->Error : code));
  }
  if (!encoded || !Commit(error)) {
    unlink(path.c_str());
    Finish(nullptr);
    return false;
  }
  return true;
}

bool gif_movie::AddFrame(const surface& frame, int delay_ms, std::string* error) {
  if (!IsOpen()) {
    Say(error, "no movie is being written");
    return false;
  }
  if (frame.Width() != width_ || frame.Height() != height_) {
    Say(error, "the picture is " + std::to_string(frame.Width()) + " x " +
                   std::to_string(frame.Height()) + " pixels, the frames of " + path_ + " are " +
                   std::to_string(width_) + " x " + std::to_string(height_));
    return false;
  }
  std::vector<uint8_t> bytes;
  if (!EncodeFrame(frame, frames_ == 0 ? nullptr : &previous_, delay_ms, &bytes, error)) {
    return false;
  }
  if (!AddEncoded(bytes, error)) return false;
  previous_ = frame.Pixels();
  return true;
}

bool gif_movie::EncodeFrame(const surface& frame, const std::vector<rgb>* before, int delay_ms,
                            std::vector<uint8_t>* bytes, std::string* error) {
  bytes->clear();
  // The first frame is the whole picture; each later one only the rectangle in which it differs
  // from the frame before, laid over that one (DISPOSE_DO_NOT), so every frame still plays as
  // the whole picture. A whole frame every time is the plain rule: the pictures are the same.
  const int width = frame.Width(), height = frame.Height();
  const frame_part part = before == nullptr ? frame_part{0, 0, width, height}
                                            : ChangedPart(frame.Pixels(), *before, width, height);
  palette_builder palette;
  static thread_local std::vector<uint8_t> indices;  // kept to save allocations
  if (!palette.Index(frame, part, indices)) {
    Say(error, "the picture has more than 256 colours, more than a GIF frame can hold");
    return false;
  }
  std::vector<GifColorType> colours = palette.Colours();
  size_t table = 2;  // GIF's smallest colour table
  while (table < colours.size()) table *= 2;
  colours.resize(table, colours.front());

  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = std::clamp((std::max(delay_ms, 0) + 5) / 10, 0, 0xFFFF);
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const size_t extension_size = EGifGCBToExtension(&control, extension);
  // The bytes giflib's EGifPutExtension gives: introducer, label, the block, the terminator.
  bytes->insert(bytes->end(), {0x21, GRAPHICS_EXT_FUNC_CODE, static_cast<uint8_t>(extension_size)});
  bytes->insert(bytes->end(), extension, extension + extension_size);
  bytes->push_back(0);
  // The image itself is written here, not by giflib's EGifPutImageDesc and EGifPutLine, whose
  // bytes AppendGifImageData gives more quickly: the descriptor (its place and size, and a local
  // colour table of 2^bits entries), the table, then the compressed indices.
  int bits = 1;
  while ((size_t{1} << bits) < table) ++bits;
  const auto put16 = [bytes](int value) {
    bytes->push_back(static_cast<uint8_t>(value & 0xFF));
    bytes->push_back(static_cast<uint8_t>(value >> 8));
  };
  bytes->push_back(0x2C);  // ',': an image descriptor
  put16(part.Left);
  put16(part.Top);
  put16(part.Width);
  put16(part.Height);
  bytes->push_back(static_cast<uint8_t>(0x80 | (bits - 1)));
  for (const GifColorType& c : colours) bytes->insert(bytes->end(), {c.Red, c.Green, c.Blue});
  AppendGifImageData(indices.data(), indices.size(), bits, bytes);
  return true;
}

bool gif_movie::AddEncoded(const std::vector<uint8_t>& bytes, std::string* error) {
  if (!IsOpen()) {
    Say(error, "no movie is being written");
    return false;
  }
  staged_.insert(staged_.end(), bytes.begin(), bytes.end());
  if (!Commit(error)) return false;
  ++frames_;
  return true;
}

bool gif_movie::Commit(std::string* error) {
  staged_.push_back(gif_trailer);
  const bool written = WriteAt(fd_, staged_.data(), staged_.size(), end_);
  const int number = errno;
  const size_t body = staged_.size() - 1;
  staged_.clear();
  if (!written) {
    // Back to the movie as it was: its frames and the trailer after them. The trailer's byte lies
    // within what the file had, so no new space is needed for it.
    if (ftruncate(fd_, end_ + 1) == 0) WriteAt(fd_, &gif_trailer, 1, end_);
    Say(error, SystemError("write", path_, number));
    return false;
  }
  end_ += static_cast<int64_t>(body);
  return true;
}

bool gif_movie::Finish(std::string* error) {
  if (!IsOpen()) return true;
  // The file is complete already; giflib's own trailer is not written.
  int code = 0;
  if (gif_) EGifCloseFile(Encoder(gif_), &code);
  gif_ = nullptr;
  staged_.clear();
  const bool closed = close(fd_) == 0;
  const int number = errno;
  fd_ = -1;
  if (!closed) {
    Say(error, SystemError("close", path_, number));
    return false;
  }
  return true;
}

// ---- GIF on threads of their own ----

namespace {

// Frames are encoded on up to four threads at once, one fewer than the processors there are.
size_t EncodingThreads() {
  const unsigned processors = std::thread::hardware_concurrency();
  return std::clamp<size_t>(processors > 1 ? processors - 1 : 1, 1, 4);
}

}  // namespace

queued_gif_movie::~queued_gif_movie() {
  Finish(nullptr);
  {
    std::lock_guard<std::mutex> held(lock_);
    stop_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

bool queued_gif_movie::Open(const std::string& path, int width, int height, std::string* error) {
  if (open_) {
    Say(error, "a movie is being written to " + Path() + " already");
    return false;
  }
  if (!movie_.Open(path, width, height, error)) return false;
  open_ = true;
  std::lock_guard<std::mutex> held(lock_);
  failed_ = false;
  told_ = false;
  failure_.clear();
  written_ = 0;
  last_.reset();
  // The threads serve every movie of this object: started with the first, they wait between them.
  if (threads_.empty()) {
    for (size_t t = EncodingThreads(); t > 0; --t) threads_.emplace_back([this] { Work(); });
  }
  return true;
}

bool queued_gif_movie::TakeFailure(std::string* error) {
  if (!failed_) return true;
  Say(error, failure_);
  told_ = true;
  return false;
}

bool queued_gif_movie::AddFrame(const surface& frame, int delay_ms, std::string* error) {
  if (!open_) {
    Say(error, "no movie is being written");
    return false;
  }
  if (frame.Width() != Width() || frame.Height() != Height()) {
    Say(error, "the picture is " + std::to_string(frame.Width()) + " x " +
                   std::to_string(frame.Height()) + " pixels, the frames of " + Path() + " are " +
                   std::to_string(Width()) + " x " + std::to_string(Height()));
    return false;
  }
  std::unique_lock<std::mutex> held(lock_);
  changed_.wait(held, [this] { return failed_ || queued_.size() < max_queued; });
  if (!TakeFailure(error)) return false;
  std::shared_ptr<surface> copy;
  for (const std::shared_ptr<surface>& spare : spare_) {
    if (spare.use_count() == 1) {
      copy = spare;
      break;
    }
  }
  if (!copy) {
    copy = std::make_shared<surface>();
    // As many as can be held at once: those queued, the one being written and the one before.
    if (spare_.size() < max_queued + 2) spare_.push_back(copy);
  }
  // Copied under the lock: cheap (a memory copy of the pixels), and it keeps the spares simple.
  *copy = frame;
  auto next = std::make_unique<queued_frame>();
  next->Picture = copy;
  next->Before = std::move(last_);
  next->DelayMs = delay_ms;
  last_ = std::move(copy);
  queued_.push_back(std::move(next));
  changed_.notify_all();
  return true;
}

bool queued_gif_movie::Flush(std::string* error) {
  std::unique_lock<std::mutex> held(lock_);
  changed_.wait(held, [this] { return failed_ || Idle(); });
  return TakeFailure(error);
}

int queued_gif_movie::Frames() {
  std::lock_guard<std::mutex> held(lock_);
  return written_;
}

void queued_gif_movie::Work() {
  std::unique_lock<std::mutex> held(lock_);
  for (;;) {
    queued_frame* next = nullptr;
    changed_.wait(held, [&] {
      for (const std::unique_ptr<queued_frame>& frame : queued_) {
        if (!frame->Taken) {
          next = frame.get();
          return true;
        }
      }
      return stop_;
    });
    if (next == nullptr) return;  // stopped, and everything written
    next->Taken = true;
    held.unlock();
    next->Ok =
        gif_movie::EncodeFrame(*next->Picture, next->Before ? &next->Before->Pixels() : nullptr,
                               next->DelayMs, &next->Bytes, &next->Error);
    held.lock();
    next->Encoded = true;
    next->Before.reset();
    WriteReady(held);
  }
}

void queued_gif_movie::WriteReady(std::unique_lock<std::mutex>& held) {
  while (!writing_ && !queued_.empty() && queued_.front()->Encoded) {
    std::unique_ptr<queued_frame> front = std::move(queued_.front());
    queued_.pop_front();
    if (failed_) {  // encoded while an earlier frame failed: never written
      front.reset();
      changed_.notify_all();
      continue;
    }
    writing_ = true;
    held.unlock();
    std::string why;
    const bool added = front->Ok ? movie_.AddEncoded(front->Bytes, &why) : false;
    if (!front->Ok) why = std::move(front->Error);
    held.lock();
    writing_ = false;
    if (added) {
      ++written_;
    } else {
      // The frames after one that failed are not written: the movie ends with what it has.
      // Those being encoded are dropped when they come to the front.
      failed_ = true;
      failure_ = std::move(why);
      std::erase_if(queued_, [](const std::unique_ptr<queued_frame>& f) { return !f->Taken; });
      last_.reset();
    }
    front.reset();  // its pictures let go under the lock
    changed_.notify_all();
  }
}

bool queued_gif_movie::Finish(std::string* error) {
  if (!open_) return true;
  std::unique_lock<std::mutex> held(lock_);
  changed_.wait(held, [this] { return Idle(); });
  open_ = false;
  last_.reset();
  // A failure that AddFrame or Flush told already is not told again.
  if (failed_ && !told_) {
    told_ = true;
    Say(error, failure_);
    movie_.Finish(nullptr);
    return false;
  }
  return movie_.Finish(error);
}

}  // namespace vorn
