// The cost of one picture of a set window: a PNG encoded into memory, and one frame added to an
// animated GIF on disk, for the client area of a 10 x 10 set's window (270 x 270 pixels) and of a
// 100 x 100 set's (1438 x 1453). The surfaces are drawn as a set window draws: a light-grey
// background and a grid of black-outlined cells, each holding a red or blue square of random side.
// Each benchmark's counters give the size of what it makes.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/picture.h"
#include "platform/surface.h"

namespace vorn {
namespace {

struct set_shape {
  int Side;      // cells per row and per column
  int16_t W, H;  // the client area in pixels
  int Cell;      // a cell's side in pixels
};

const set_shape shapes[] = {{10, 270, 270, 25}, {100, 1438, 1453, 14}};

const set_shape& ShapeOf(int side) { return side == 10 ? shapes[0] : shapes[1]; }

surface SetPicture(const set_shape& shape, uint32_t seed) {
  constexpr rgb grey{192, 192, 192}, black{0, 0, 0}, red{255, 0, 0}, blue{0, 0, 255};
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> inset(0, shape.Cell / 2), sign(0, 1);
  surface pixels;
  pixels.Resize(shape.W, shape.H);
  pixels.Fill(0, 0, shape.W, shape.H, grey);
  for (int row = 0; row < shape.Side; ++row) {
    for (int column = 0; column < shape.Side; ++column) {
      const int h = 5 + column * shape.Cell, v = 5 + row * shape.Cell;
      const int e = h + shape.Cell + 1, s = v + shape.Cell + 1;
      pixels.Fill(h, v, e, v + 1, black);
      pixels.Fill(h, s - 1, e, s, black);
      pixels.Fill(h, v, h + 1, s, black);
      pixels.Fill(e - 1, v, e, s, black);
      const int in = inset(random);
      if (in < shape.Cell / 2) {
        pixels.Fill(h + in + 1, v + in + 1, e - in - 1, s - in - 1, sign(random) ? red : blue);
      }
    }
  }
  return pixels;
}

void BM_PictureEncodePng(benchmark::State& state) {
  const surface pixels = SetPicture(ShapeOf(static_cast<int>(state.range(0))), 1);
  std::vector<uint8_t> png;
  std::string error;
  for (auto _ : state) {
    if (!EncodePng(pixels, &png, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["bytes"] = static_cast<double>(png.size());
  state.counters["pixels"] = static_cast<double>(pixels.Pixels().size());
}
BENCHMARK(BM_PictureEncodePng)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// Frames alternate between two pictures, as a movie of a running set changes from frame to frame.
void BM_PictureGifFrame(benchmark::State& state) {
  const set_shape& shape = ShapeOf(static_cast<int>(state.range(0)));
  const surface frames[] = {SetPicture(shape, 1), SetPicture(shape, 2)};
  char name[] = "/tmp/vorn_bench_movie_XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) {
    state.SkipWithError("cannot make a file in /tmp");
    return;
  }
  close(fd);
  gif_movie movie;
  std::string error;
  if (!movie.Open(name, shape.W, shape.H, &error)) {
    state.SkipWithError(error.c_str());
    std::remove(name);
    return;
  }
  int frame = 0;
  for (auto _ : state) {
    if (!movie.AddFrame(frames[frame++ % 2], 40, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  movie.Finish(&error);
  std::FILE* file = std::fopen(name, "rb");
  if (file && frame > 0) {
    std::fseek(file, 0, SEEK_END);
    state.counters["bytes/frame"] = static_cast<double>(std::ftell(file)) / frame;
  }
  if (file) std::fclose(file);
  std::remove(name);
}
BENCHMARK(BM_PictureGifFrame)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn
