// Pictures and movies of a surface, read back by readers of their own: libpng's and giflib's
// decoders and ImageMagick. A movie is read after every frame, after a crash of the program that
// wrote it, and after the disk filled up under it.
#include "platform/picture.h"
#include "platform/gif_lzw.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace vorn {
namespace {

namespace fs = std::filesystem;

// A picture of count colours (when it has as many pixels), each pixel the next colour.
surface Picture(int16_t width, int16_t height, int count, int seed = 0) {
  surface pixels;
  pixels.Resize(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int k = (x + width * y + seed) % count;
      pixels.SetPixel(x, y,
                      rgb{static_cast<uint8_t>(k * 37), static_cast<uint8_t>(k / 7 * 11),
                          static_cast<uint8_t>(255 - k)});
    }
  }
  return pixels;
}

// Colours that do not compress: a pseudo-random red and green in every pixel.
surface Noise(int16_t width, int16_t height, uint32_t& state) {
  surface pixels;
  pixels.Resize(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      state = state * 1103515245u + 12345u;
      const uint8_t k = static_cast<uint8_t>(state >> 24);
      pixels.SetPixel(x, y, rgb{k, static_cast<uint8_t>(k ^ 0x5A), 0});
    }
  }
  return pixels;
}

std::vector<rgb> Decoded(png_image& image, bool ok) {
  std::vector<rgb> out;
  if (!ok) return out;
  image.format = PNG_FORMAT_RGB;
  out.resize(static_cast<size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) out.clear();
  return out;
}

// Creates a directory of its own for the test's files and removes it again.
class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/vorn_picture_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(PictureTest, PngDecodesToTheSurfacePixelForPixel) {
  // More colours than a palette holds, and an odd size.
  const surface pixels = Picture(301, 17, 1000);
  std::vector<uint8_t> png;
  std::string error;
  ASSERT_TRUE(EncodePng(pixels, &png, &error)) << error;
  png_image from_memory{};
  from_memory.version = PNG_IMAGE_VERSION;
  const bool read = png_image_begin_read_from_memory(&from_memory, png.data(), png.size());
  ASSERT_TRUE(read) << from_memory.message;
  EXPECT_EQ(from_memory.width, 301u);
  EXPECT_EQ(from_memory.height, 17u);
  EXPECT_EQ(from_memory.format & PNG_FORMAT_FLAG_ALPHA, 0u);  // RGB as it is, no alpha
  EXPECT_EQ(Decoded(from_memory, read), pixels.Pixels());

  const std::string path = PathOf("set.png");
  ASSERT_TRUE(WritePng(pixels, path, &error)) << error;
  png_image from_file{};
  from_file.version = PNG_IMAGE_VERSION;
  const bool opened = png_image_begin_read_from_file(&from_file, path.c_str());
  ASSERT_TRUE(opened) << from_file.message;
  EXPECT_EQ(Decoded(from_file, opened), pixels.Pixels());
  EXPECT_EQ(fs::file_size(path), png.size());
}

TEST_F(PictureTest, ImageMagickReadsThePngAsTheSurface) {
  const surface pixels = Picture(13, 7, 40);
  const std::string path = PathOf("small.png");
  std::string error;
  ASSERT_TRUE(WritePng(pixels, path, &error)) << error;
  // The path is the test's own (no quote in it); ImageMagick prints one pixel a line:
  // "x,y: (r,g,b)  #RRGGBB  srgb(r,g,b)".
  const std::string command = "convert '" + path + "' txt:- 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> out(popen(command.c_str(), "r"), pclose);
  ASSERT_NE(out, nullptr);
  char line[256];
  int seen = 0;
  while (std::fgets(line, sizeof line, out.get())) {
    if (line[0] == '#') continue;  // the header
    int x = 0, y = 0;
    unsigned colour = 0;
    const char* hash = std::strchr(line, '#');
    ASSERT_TRUE(hash && std::sscanf(line, "%d,%d:", &x, &y) == 2 &&
                std::sscanf(hash + 1, "%6x", &colour) == 1)
        << line;
    const rgb expected = pixels.Pixel(x, y);
    EXPECT_EQ(colour,
              (unsigned{expected.Red} << 16) | (unsigned{expected.Green} << 8) | expected.Blue)
        << "pixel " << x << "," << y;
    ++seen;
  }
  EXPECT_EQ(seen, 13 * 7);
}

// A movie read back with giflib's own reader.
struct read_movie {
  int Error = 0;
  int Width = 0, Height = 0;
  std::vector<std::vector<rgb>> Frames;
  std::vector<std::set<uint32_t>> Palettes;  // the colours each image's table holds
  std::vector<std::array<int, 4>> Images;    // each image's left, top, width and height
  std::vector<int> Delays;                   // hundredths of a second
  bool LoopsForever = false;
};

read_movie ReadGif(const std::string& path) {
  read_movie movie;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &movie.Error);
  if (!gif) return movie;
  if (DGifSlurp(gif) != GIF_OK) {
    movie.Error = gif->Error;
    DGifCloseFile(gif, nullptr);
    return movie;
  }
  movie.Width = gif->SWidth;
  movie.Height = gif->SHeight;
  // giflib keeps the extensions read before an image with that image.
  const SavedImage* first = gif->ImageCount > 0 ? &gif->SavedImages[0] : nullptr;
  for (int i = 0; first && i < first->ExtensionBlockCount; ++i) {
    const ExtensionBlock& block = first->ExtensionBlocks[i];
    if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
        std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && i + 1 < first->ExtensionBlockCount) {
      const ExtensionBlock& count = first->ExtensionBlocks[i + 1];
      movie.LoopsForever =
          count.ByteCount == 3 && count.Bytes[0] == 1 && count.Bytes[1] == 0 && count.Bytes[2] == 0;
    }
  }
  // Each image is laid over the frame before, as a player shows it.
  std::vector<rgb> shown(static_cast<size_t>(movie.Width) * movie.Height);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    std::set<uint32_t> palette;
    for (int p = 0; map && p < d.Width * d.Height; ++p) {
      const GifColorType c = map->Colors[image.RasterBits[p]];
      const int x = d.Left + p % d.Width, y = d.Top + p / d.Width;
      if (x < movie.Width && y < movie.Height)
        shown[static_cast<size_t>(y) * movie.Width + x] = rgb{c.Red, c.Green, c.Blue};
    }
    for (int c = 0; map && c < map->ColorCount; ++c) {
      palette.insert((uint32_t{map->Colors[c].Red} << 16) | (map->Colors[c].Green << 8) |
                     map->Colors[c].Blue);
    }
    std::vector<rgb> pixels = shown;
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    movie.Frames.push_back(std::move(pixels));
    movie.Palettes.push_back(std::move(palette));
    movie.Images.push_back({d.Left, d.Top, d.Width, d.Height});
    movie.Delays.push_back(control.DelayTime);
  }
  DGifCloseFile(gif, nullptr);
  return movie;
}

// The colours of the pixels of a rectangle (left, top, width, height) of a picture.
std::set<uint32_t> ColoursOf(const surface& pixels, const std::array<int, 4>& part) {
  std::set<uint32_t> colours;
  for (int y = part[1]; y < part[1] + part[3]; ++y) {
    for (int x = part[0]; x < part[0] + part[2]; ++x) {
      const rgb c = pixels.Pixel(x, y);
      colours.insert((c.Red << 16) | (c.Green << 8) | c.Blue);
    }
  }
  return colours;
}

// A copy of a picture with the rectangle (left, top, right, bottom) filled with one colour.
surface Changed(surface pixels, int left, int top, int right, int bottom, rgb colour) {
  pixels.Fill(left, top, right, bottom, colour);
  return pixels;
}

TEST_F(PictureTest, GifFramesDecodeToTheSurfacesAndTheFilePlaysAfterEveryFrame) {
  // Frames after the first hold only the rectangle that changed: the same picture again, a
  // small change inside, one at the corners.
  const surface fourth = Picture(40, 30, 17, 2);
  const surface fifth = Changed(fourth, 3, 4, 9, 6, rgb{1, 2, 3});
  const surface sixth = Changed(Changed(fifth, 0, 0, 1, 1, rgb{9, 9, 9}), 39, 29, 40, 30, rgb{});
  const std::vector<surface> frames = {Picture(40, 30, 3),
                                       Picture(40, 30, 256, 5),
                                       Picture(40, 30, 1),
                                       fourth,
                                       fourth,
                                       fifth,
                                       sixth};
  const std::vector<std::array<int, 4>> images = {{0, 0, 40, 30}, {0, 0, 40, 30}, {0, 0, 40, 30},
                                                  {0, 0, 40, 30}, {0, 0, 1, 1},   {3, 4, 6, 2},
                                                  {0, 0, 40, 30}};
  const std::vector<int> delays_ms = {40, 1000, 0, 14, 10, 10, 10};
  const std::vector<int> delays_cs = {4, 100, 0, 1, 1, 1, 1};
  const std::string path = PathOf("run.gif");
  gif_movie movie;
  std::string error;
  ASSERT_TRUE(movie.Open(path, 40, 30, &error)) << error;
  for (size_t f = 0; f < frames.size(); ++f) {
    ASSERT_TRUE(movie.AddFrame(frames[f], delays_ms[f], &error)) << error;
    EXPECT_EQ(movie.Frames(), static_cast<int>(f + 1));
    // Not finished, yet whole: every frame so far, each exactly its surface.
    const read_movie read = ReadGif(path);
    ASSERT_EQ(read.Error, 0) << GifErrorString(read.Error) << " after frame " << f;
    ASSERT_EQ(read.Frames.size(), f + 1);
    for (size_t g = 0; g <= f; ++g) EXPECT_EQ(read.Frames[g], frames[g].Pixels()) << "frame " << g;
  }
  ASSERT_TRUE(movie.Finish(&error)) << error;
  EXPECT_FALSE(movie.IsOpen());

  const read_movie read = ReadGif(path);
  ASSERT_EQ(read.Frames.size(), frames.size());
  EXPECT_EQ(read.Width, 40);
  EXPECT_EQ(read.Height, 30);
  EXPECT_TRUE(read.LoopsForever);
  EXPECT_EQ(read.Delays, delays_cs);
  // Each image is the rectangle that changed, and its table holds the colours there and no
  // other (padded with repeats to a power of two).
  EXPECT_EQ(read.Images, images);
  for (size_t f = 0; f < frames.size(); ++f)
    EXPECT_EQ(read.Palettes[f], ColoursOf(frames[f], images[f])) << "frame " << f;

  // ImageMagick, a reader of its own, sees the same frames.
  const std::string command = "identify -format '%w %h;' '" + path + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> out(popen(command.c_str(), "r"), pclose);
  char said[256] = {};
  ASSERT_NE(std::fgets(said, sizeof said, out.get()), nullptr);
  EXPECT_STREQ(said, "40 30;40 30;40 30;40 30;1 1;6 2;40 30;");
}

int Collect(GifFileType* gif, const GifByteType* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + size);
  return size;
}

// The image data giflib's own encoder gives for indices: its file less the header, the image
// descriptor, the colour table and the trailer.
std::vector<uint8_t> GiflibImageData(const std::vector<uint8_t>& indices, int width, int bits) {
  std::vector<uint8_t> file;
  int code = 0;
  GifFileType* gif = EGifOpen(&file, Collect, &code);
  const int height = static_cast<int>(indices.size()) / width;
  std::vector<GifColorType> colours(size_t{1} << bits, GifColorType{1, 2, 3});
  ColorMapObject* map = GifMakeMapObject(1 << bits, colours.data());
  EXPECT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, nullptr), GIF_OK);
  EXPECT_EQ(EGifPutImageDesc(gif, 0, 0, width, height, false, map), GIF_OK);
  std::vector<uint8_t> line = indices;
  EXPECT_EQ(EGifPutLine(gif, line.data(), static_cast<int>(line.size())), GIF_OK);
  GifFreeMapObject(map);
  EGifCloseFile(gif, &code);
  const size_t start = 13 + 10 + 3 * (size_t{1} << bits);
  return std::vector<uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(start), file.end() - 1);
}

TEST(GifLzw, GivesGiflibsBytes) {
  uint32_t state = 7;
  const auto noise = [&state](int k) {
    state = state * 1103515245u + 12345u;
    return static_cast<uint8_t>((state >> 16) % k);
  };
  const struct {
    const char* What;
    int Bits;
    int Width;
    std::function<uint8_t(int)> Index;  // of pixel i
  } cases[] = {
      {"one pixel", 1, 1, [](int) { return uint8_t{1}; }},
      {"two colours in runs", 1, 300, [](int i) { return static_cast<uint8_t>(i / 7 % 2); }},
      {"a grid of cells", 3, 278,
       [](int i) { return static_cast<uint8_t>(i % 278 % 24 == 0 ? 0 : i / 97 % 6 + 1); }},
      {"noise of 16 colours, the table cleared again and again", 4, 200,
       [&](int) { return noise(16); }},
      {"noise of 256 colours", 8, 256, [&](int) { return noise(256); }},
      {"one colour", 2, 500, [](int) { return uint8_t{3}; }},
      {"one pixel of the last of 256 colours", 8, 1, [](int) { return uint8_t{255}; }},
      {"noise of 32 colours", 5, 300, [&](int) { return noise(32); }},
      {"runs of random colours of 128", 7, 640,
       [&, run = 0, colour = uint8_t{0}](int) mutable {
         if (run-- == 0) run = noise(40), colour = noise(128);
         return colour;
       }},
      {"a wide picture of 256 colours, mostly runs", 8, 5000,
       [&](int i) { return i % 5000 < 4000 ? static_cast<uint8_t>(i / 37 % 256) : noise(256); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<uint8_t> indices(static_cast<size_t>(c.Width) * (c.Width == 1 ? 1 : 150));
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = c.Index(static_cast<int>(i));
    std::vector<uint8_t> ours;
    AppendGifImageData(indices.data(), indices.size(), c.Bits, &ours);
    EXPECT_EQ(ours, GiflibImageData(indices, c.Width, c.Bits));
  }
}

TEST_F(PictureTest, AQueuedMovieWritesEveryFrameInOrderAndFinishWritesWhatWaits) {
  const std::string path = PathOf("queued.gif");
  queued_gif_movie movie;
  std::string error;
  ASSERT_TRUE(movie.Open(path, 30, 20, &error)) << error;
  EXPECT_FALSE(movie.Open(path, 30, 20, &error));
  EXPECT_EQ(error, "a movie is being written to " + path + " already");
  std::vector<surface> frames;
  for (int f = 0; f < 12; ++f) frames.push_back(Picture(30, 20, 2 + f % 5, f));
  for (int f = 0; f < 6; ++f) ASSERT_TRUE(movie.AddFrame(frames[f], 20, &error)) << error;
  // Once flushed, the file plays every frame taken.
  ASSERT_TRUE(movie.Flush(&error)) << error;
  EXPECT_EQ(movie.Frames(), 6);
  read_movie read = ReadGif(path);
  ASSERT_EQ(read.Frames.size(), 6u);
  // Frames queued faster than they are written all land, in order, when the movie finishes.
  for (int f = 6; f < 12; ++f) ASSERT_TRUE(movie.AddFrame(frames[f], 20, &error)) << error;
  EXPECT_FALSE(movie.AddFrame(Picture(31, 20, 2), 20, &error));
  EXPECT_EQ(error, "the picture is 31 x 20 pixels, the frames of " + path + " are 30 x 20");
  ASSERT_TRUE(movie.Finish(&error)) << error;
  EXPECT_FALSE(movie.IsOpen());
  EXPECT_EQ(movie.Frames(), 12);
  read = ReadGif(path);
  ASSERT_EQ(read.Error, 0) << GifErrorString(read.Error);
  ASSERT_EQ(read.Frames.size(), frames.size());
  for (size_t f = 0; f < frames.size(); ++f)
    EXPECT_EQ(read.Frames[f], frames[f].Pixels()) << "frame " << f;
  // A frame the thread cannot add ends the writing; the next call says why.
  ASSERT_TRUE(movie.Open(path, 30, 20, &error)) << error;
  ASSERT_TRUE(movie.AddFrame(Picture(30, 20, 257), 20, &error));
  EXPECT_FALSE(movie.Flush(&error));
  EXPECT_EQ(error, "the picture has more than 256 colours, more than a GIF frame can hold");
  EXPECT_FALSE(movie.AddFrame(Picture(30, 20, 3), 20, &error));
  EXPECT_TRUE(movie.Finish(&error));  // told already
  EXPECT_EQ(ReadGif(path).Frames.size(), 0u);
  EXPECT_FALSE(movie.AddFrame(Picture(30, 20, 3), 20, &error));
  EXPECT_EQ(error, "no movie is being written");
}

TEST_F(PictureTest, AMovieOfACrashedProgramPlaysTheFramesItWrote) {
  const surface first = Picture(20, 10, 5);
  const surface second = Picture(20, 10, 9, 3);
  const std::string path = PathOf("crash.gif");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto* movie = new gif_movie;  // never finished, never deleted
    std::string error;
    if (!movie->Open(path, 20, 10, nullptr) || !movie->AddFrame(first, 50, nullptr) ||
        !movie->AddFrame(second, 50, nullptr)) {
      _exit(1);
    }
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer failed";
  const read_movie read = ReadGif(path);
  ASSERT_EQ(read.Error, 0) << GifErrorString(read.Error);
  ASSERT_EQ(read.Frames.size(), 2u);
  EXPECT_EQ(read.Frames[0], first.Pixels());
  EXPECT_EQ(read.Frames[1], second.Pixels());
  EXPECT_TRUE(read.LoopsForever);
}

TEST_F(PictureTest, AFrameThatCannotBeAddedLeavesTheMovieAsItWas) {
  const std::string path = PathOf("refused.gif");
  gif_movie movie;
  std::string error;
  EXPECT_FALSE(movie.AddFrame(Picture(8, 8, 2), 10, &error));
  EXPECT_EQ(error, "no movie is being written");
  ASSERT_TRUE(movie.Open(path, 30, 20, &error)) << error;
  EXPECT_FALSE(movie.Open(path, 30, 20, &error));
  ASSERT_TRUE(movie.AddFrame(Picture(30, 20, 4), 10, &error)) << error;

  const struct {
    surface Frame;
    std::string Error;
  } cases[] = {
      {Picture(30, 20, 257),
       "the picture has more than 256 colours, more than a GIF frame can hold"},
      {Picture(31, 20, 4), "the picture is 31 x 20 pixels, the frames of " + path + " are 30 x 20"},
  };
  for (const auto& c : cases) {
    error.clear();
    EXPECT_FALSE(movie.AddFrame(c.Frame, 10, &error));
    EXPECT_EQ(error, c.Error);
  }
  EXPECT_EQ(movie.Frames(), 1);
  EXPECT_EQ(ReadGif(path).Frames.size(), 1u);
  ASSERT_TRUE(movie.AddFrame(Picture(30, 20, 256), 10, &error)) << error;
  EXPECT_EQ(ReadGif(path).Frames.size(), 2u);
}

TEST_F(PictureTest, PathsThatCannotBeWrittenAreReportedNotThrown) {
  const surface pixels = Picture(5, 5, 3);
  const std::string missing = PathOf("no/such/dir/x");
  // A pipe is refused before anything is written or emptied, and never waited on.
  const std::string fifo = PathOf("fifo.png");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const struct {
    std::string Path;
    std::string Why;
  } cases[] = {
      {dir_.string(), "it is no regular file"},
      {fifo, "it is no regular file"},
      {missing, "No such file or directory"},
      {"/proc/vorn_picture", "No such file or directory"},  // a file system that makes no files
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    std::string error;
    EXPECT_FALSE(WritePng(pixels, c.Path, &error));
    EXPECT_EQ(error, "cannot create " + c.Path + ": " + c.Why);
    gif_movie movie;
    error.clear();
    EXPECT_FALSE(movie.Open(c.Path, 5, 5, &error));
    EXPECT_EQ(error, "cannot create " + c.Path + ": " + c.Why);
    EXPECT_FALSE(movie.IsOpen());
  }
  std::string error;
  EXPECT_FALSE(WritePng(surface{}, PathOf("empty.png"), &error));
  EXPECT_EQ(error, "the window has no pixels to picture");
  EXPECT_FALSE(fs::exists(PathOf("empty.png")));
}

// A file system of 64 KiB of its own, mounted for the test (which needs the right to mount).
class FullDiskTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    if (mount("tmpfs", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0) {
      GTEST_SKIP() << "cannot mount a small tmpfs (" << std::strerror(errno)
                   << "), so a full disk is not tried";
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
    PictureTest::TearDown();
  }
  bool mounted_ = false;
};

TEST_F(FullDiskTest, AFullDiskEndsTheMovieWithEveryWholeFrameAndLeavesNoHalfPng) {
  // Noise compresses badly: each frame takes some 20 KiB, so the disk is full after a few.
  uint32_t state = 12345;
  auto Frame = [&] { return Noise(200, 100, state); };
  const std::string path = PathOf("full.gif");
  gif_movie movie;
  std::string error;
  ASSERT_TRUE(movie.Open(path, 200, 100, &error)) << error;
  std::vector<surface> written;
  for (int f = 0; f < 20 && error.empty(); ++f) {
    const surface frame = Frame();
    if (movie.AddFrame(frame, 10, &error)) written.push_back(frame);
  }
  EXPECT_EQ(error, "cannot write " + path + ": No space left on device");
  ASSERT_GE(written.size(), 1u);
  ASSERT_LT(written.size(), 20u);
  read_movie read = ReadGif(path);
  ASSERT_EQ(read.Error, 0) << GifErrorString(read.Error);
  ASSERT_EQ(read.Frames.size(), written.size());
  EXPECT_EQ(read.Frames.back(), written.back().Pixels());
  // Still open: another frame fails the same way and changes nothing.
  EXPECT_FALSE(movie.AddFrame(Frame(), 10, &error));
  EXPECT_EQ(ReadGif(path).Frames.size(), written.size());
  EXPECT_TRUE(movie.Finish(&error));
  EXPECT_EQ(ReadGif(path).Frames.size(), written.size());

  // Written on a thread of its own, the movie ends the same way: every frame that was written
  // whole, and the reason with the next frame taken.
  std::filesystem::remove(path);
  queued_gif_movie queued;
  ASSERT_TRUE(queued.Open(path, 200, 100, &error)) << error;
  error.clear();
  int taken = 0;
  while (taken < 40 && queued.AddFrame(Frame(), 10, &error)) ++taken;
  EXPECT_EQ(error, "cannot write " + path + ": No space left on device");
  EXPECT_LT(queued.Frames(), taken);
  EXPECT_TRUE(queued.Finish(&error));
  read = ReadGif(path);
  ASSERT_EQ(read.Error, 0) << GifErrorString(read.Error);
  EXPECT_EQ(static_cast<int>(read.Frames.size()), queued.Frames());
  std::filesystem::remove(path);

  const surface big = Noise(300, 300, state);
  EXPECT_FALSE(WritePng(big, PathOf("full.png"), &error));
  EXPECT_EQ(error, "cannot write " + PathOf("full.png") + ": No space left on device");
  EXPECT_FALSE(fs::exists(PathOf("full.png")));
}

}  // namespace
}  // namespace vorn
