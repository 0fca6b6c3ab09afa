// The portable random generator and its seed.
#include <cmath>
#include <cstdint>
#include <ctime>

#include "model/floats.h"
#include "model/random.h"

namespace vorn {

namespace {

// The generator's state; 1 before any seeding, as the C library's is.
uint32_t next_state = 1;

// The clock seeding reads; null means the calendar time.
seed_clock clock_source = nullptr;

// The seed every reseeding uses instead of the clock, when there is one.
std::optional<uint32_t> fixed_seed;

int32_t SeedSeconds() {
  if (clock_source != nullptr) return clock_source();
  return static_cast<int32_t>(std::time(nullptr));
}

// (rand() x n) / 32768 in 64 bits, so no n can overflow the product.
int64_t RandomBelow(int64_t n) { return (int64_t{rand()} * n) / 32768; }

// lo plus a whole number of steps of 1 / steps_per_unit, at most about hi.
float StepRandom(float hi, float lo, double steps_per_unit) {
  double count = (static_cast<double>(hi) - static_cast<double>(lo)) * steps_per_unit + 1.0;
  // Limits far apart would overflow the integer; no draw needs more than 2^47 steps.
  constexpr double widest = 140737488355328.0;
  if (count > widest) count = widest;
  if (count < -widest) count = -widest;
  // A NaN limit, or two equal infinite limits, leave no count at all: it is taken as 1, so one
  // number is still drawn (later draws stay in step) and the result is lo.
  if (std::isnan(count)) count = 1.0;
  const int64_t k = RandomBelow(static_cast<int64_t>(count));
  return ToFloat((static_cast<double>(k) + static_cast<double>(lo) * steps_per_unit) /
                 steps_per_unit);
}

}  // namespace

int rand() {
  next_state = next_state * 1103515245u + 12345u;
  return static_cast<int>((next_state / 65536u) % 32768u);
}

void srand(unsigned seed) { next_state = seed; }

uint32_t RandomState() { return next_state; }

void SetSeedClock(seed_clock clock) { clock_source = clock; }

void SetSeed(std::optional<uint32_t> seed) { fixed_seed = seed; }

std::optional<uint32_t> Seed() { return fixed_seed; }

void SetRandomState(uint32_t state) { next_state = state; }

int32_t random(int32_t n) { return static_cast<int32_t>(RandomBelow(n)); }

void randomize() {
  if (fixed_seed) {
    srand(*fixed_seed);
    return;
  }
  srand(static_cast<unsigned>(SeedSeconds() & 0xFFFF));
}

float myrandom(float hi, float lo) { return StepRandom(hi, lo, 100000.0); }

float FloatRandom(float hi, float lo) { return StepRandom(hi, lo, 1000.0); }

float Toggle(float x, float probability) {
  const float r = static_cast<float>(random(1000));
  if (probability * 1000 > r) {
    if (x > 0.5f) return 0.0f;
    if (x < 0.5f) return 1.0f;
  }
  return x;
}

}  // namespace vorn
