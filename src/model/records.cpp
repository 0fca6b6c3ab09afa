// Making sets and their units in the arena, and finding units and sets.
#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <unordered_set>

#include "model/arena.h"
#include "model/records.h"
#include "model/testing.h"
#include "model/utf8.h"

namespace vorn {

set* SetArray[max_sets] = {};
int16_t currentset = 0;
int16_t Squaresize = 15;
int32_t nr_all_units = 0;
int32_t nr_all_links = 0;
int16_t unit_error = 0;
int16_t error = 0;

namespace {

// The name every unit starts with; shared, never written.
constexpr const char empty_name[] = "";

// Sets come in chunks of a few dozen, units of a few hundred, links of a few thousand:
// one experiment-sized network fits in one chunk of each.
record_arena<set, 32> set_arena;
record_arena<unit, 512> unit_arena;
record_arena<link, 4096> link_arena;

// How many more record allocations may succeed before they fail; negative: never fail.
int32_t allocations_left = -1;

bool AllocationAllowed() {
  if (allocations_left == 0) return false;
  if (allocations_left > 0) --allocations_left;
  return true;
}

// Hashes a name kept or looked for, so that a name is looked up without being copied.
struct name_hash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};

// The kept copy of a unit's name: one for each distinct name, held for the whole run (the
// set's nodes never move), so a name once given stays readable after the unit is renamed,
// and renaming units among the same few names costs no more memory. Without memory for it
// the name is the empty one.
const char* CopyText(std::string_view text) {
  static auto* names = new std::unordered_set<std::string, name_hash, std::equal_to<>>;
  auto found = names->find(text);
  if (found != names->end()) return found->c_str();
  try {
    return names->emplace(text).first->c_str();
  } catch (const std::bad_alloc&) {
    return empty_name;
  }
}

// A word as getword and MakeNamedSet give it: at most word_size - 1 bytes, whole characters only.
std::string_view Cut(std::string_view word) { return FirstBytes(word, word_size - 1); }

// The buffers getword hands its words out in, the oldest taken next.
char getword_words[getword_buffers][word_size];
int next_getword_buffer = 0;

// Makes a set of NrRows x NrColumns units, naming unit i by word i + 1 of `names` (as getword
// finds it) when `names` is not null.
set* MakeSetNamedBy(const char* name, const char* names, int16_t NrRows, int16_t NrColumns) {
  // The unit count is a 16-bit figure: a shape whose product does not fit is refused
  // here rather than left to wrap into a wrong length.
  if (NrRows < 0 || NrColumns < 0) return nullptr;
  const int32_t length = int32_t{NrRows} * int32_t{NrColumns};
  if (length > max_set_length) return nullptr;

  set* s = AllocateSet();
  if (s == nullptr) return nullptr;
  *s = set{};
  s->Members = new (std::nothrow) unit*[static_cast<std::size_t>(length)]();
  if (s->Members == nullptr) return nullptr;
  s->Name = name;
  s->SquareSize = Squaresize;
  s->Type = 0;
  s->Length = static_cast<int16_t>(length);
  s->ScreenMtrx[0] = NrColumns;
  s->ScreenMtrx[1] = NrRows;
  s->SetHD = 0;
  s->Rows = NrRows;
  s->Columns = NrColumns;

  std::string_view rest_of_names = names != nullptr ? names : "";
  for (int16_t i = 0; i < s->Length; ++i) {
    unit* u = AllocateUnit();
    if (u == nullptr) {
      // The part-made set goes back unregistered; the experiment can test unit_error.
      unit_error = 2;
      return s;
    }
    ++nr_all_units;
    *u = unit{};
    u->Set = s;
    u->Index = i;
    u->Name = empty_name;
    // Unit i takes word i + 1, found by going on from word i rather than from the start.
    if (const std::string_view word = NextWord(rest_of_names); !word.empty())
      u->Name = CopyText(Cut(word));
    s->Members[i] = u;
    u->Column = static_cast<int16_t>(i % NrColumns);
    u->Row = static_cast<int16_t>((i - u->Column) / NrColumns);
  }

  // A full registry still hands the set back; it is simply not listed anywhere.
  if (currentset < max_sets) {
    SetArray[currentset] = s;
    s->Index = currentset;
    ++currentset;
  }
  return s;
}

}  // namespace

set* AllocateSet() { return set_arena.Allocate(); }

unit* AllocateUnit() { return AllocationAllowed() ? unit_arena.Allocate() : nullptr; }

link* AllocateLink() { return AllocationAllowed() ? link_arena.Allocate() : nullptr; }

void FailAllocationsAfter(int32_t n) { allocations_left = n < 0 ? -1 : n; }

set* MakeSet(const char* name, int16_t NrRows, int16_t NrColumns) {
  return MakeSetNamedBy(name, nullptr, NrRows, NrColumns);
}

set* MakeNamedSet(const char* name, const char* names, int16_t NrRows, int16_t NrColumns) {
  // Without a names text every unit keeps the shared empty name, as in MakeSet.
  return MakeSetNamedBy(name, names != nullptr ? names : empty_name, NrRows, NrColumns);
}

void SetUnitName(unit* u, const char* name) {
  if (u == nullptr || name == nullptr) return;
  u->Name = CopyText(name);
}

std::string_view NextWord(std::string_view& text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    text = {};
    return {};
  }
  const std::size_t end = std::min(text.find(' ', start), text.size());
  const std::string_view word = text.substr(start, end - start);
  text.remove_prefix(end);
  return word;
}

std::string_view WordOf(std::string_view text, int nr) {
  for (int count = 1;; ++count) {
    const std::string_view word = NextWord(text);
    if (word.empty() || count == nr) return word;
  }
}

const char* getword(const char* str, int16_t nr) {
  if (str == nullptr) return nullptr;
  const std::string_view word = Cut(WordOf(str, nr < 1 ? 1 : nr));
  if (word.empty()) return nullptr;
  char* kept = getword_words[next_getword_buffer];
  next_getword_buffer = (next_getword_buffer + 1) % getword_buffers;
  std::memcpy(kept, word.data(), word.size());
  kept[word.size()] = '\0';
  return kept;
}

unit* SetMember(set* s, int16_t indx) {
  if (s == nullptr || indx < 0 || indx >= s->Length) return nullptr;
  return s->Members[indx];
}

unit* SetMemberByName(set* s, const char* name) {
  if (s == nullptr || name == nullptr) return nullptr;
  for (int16_t i = 0; i < s->Length; ++i) {
    unit* u = s->Members[i];
    if (u != nullptr && std::strcmp(u->Name, name) == 0) return u;
  }
  return nullptr;
}

unit* MatrixMember(set* matrix, int16_t row, int16_t col) {
  if (matrix == nullptr) return nullptr;
  // Formed in 32 bits, so a far-off row or column cannot wrap round to a valid index.
  const int32_t index = int32_t{matrix->Columns} * row + col;
  if (index < 0 || index >= matrix->Length) return nullptr;
  return matrix->Members[index];
}

int16_t SetLength(set* s) { return s == nullptr ? 0 : s->Length; }

set* FindSet(const char* setname) {
  if (setname == nullptr) return nullptr;
  for (int16_t i = 0; i < currentset; ++i) {
    set* s = SetArray[i];
    if (s != nullptr && s->Name != nullptr && std::strcmp(s->Name, setname) == 0) return s;
  }
  return nullptr;
}

}  // namespace vorn
