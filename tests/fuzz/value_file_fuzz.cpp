// The value-file reader as the per-cycle pass uses it: the input is a file open for reading,
// bound to one feature of a set, and is read for one record a cycle.
//
// Checked every cycle: only the bound feature of the bound set changes. Checked over the run:
// once a record has ended at the file's beginning, the records read from there on repeat those
// read from the start, value for value (the reader keeps nothing across the start-over). A cycle
// that feeds nothing and leaves the stream where it was leaves the reader as it was: every later
// cycle would be the same, so the run of that input ends there.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "model/model.h"

namespace vorn {
namespace {

constexpr const char* file_name = "values.txt";
constexpr int16_t bound_feature = 2;  // Free1
constexpr int max_cycles = 32;
// A signalling NaN: strtof never gives one, so a unit that still holds it was not fed.
constexpr uint32_t not_fed = 0x7FA5A5A5u;

set* fed = nullptr;    // bound to the file
set* other = nullptr;  // never bound: must never change

}  // namespace
}  // namespace vorn

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace vorn;
  fed = MakeSet("Fed", 2, 3);
  other = MakeSet("Other", 1, 2);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vorn;
  static std::vector<char> buffer;
  if (!PutInputInFileTable(data, size, file_name, buffer)) return 0;
  FUZZ_CHECK(BindSetFeatureToFile(file_name, fed, bound_feature));
  for (int16_t i = 0; i < other->Length; ++i)
    for (int16_t field = 0; field <= 4; ++field) PutUnitParam(SetMember(other, i), field, 0.5f);
  static std::vector<uint32_t> other_before, other_now;
  TakeFeatures(other, other_before);

  // records[c]: what each unit got in cycle c (not_fed for none).
  static std::vector<std::vector<uint32_t>> records;
  records.clear();
  int start_over = 0;  // the first cycle that begins at the file's beginning again, 0 for none
  for (int c = 0; c < max_cycles; ++c) {
    const long position = std::ftell(file_array[0]);
    for (int16_t i = 0; i < fed->Length; ++i) {
      for (int16_t field = 0; field <= 4; ++field) PutUnitParam(SetMember(fed, i), field, 0.25f);
      PutUnitParam(SetMember(fed, i), bound_feature, FloatOf(not_fed));
    }
    ReadFiles();
    std::vector<uint32_t> got;
    bool any_fed = false;
    for (int16_t i = 0; i < fed->Length; ++i) {
      unit* u = SetMember(fed, i);
      for (int16_t field = 0; field <= 4; ++field)
        if (field != bound_feature) FUZZ_CHECK(GetUnitParam(u, field) == 0.25f);
      got.push_back(BitsOf(GetUnitParam(u, bound_feature)));
      any_fed = any_fed || got.back() != not_fed;
    }
    records.push_back(got);
    TakeFeatures(other, other_now);
    FUZZ_CHECK(other_now == other_before);
    if (start_over > 0) {
      FUZZ_CHECK(records[static_cast<std::size_t>(c)] ==
                 records[static_cast<std::size_t>(c - start_over)]);
      if (c + 1 == 2 * start_over) break;
    } else if (std::ftell(file_array[0]) == 0) {
      start_over = c + 1;
    }
    if (!any_fed && std::ftell(file_array[0]) == position) break;
  }
  return 0;
}
