// What a movie costs against the model cycle, timed interleaved in one benchmark: the built-in
// experiment's cycle, one GIF frame of each of its two set windows and of a 100 x 100 set's
// window (encoded and written at once, as the recorder's thread does), and ten cycles through
// the shell's refresh with and without a movie of the map window recording every 10 cycles
// (started within the time), and a hundred cycles with and without one going all along. Medians
// in microseconds and the ratios are given as counters.

#include <benchmark/benchmark.h>

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/builtin_experiment.h"
#include "batch/counters.h"
#include "experiment/experiment.h"
#include "in_turn.h"
#include "model/model.h"
#include "model/testing.h"
#include "platform/gif_lzw.h"
#include "platform/headless.h"
#include "platform/picture.h"
#include "shell/main_window.h"
#include "shell/pictures.h"
#include "shell/run_windows.h"
#include "shell/set_windows.h"
#include "shell/testing.h"

namespace vorn {
namespace {

using bench_clock = std::chrono::steady_clock;

template <class Work>
double MicrosecondsOf(Work&& work) {
  const auto start = bench_clock::now();
  work();
  return std::chrono::duration<double, std::micro>(bench_clock::now() - start).count();
}

std::string TempName(const char* what) {
  return "/tmp/vorn_movie_bench_" + std::to_string(getpid()) + "_" + what + ".gif";
}

void BM_MovieAgainstCycle(benchmark::State& state) {
  ResetModel();
  ResetShell();
  auto app = std::make_unique<VORN>("VORN", builtin_experiment);
  auto driver = std::make_unique<headless_driver>(*app);
  driver->Start();
  driver->Press(app->MainWindow(), VornWindow::id_cycles);
  SetWindow* input = OpenSetWindowOf(0);
  SetWindow* output = OpenSetWindowOf(1);
  MakeSet("Big", 100, 100);
  SetWindow* big = OpenSetWindowOf(2);
  if (input == nullptr || output == nullptr || big == nullptr) {
    state.SkipWithError("a set window did not open");
    return;
  }
  // The 100 x 100 set's cells as the map's learning leaves them: a spread of outputs.
  set* s = SetArray[2];
  for (int i = 0; i < s->Length; ++i) s->Members[i]->Output = static_cast<float>(i % 17) / 8 - 1;
  ShowUnitsOutputSq(s);

  gif_movie movies[3];
  SetWindow* windows[3] = {input, output, big};
  const char* names[3] = {"input", "output", "big"};
  std::string why;
  for (int m = 0; m < 3; ++m) {
    const surface& picture = PictureOf(*windows[m]);
    if (!movies[m].Open(TempName(names[m]), picture.Width(), picture.Height(), &why)) {
      state.SkipWithError(why.c_str());
      return;
    }
  }
  const std::string run_movie = TempName("run");
  std::vector<double> cycle_us, frame_us[3], whole_us[3], ten_without_us, ten_with_us,
      run_without_us, run_with_us;
  const auto ten_cycles = [] {
    for (int i = 0; i < 10; ++i) {
      Run();
      DoRestOfRun(cycle);
    }
  };
  for (auto _ : state) {
    cycle_us.push_back(MicrosecondsOf([] { Run(); }));
    for (int m = 0; m < 3; ++m) {
      // A frame after the first holds what changed since the frame before; the first of a
      // movie, timed in a movie of its own, the whole picture.
      frame_us[m].push_back(
          MicrosecondsOf([&] { movies[m].AddFrame(PictureOf(*windows[m]), 100, nullptr); }));
      gif_movie first;
      const surface& picture = PictureOf(*windows[m]);
      first.Open(TempName("first"), picture.Width(), picture.Height(), nullptr);
      whole_us[m].push_back(MicrosecondsOf([&] { first.AddFrame(picture, 100, nullptr); }));
      first.Finish(nullptr);
    }
    ten_without_us.push_back(MicrosecondsOf(ten_cycles));
    std::remove(run_movie.c_str());  // no overwrite question
    if (!StartMovie(*output, run_movie, movie_settings{10, 100}, nullptr)) {
      state.SkipWithError("the movie did not start");
      break;
    }
    ten_with_us.push_back(MicrosecondsOf(ten_cycles));
    StopMovie();
    // A long run with the movie going: frames keep coming every ten cycles, so the thread that
    // writes them must keep up or the run waits for room in its queue. The movie starts before
    // and ends after the time taken (its end writes what still waits).
    run_without_us.push_back(MicrosecondsOf([&] {
      for (int k = 0; k < 10; ++k) ten_cycles();
    }));
    std::remove(run_movie.c_str());
    StartMovie(*output, run_movie, movie_settings{10, 100}, nullptr);
    run_with_us.push_back(MicrosecondsOf([&] {
      for (int k = 0; k < 10; ++k) ten_cycles();
    }));
    StopMovie();
    // A movie grows without end otherwise; each keeps a few hundred frames at most.
    for (int m = 0; m < 3; ++m) {
      if (movies[m].Frames() >= 200) {
        movies[m].Finish(nullptr);
        const surface& picture = PictureOf(*windows[m]);
        movies[m].Open(TempName(names[m]), picture.Width(), picture.Height(), nullptr);
      }
    }
  }
  const double cycle = Median(cycle_us);
  state.counters["cycle_us"] = cycle;
  state.counters["frame_input_us"] = Median(frame_us[0]);
  state.counters["frame_output_us"] = Median(frame_us[1]);
  state.counters["frame_100x100_us"] = Median(frame_us[2]);
  state.counters["whole_frame_input/cycle"] = Median(whole_us[0]) / cycle;
  state.counters["whole_frame_output/cycle"] = Median(whole_us[1]) / cycle;
  state.counters["whole_frame_100x100/cycle"] = Median(whole_us[2]) / cycle;
  state.counters["frame_input/cycle"] = Median(frame_us[0]) / cycle;
  state.counters["frame_output/cycle"] = Median(frame_us[1]) / cycle;
  state.counters["frame_100x100/cycle"] = Median(frame_us[2]) / cycle;
  // The movie's whole cost per cycle (its first frame at the start and one after the tenth
  // cycle, every ten cycles) beyond the same cycles without it.
  state.counters["ten_cycles_us"] = Median(ten_without_us);
  state.counters["ten_cycles_movie_us"] = Median(ten_with_us);
  state.counters["movie_every_10_per_cycle/cycle"] =
      (Median(ten_with_us) - Median(ten_without_us)) / 10 / cycle;
  state.counters["hundred_cycles_us"] = Median(run_without_us);
  state.counters["hundred_cycles_movie_us"] = Median(run_with_us);
  state.counters["movie_every_10_long_run_per_cycle/cycle"] =
      (Median(run_with_us) - Median(run_without_us)) / 100 / cycle;
  for (int m = 0; m < 3; ++m) {
    movies[m].Finish(nullptr);
    std::remove(TempName(names[m]).c_str());
  }
  std::remove(run_movie.c_str());
  std::remove(TempName("first").c_str());
  driver.reset();
  app.reset();
  ResetShell();
  ResetModel();
}
BENCHMARK(BM_MovieAgainstCycle)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

int Collect(GifFileType* gif, const GifByteType* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + size);
  return size;
}

// The image data of one whole frame of the OutputSet window (its palette indices, 16 colours)
// by our encoder beside giflib's EGifPutLine, the plain way the same bytes are made, interleaved.
void BM_GifImageDataAgainstGiflib(benchmark::State& state) {
  ResetModel();
  ResetShell();
  auto app = std::make_unique<VORN>("VORN", builtin_experiment);
  auto driver = std::make_unique<headless_driver>(*app);
  driver->Start();
  SetWindow* output = OpenSetWindowOf(1);
  if (output == nullptr) {
    state.SkipWithError("the set window did not open");
    return;
  }
  for (int i = 0; i < 50; ++i) Run();
  UpdateSetWindows();
  const surface& picture = PictureOf(*output);
  // The picture's colours in order of first appearance, as the movie's palette has them.
  std::vector<rgb> colours;
  std::vector<uint8_t> indices;
  for (const rgb& c : picture.Pixels()) {
    auto found = std::find(colours.begin(), colours.end(), c);
    if (found == colours.end()) found = colours.insert(colours.end(), c);
    indices.push_back(static_cast<uint8_t>(found - colours.begin()));
  }
  int bits = 1;
  while ((size_t{1} << bits) < colours.size()) ++bits;
  std::vector<double> ours_us, giflib_us;
  std::vector<uint8_t> ours, theirs;
  std::vector<GifColorType> table(size_t{1} << bits, GifColorType{0, 0, 0});
  for (auto _ : state) {
    ours.clear();
    ours_us.push_back(
        MicrosecondsOf([&] { AppendGifImageData(indices.data(), indices.size(), bits, &ours); }));
    theirs.clear();
    giflib_us.push_back(MicrosecondsOf([&] {
      int code = 0;
      GifFileType* gif = EGifOpen(&theirs, Collect, &code);
      ColorMapObject* map = GifMakeMapObject(1 << bits, table.data());
      EGifPutScreenDesc(gif, picture.Width(), picture.Height(), 8, 0, nullptr);
      EGifPutImageDesc(gif, 0, 0, picture.Width(), picture.Height(), false, map);
      EGifPutLine(gif, indices.data(), static_cast<int>(indices.size()));
      GifFreeMapObject(map);
      EGifCloseFile(gif, &code);
    }));
  }
  state.counters["pixels"] = static_cast<double>(indices.size());
  state.counters["ours_us"] = Median(ours_us);
  state.counters["giflib_us"] = Median(giflib_us);
  state.counters["giflib/ours"] = Median(giflib_us) / Median(ours_us);
  driver.reset();
  app.reset();
  ResetShell();
  ResetModel();
}
BENCHMARK(BM_GifImageDataAgainstGiflib)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn
