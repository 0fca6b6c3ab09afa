// The pattern reader as "Pattern from file" uses it: the input is a file open for reading, and
// patterns are read from it into sets of different lengths in turn.
//
// Checked after every pattern: only the Outputs of the set read into change; its units up to the
// first number read keep their Output, and every unit from there on gets the number that the
// format gives for its place, worked out on the whole text (value_text), or where there is none
// the last one read in that pattern.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "model/model.h"

namespace vorn {
namespace {

constexpr const char* file_name = "patterns.txt";
constexpr int patterns = 8;
// A signalling NaN: strtof never gives one, so a unit that still holds it was given nothing.
constexpr uint32_t kept = 0x7FA5A5A5u;

std::vector<set*> sets;

}  // namespace
}  // namespace vorn

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace vorn;
  sets = {MakeSet("Four", 1, 4), MakeSet("Nine", 3, 3), MakeSet("One", 1, 1)};
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vorn;
  static std::vector<char> buffer;
  if (!PutInputInFileTable(data, size, {file_name}, buffer)) return 0;
  static std::vector<uint32_t> before[3], after;
  value_text expected{buffer.data(), size};
  for (int p = 0; p < patterns; ++p) {
    set* s = sets[static_cast<std::size_t>(p) % sets.size()];
    for (int16_t i = 0; i < s->Length; ++i) PutUnitParam(SetMember(s, i), 0, FloatOf(kept));
    for (std::size_t k = 0; k < sets.size(); ++k) TakeFeatures(sets[k], before[k]);
    FUZZ_CHECK(ReadPatternFromFile(file_name, s));
    for (std::size_t k = 0; k < sets.size(); ++k) {
      TakeFeatures(sets[k], after);
      for (std::size_t j = 0; j < after.size(); ++j)
        FUZZ_CHECK(after[j] == before[k][j] || (sets[k] == s && j % 5 == 0));
    }
    bool any = false;
    float last = 0.0f;
    for (int16_t i = 0; i < s->Length; ++i) {
      float value;
      if (expected.Next(&value)) {
        last = value;
        any = true;
      }
      FUZZ_CHECK(BitsOf(GetUnitParam(SetMember(s, i), 0)) == (any ? BitsOf(last) : kept));
    }
    expected.EndOfRecord();
  }
  // A name no file in the table has reads nothing.
  TakeFeatures(sets[0], before[0]);
  FUZZ_CHECK(!ReadPatternFromFile("nothing.txt", sets[0]));
  TakeFeatures(sets[0], after);
  FUZZ_CHECK(after == before[0]);
  return 0;
}
