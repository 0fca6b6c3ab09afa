// The data map's options in their command-line spelling, and the schedules.
#include "experiment/data_map_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace vorn {

namespace {

std::string Refusal(std::string_view name, std::string_view value, const std::string& what) {
  return "--" + std::string(name) + ": \"" + std::string(value) + "\" " + what;
}

// from_chars takes no leading plus, so one is dropped first. It stops at the first character it
// cannot use, hence the test that ptr reached the end, which refuses "0.05x". It also reads "inf"
// and "nan", which isfinite turns away. *value may have been written even when the result is
// false.
bool ReadDouble(std::string_view text, double* value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
  return !text.empty() && ec == std::errc() && ptr == end && std::isfinite(*value);
}

// A plus sign is refused here, and so is "5.0", since reading stops at the point. A number beyond
// 64 bits comes back as an error in ec rather than wrapped round.
bool ReadWhole(std::string_view text, int64_t* value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
  return !text.empty() && ec == std::errc() && ptr == end;
}

// One of a few words, as an enum; the words in the enum's order.
template <typename E, std::size_t N>
bool ReadWord(std::string_view value, const std::string_view (&words)[N], E* into) {
  // The match is exact, case included, and the position found becomes the enum's value: "inverse"
  // is word 2 of the decays, so it yields map_decay::inverse.
  for (std::size_t k = 0; k < N; ++k) {
    if (value == words[k]) {
      *into = static_cast<E>(k);
      return true;
    }
  }
  return false;
}

// Leaves *into as it was on a refusal and lists the words the option does take. The separator
// depends on the position: none before the first, " or " before the last, a comma between, so
// three words read "linear, exponential or inverse" and two read "rect or hex".
template <typename E, std::size_t N>
bool SetWord(std::string_view name, std::string_view value, const std::string_view (&words)[N],
             E* into, std::string* why) {
  if (ReadWord(value, words, into)) return true;
  std::string list;
  for (std::size_t k = 0; k < N; ++k)
    list += std::string(k == 0 ? "" : k + 1 == N ? " or " : ", ") + std::string(words[k]);
  *why = Refusal(name, value, "is not " + list);
  return false;
}

// START[:END]; no END: START holds.
bool SetRange(std::string_view name, std::string_view value, double* start, double* end,
              std::string* why) {
  // Without a colon, find gives npos and substr(0, npos) is the whole value, which then serves as
  // both ends: "0.5" reads as 0.5 to 0.5. "0.5:" is refused for its empty second half, and "1:2:3"
  // because "2:3" is not one number.
  const std::size_t colon = value.find(':');
  const std::string_view first = value.substr(0, colon);
  const std::string_view second = colon == std::string_view::npos ? first : value.substr(colon + 1);
  if (ReadDouble(first, start) && ReadDouble(second, end)) return true;
  *why = Refusal(name, value, "is not START or START:END (numbers)");
  return false;
}

// In this and the following tables a word's index is its enumerator's value, both when SetWord
// casts an index to the enum and when MapOptionsText casts back. A new enumerator needs its word
// at the same place, or the text names the wrong choice or reads past the table.
constexpr std::string_view grid_words[] = {"rect", "hex"};
constexpr std::string_view topology_words[] = {"flat", "torus"};
constexpr std::string_view neighbourhood_words[] = {"gaussian", "bubble"};
constexpr std::string_view decay_words[] = {"linear", "exponential", "inverse"};
constexpr std::string_view init_words[] = {"random", "sample", "pca"};
constexpr std::string_view normalise_words[] = {"none", "zscore", "range"};
constexpr std::string_view training_words[] = {"online", "batch"};

bool SetCount(std::string_view name, std::string_view value, int64_t low, int64_t* into,
              std::string* why) {
  if (ReadWhole(value, into) && *into >= low) return true;
  *why = Refusal(name, value, "is not a whole number from " + std::to_string(low));
  return false;
}

// Reads into a local, so a refused value leaves the option's field untouched.
bool SetSide(std::string_view name, std::string_view value, int* into, std::string* why) {
  int64_t side = 0;
  if (!SetCount(name, value, 2, &side, why)) return false;
  // The other side is at least 2, so a side above 10000 / 2 = 5000 cannot fit: 5001 x 2 is 10002
  // units. The bound also keeps the cast to int exact and the product of two such sides, at most
  // 25,000,000, within an int for CheckMapOptions.
  if (side > max_map_cells / 2) {
    *why = Refusal(name, value, "makes more than " + std::to_string(max_map_cells) + " units");
    return false;
  }
  *into = static_cast<int>(side);
  return true;
}

}  // namespace

// Judges each value by itself, as options may come in any order. What depends on several of them,
// and the sign of a rate or radius, is left to CheckMapOptions, to be called once all are set.
bool SetMapOption(data_map_options& o, std::string_view name, std::string_view value,
                  std::string* why) {
  std::string ignored;
  // A caller that wants no message may pass null; the helpers write through why without testing
  // it.
  if (why == nullptr) why = &ignored;
  if (name == "rows") return SetSide(name, value, &o.Rows, why);
  if (name == "cols") return SetSide(name, value, &o.Columns, why);
  if (name == "grid") return SetWord(name, value, grid_words, &o.Grid, why);
  if (name == "topology") return SetWord(name, value, topology_words, &o.Topology, why);
  if (name == "neighbourhood")
    return SetWord(name, value, neighbourhood_words, &o.Neighbourhood, why);
  if (name == "decay") return SetWord(name, value, decay_words, &o.Decay, why);
  if (name == "init") return SetWord(name, value, init_words, &o.Init, why);
  if (name == "normalise") return SetWord(name, value, normalise_words, &o.Normalise, why);
  if (name == "training") return SetWord(name, value, training_words, &o.Training, why);
  if (name == "rate") return SetRange(name, value, &o.RateStart, &o.RateEnd, why);
  if (name == "radius") {
    // The radius fields are optionals, whose unset state means "choose from the data", so both
    // ends are read into locals and stored only once the whole value has been accepted.
    double start = 0;
    double end = 0;
    if (!SetRange(name, value, &start, &end, why)) return false;
    o.RadiusStart = start;
    o.RadiusEnd = end;
    return true;
  }
  if (name == "steps") return SetCount(name, value, 1, &o.Steps, why);
  if (name == "label") {
    o.Label = std::string(value);
    if (!o.Label.empty()) return true;
    *why = "--label: give the name of a column";
    return false;
  }
  *why = "--" + std::string(name) + ": no such map option";
  return false;
}

// Fields still to be chosen show as 0 or "auto", which SetMapOption does not accept, so the text
// can be read back only after they are filled in.
std::string MapOptionsText(const data_map_options& o) {
  // to_chars without a precision writes the shortest digits that read back as the same double, at
  // most 24 characters, so 32 leave room and its error code needs no test.
  const auto number = [](double v) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return std::string(text, end);
  };
  // Both ends are written even when equal, so a constant 0.5 appears as "0.5:0.5". The plain
  // doubles of the rate convert to optionals that are set, so a rate is never "auto".
  const auto range = [&](std::optional<double> start, std::optional<double> end) {
    if (!start) return std::string("auto");
    return number(*start) + ":" + number(end.value_or(*start));
  };
  std::string text = "--rows " + std::to_string(o.Rows) + " --cols " + std::to_string(o.Columns);
  text += " --grid " + std::string(grid_words[static_cast<int>(o.Grid)]);
  text += " --topology " + std::string(topology_words[static_cast<int>(o.Topology)]);
  text += " --neighbourhood " + std::string(neighbourhood_words[static_cast<int>(o.Neighbourhood)]);
  text += " --rate " + range(o.RateStart, o.RateEnd);
  text += " --radius " + range(o.RadiusStart, o.RadiusEnd);
  text += " --decay " + std::string(decay_words[static_cast<int>(o.Decay)]);
  text += " --steps " + std::to_string(o.Steps);
  text += " --init " + std::string(init_words[static_cast<int>(o.Init)]);
  text += " --normalise " + std::string(normalise_words[static_cast<int>(o.Normalise)]);
  text += " --training " + std::string(training_words[static_cast<int>(o.Training)]);
  if (!o.Label.empty()) text += " --label " + o.Label;
  return text;
}

bool CheckMapOptions(const data_map_options& o, std::string* why) {
  std::string ignored;
  if (why == nullptr) why = &ignored;
  // A side of 0 is still to be chosen, so the product is tested only when both are given: 100 x
  // 101 is refused here although each side passed SetSide.
  if (o.Rows > 0 && o.Columns > 0 && o.Rows * o.Columns > max_map_cells) {
    *why = "--rows " + std::to_string(o.Rows) + " --cols " + std::to_string(o.Columns) +
           ": more than " + std::to_string(max_map_cells) + " units";
    return false;
  }
  // An unset radius stands in as 1, which passes each test below; only a radius that was asked for
  // can be refused.
  const double radius_start = o.RadiusStart.value_or(1.0);
  const double radius_end = o.RadiusEnd.value_or(1.0);
  if (o.RateStart < 0 || o.RateEnd < 0) {
    *why = "--rate: a rate is at least 0";
    return false;
  }
  if (radius_start < 0 || radius_end < 0) {
    *why = "--radius: a radius is at least 0";
    return false;
  }
  // ScheduleValue divides by START for the exponential decay and by END for the inverse, and an
  // exponential with END 0 would drop to 0 right after step 0. Linear divides by neither, so it
  // may start or end at 0.
  if (o.Decay != map_decay::linear &&
      (o.RateEnd <= 0 || radius_end <= 0 || o.RateStart <= 0 || radius_start <= 0)) {
    *why = std::string("--decay ") +
           (o.Decay == map_decay::exponential ? "exponential" : "inverse") +
           ": the rate's and the radius's START and END must be above 0";
    return false;
  }
  return true;
}

// Built on the first call and kept for the rest of the run, so the reference stays valid. The
// defaults told here are plain text: they have to be changed along with the initialisers of
// data_map_options and the rules of MapSizeFor.
const std::vector<map_option_help>& MapOptionsHelp() {
  static const std::vector<map_option_help> help = {
      {"rows", "R",
       "Map rows (default: about 5 x sqrt(rows of data) units, the sides in the ratio "
       "of the data's two largest principal components; each side at least 2, at "
       "most as many units as rows and 10000)"},
      {"cols", "C", "Map columns (default: as --rows)"},
      {"grid", "rect|hex",
       "The map's grid; hex shifts odd rows right by half a cell (default: rect)"},
      {"topology", "flat|torus", "A torus wraps the map round at its edges (default: flat)"},
      {"neighbourhood", "gaussian|bubble",
       "Factor of a unit's grid distance d to the winner: exp(-d^2/(2r^2)), or 1 where d <= r "
       "and 0 beyond (default: gaussian)"},
      {"rate", "START[:END]",
       "Learning rate of online training; no END: START holds (default: "
       "0.05:0.01)"},
      {"radius", "START[:END]",
       "Neighbourhood radius r in cells; no END: START holds (default: half the map's longer "
       "side, to 1)"},
      {"decay", "linear|exponential|inverse",
       "How rate and radius go from START to END over --steps (default: linear)"},
      {"steps", "N",
       "Cycles over which rate and radius decay, END holding after them; kept in the state "
       "(default: the first run's length: --cycles or --until of a batch run, 100 epochs in "
       "the workbench)"},
      {"init", "random|sample|pca",
       "First weights: uniform within each feature's range, rows drawn at random, or the plane "
       "of the two largest principal components (default: pca)"},
      {"normalise", "none|zscore|range",
       "The features as the map is trained and measured: as they are, to mean 0 and standard "
       "deviation 1, or into [0, 1] (default: zscore)"},
      {"training", "online|batch",
       "A cycle presents one row drawn at random, or is one epoch of the batch rule (default: "
       "online)"},
      {"label", "COLUMN",
       "The column that labels the rows (default: the one text column; none: "
       "rows are numbered from 1)"},
  };
  return help;
}

double ScheduleValue(map_decay decay, double start, double end, double steps, double step) {
  // Returning here avoids a division by zero steps and gives END exactly, free of rounding, from
  // the last step on.
  if (steps <= 0 || step >= steps) return end;
  // A negative step counts as 0, so t lies from 0 up to, but not including, 1.
  const double t = std::max(step, 0.0) / steps;
  switch (decay) {
    // Halfway (t = 0.5) from 0.05 to 0.01, the exponential gives 0.05 x sqrt(0.2), about 0.022,
    // the inverse 0.05 / (1 + 4 x 0.5), about 0.017, and the linear rule 0.03.
    case map_decay::exponential: return start * std::pow(end / start, t);
    case map_decay::inverse: return start / (1.0 + (start / end - 1.0) * t);
    case map_decay::linear: break;
  }
  return start + (end - start) * t;
}

}  // namespace vorn
