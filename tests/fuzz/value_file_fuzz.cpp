// The value-file reader as the per-cycle pass uses it: the input is a file open for reading,
// bound to one feature of a set, and is read for one record a cycle. The same text is open a
// second time, bound to another feature of a second set of the same shape.
//
// Checked every cycle: each unit of both bound sets gets in its bound feature the number that
// the format gives for its place, worked out on the whole text (value_text), or keeps it where
// there is none; no other feature and no set never bound changes. A cycle that feeds nothing and
// does not move leaves the reader as it was, so the run of that input ends there.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "model/model.h"

namespace vorn {
namespace {

constexpr const char* file_name = "values.txt";
constexpr const char* twin_file_name = "twin.txt";
constexpr int16_t fed_feature = 2;   // Free1
constexpr int16_t twin_feature = 0;  // Output
constexpr int max_cycles = 32;
// A signalling NaN: strtof never gives one, so a unit that still holds it was not fed.
constexpr uint32_t not_fed = 0x7FA5A5A5u;
constexpr float untouched = 0.25f;  // every feature that is not bound

set* fed = nullptr;    // bound to the file
set* twin = nullptr;   // bound to the second stream of the same text
set* other = nullptr;  // never bound

// Every feature of s is untouched but the bound one, which is not_fed.
void Prepare(set* s, int16_t bound) {
  for (int16_t i = 0; i < s->Length; ++i)
    for (int16_t field = 0; field <= 4; ++field)
      PutUnitParam(SetMember(s, i), field, field == bound ? FloatOf(not_fed) : untouched);
}

// What the units of s got in the bound feature; every other feature must be untouched.
void TakeFed(set* s, int16_t bound, std::vector<uint32_t>& got) {
  got.clear();
  for (int16_t i = 0; i < s->Length; ++i) {
    unit* u = SetMember(s, i);
    for (int16_t field = 0; field <= 4; ++field)
      if (field != bound) FUZZ_CHECK(GetUnitParam(u, field) == untouched);
    got.push_back(BitsOf(GetUnitParam(u, bound)));
  }
}

}  // namespace
}  // namespace vorn

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace vorn;
  fed = MakeSet("Fed", 2, 3);
  twin = MakeSet("Twin", 2, 3);
  other = MakeSet("Other", 1, 2);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vorn;
  static std::vector<char> buffer;
  if (!PutInputInFileTable(data, size, {file_name, twin_file_name}, buffer)) return 0;
  FUZZ_CHECK(BindSetFeatureToFile(file_name, fed, fed_feature));
  FUZZ_CHECK(BindSetFeatureToFile(twin_file_name, twin, twin_feature));
  Prepare(other, -1);
  static std::vector<uint32_t> other_before, other_now, twin_got;
  TakeFeatures(other, other_before);

  value_text expected{buffer.data(), size};
  static std::vector<uint32_t> got, should;
  for (int c = 0; c < max_cycles; ++c) {
    const std::size_t at = expected.At;
    should.clear();
    bool any_fed = false;
    for (int16_t i = 0; i < fed->Length; ++i) {
      float value;
      const bool read = expected.Next(&value);
      should.push_back(read ? BitsOf(value) : not_fed);
      any_fed = any_fed || read;
    }
    expected.EndOfRecord();
    Prepare(fed, fed_feature);
    Prepare(twin, twin_feature);
    ReadFiles();
    TakeFed(fed, fed_feature, got);
    FUZZ_CHECK(got == should);
    TakeFed(twin, twin_feature, twin_got);
    FUZZ_CHECK(twin_got == should);
    TakeFeatures(other, other_now);
    FUZZ_CHECK(other_now == other_before);
    if (!any_fed && expected.At == at) break;
  }
  return 0;
}
