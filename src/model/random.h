#pragma once
// The program's one random generator. It is the portable generator of the C standard's
// example, so the same seed gives the same 15-bit sequence on every platform. Reseeding
// uses the low 16 bits of the calendar time in seconds, so two reseeds within the same
// second restart the sequence at the same point; with a seed set (SetSeed, the command line's
// --seed) every reseeding uses that seed instead, so a whole session can be repeated.

#include <cstdint>
#include <optional>

namespace vorn {

// The raw generator: values 0 to 32767; the state starts as if seeded with 1.
int rand();
void srand(unsigned seed);
// The generator's state: srand(RandomState()) goes on with the sequence from where it is now.
uint32_t RandomState();

// The clock that seeding reads, in seconds. Tests replace it to make seeding repeatable;
// null restores the calendar time.
using seed_clock = int32_t (*)();
void SetSeedClock(seed_clock clock);

// The seed in use. With a seed, randomize (and so every reseeding inside the connection
// patterns) seeds the generator with it, all 32 bits, instead of reading the clock; nullopt
// goes back to the clock. Neither call draws or reseeds by itself.
void SetSeed(std::optional<uint32_t> seed);
std::optional<uint32_t> Seed();

// Puts the generator in a state RandomState gave (the same as srand): a saved session draws on
// exactly as it would have.
void SetRandomState(uint32_t state);

// Draws. random(n) is (rand() x n) / 32768, so 0 to n - 1 for n of 1 or more.
// myrandom and FloatRandom give lo plus a whole number of steps (0.00001 and 0.001)
// up to about hi; limits with no count of steps between them (a NaN limit, or two equal
// infinite limits) give lo, NaN when lo is NaN. Every draw takes one number of the generator.
// Toggle flips x between 0 and 1 (0.5 stays) with the given chance.
int32_t random(int32_t n);
void randomize();  // seeds the generator from the clock, or with the seed when one is set
float myrandom(float hi, float lo);
float FloatRandom(float hi, float lo);
float Toggle(float x, float probability);

}  // namespace vorn
