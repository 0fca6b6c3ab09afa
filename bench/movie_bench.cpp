// What a movie costs against the model cycle, timed interleaved in one benchmark: the built-in
// experiment's cycle, one GIF frame of each of its two set windows and of a 100 x 100 set's
// window, and ten cycles through the shell's refresh with and without a movie of the map window
// recording every 10 cycles. Medians in microseconds and the ratios are given as counters.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/builtin_experiment.h"
#include "experiment/experiment.h"
#include "model/model.h"
#include "model/testing.h"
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

double Median(std::vector<double> samples) {
  if (samples.empty()) return 0;
  std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
  return samples[samples.size() / 2];
}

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
  std::vector<double> cycle_us, frame_us[3], ten_without_us, ten_with_us;
  const auto ten_cycles = [] {
    for (int i = 0; i < 10; ++i) {
      Run();
      DoRestOfRun(cycle);
    }
  };
  for (auto _ : state) {
    cycle_us.push_back(MicrosecondsOf([] { Run(); }));
    for (int m = 0; m < 3; ++m) {
      frame_us[m].push_back(
          MicrosecondsOf([&] { movies[m].AddFrame(PictureOf(*windows[m]), 100, nullptr); }));
    }
    ten_without_us.push_back(MicrosecondsOf(ten_cycles));
    std::remove(run_movie.c_str());  // no overwrite question
    if (!StartMovie(*output, run_movie, movie_settings{10, 100}, nullptr)) {
      state.SkipWithError("the movie did not start");
      break;
    }
    ten_with_us.push_back(MicrosecondsOf(ten_cycles));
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
  state.counters["frame_input/cycle"] = Median(frame_us[0]) / cycle;
  state.counters["frame_output/cycle"] = Median(frame_us[1]) / cycle;
  state.counters["frame_100x100/cycle"] = Median(frame_us[2]) / cycle;
  // The movie's whole cost per cycle (its first frame at the start and one after the tenth
  // cycle, every ten cycles) beyond the same cycles without it.
  state.counters["ten_cycles_us"] = Median(ten_without_us);
  state.counters["ten_cycles_movie_us"] = Median(ten_with_us);
  state.counters["movie_every_10_per_cycle/cycle"] =
      (Median(ten_with_us) - Median(ten_without_us)) / 10 / cycle;
  for (int m = 0; m < 3; ++m) {
    movies[m].Finish(nullptr);
    std::remove(TempName(names[m]).c_str());
  }
  std::remove(run_movie.c_str());
  driver.reset();
  app.reset();
  ResetShell();
  ResetModel();
}
BENCHMARK(BM_MovieAgainstCycle)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn
