// Making sets and their units in the arena, and finding units and sets.
#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <sys/mman.h>

#include "model/arena.h"
#include "model/records.h"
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
// A unit chunk starts at a multiple of its size in bytes, so a unit's chunk is found from its
// address (NumberOf).
constexpr std::size_t unit_chunk_bytes = 32768;
static_assert(sizeof(unit) * units_per_chunk <= unit_chunk_bytes);
record_arena<set, 32> set_arena;
record_arena<unit, units_per_chunk, unit_chunk_bytes> unit_arena;

// The link columns (records.h), reserved at the first link made, their pages made usable a
// stretch at a time as records are handed out, in order.
class link_arena_type {
 public:
  // n records side by side from the next free one on, or null when no memory can be had.
  link* Reserve(int64_t n) {
    if (n <= 0 || n > Capacity() - handed_out_) return nullptr;
    if (handed_out_ + n > usable_ && !MakeUsable(handed_out_ + n)) return nullptr;
    link* first = base_ + handed_out_;
    handed_out_ += n;
    return first;
  }
  int64_t HandedOut() const { return handed_out_; }

 private:
  // Records made usable at a time: a whole number of pages in every column.
  static constexpr int64_t usable_step = int64_t{1} << 15;

  static int64_t Capacity() { return link_column_bytes / static_cast<int64_t>(sizeof(float)); }

  // Reserves the columns, each as long as the address space allows, halving from the longest.
  bool ReserveColumns() {
    for (std::ptrdiff_t bytes = most_link_column_bytes; bytes >= least_link_column_bytes;
         bytes /= 2) {
      void* columns = mmap(nullptr, link_columns * bytes, PROT_NONE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
      if (columns == MAP_FAILED) continue;
      base_ = static_cast<link*>(columns);
      link_column_bytes = bytes;
      return true;
    }
    return false;
  }

  bool MakeUsable(int64_t records) {
    if (base_ == nullptr && !ReserveColumns()) return false;
    if (records > Capacity()) return false;
    const int64_t usable =
        std::min(Capacity(), (records + usable_step - 1) / usable_step * usable_step);
    for (int c = 0; c < link_columns; ++c) {
      char* column = reinterpret_cast<char*>(base_) + c * link_column_bytes;
      if (mprotect(column + usable_ * 4, static_cast<std::size_t>(usable - usable_) * 4,
                   PROT_READ | PROT_WRITE) != 0)
        return false;
    }
    usable_ = usable;
    return true;
  }

  link* base_ = nullptr;    // the Weight column; never unmapped
  int64_t usable_ = 0;      // records whose pages may be used
  int64_t handed_out_ = 0;  // records handed out so far
};
link_arena_type link_arena;

// The number of each unit chunk by its address, for NumberOf; never destroyed.
std::unordered_map<std::uintptr_t, uint32_t>& UnitChunkNumbers() {
  static auto* numbers = new std::unordered_map<std::uintptr_t, uint32_t>;
  return *numbers;
}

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

// What the member tables and the kept names take, in bytes.
int64_t member_table_bytes = 0;
int64_t name_bytes = 0;

// What one node of a hash table of the standard library takes besides its value: the link to
// the next node and the kept hash, and about one bucket.
constexpr int64_t hash_node_bytes = 3 * sizeof(void*);

// The kept copy of a unit's name: one for each distinct name, held for the whole run (the
// set's nodes never move), so a name once given stays readable after the unit is renamed,
// and renaming units among the same few names costs no more memory. Without memory for it
// the name is the empty one.
const char* CopyText(std::string_view text) {
  static auto* names = new std::unordered_set<std::string, name_hash, std::equal_to<>>;
  auto found = names->find(text);
  if (found != names->end()) return found->c_str();
  try {
    const std::string& kept = *names->emplace(text).first;
    name_bytes += static_cast<int64_t>(sizeof(std::string) + hash_node_bytes) +
                  (kept.capacity() > std::string().capacity() ? kept.capacity() + 1 : 0);
    return kept.c_str();
  } catch (const std::bad_alloc&) {
    return empty_name;
  }
}

// The first member of each name of one set, for SetMemberByName. The names are the kept copies
// (CopyText), which stay readable for the whole run.
using name_table = std::unordered_map<std::string_view, int16_t>;

// The name table of every set looked up by name so far. Set records are never freed or reused,
// so a set's address names it for the whole run. Never destroyed.
std::unordered_map<const set*, name_table>& NameTables() {
  static auto* tables = new std::unordered_map<const set*, name_table>;
  return *tables;
}

name_table& MakeNameTable(const set* s) {
  name_table& table = NameTables()[s];
  table.clear();
  for (int16_t i = 0; i < s->Length; ++i) {
    if (const unit* u = s->Members[i]) table.try_emplace(u->Name, i);
  }
  return table;
}

// Keeps the table of u's set, when it has one, up to date with u's change of name.
void NoteRenaming(const unit* u, const char* old_name) {
  const set* s = u->Set;
  const auto found = NameTables().find(s);
  if (found == NameTables().end() || s->Members[u->Index] != u) return;
  name_table& table = found->second;
  const auto [entry, fresh] = table.try_emplace(u->Name, u->Index);
  if (!fresh && entry->second > u->Index) entry->second = u->Index;
  // When u was the first of its old name, the next member of that name takes its place.
  const auto old_entry = table.find(old_name);
  if (old_entry == table.end() || old_entry->second != u->Index ||
      std::strcmp(old_name, u->Name) == 0)
    return;
  for (int16_t i = static_cast<int16_t>(u->Index + 1); i < s->Length; ++i) {
    const unit* m = s->Members[i];
    if (m != nullptr && std::strcmp(m->Name, old_name) == 0) {
      old_entry->second = i;
      return;
    }
  }
  table.erase(old_entry);
}

// A word as getword and MakeNamedSet give it: at most word_size - 1 bytes, whole characters only.
std::string_view Cut(std::string_view word) { return FirstBytes(word, word_size - 1); }

// The buffers getword hands its words out in, the oldest taken next.
char getword_words[getword_buffers][word_size];
int next_getword_buffer = 0;

// Makes a set of NrRows x NrColumns units, naming unit i by word i + 1 of `names` (as getword
// finds it) when `names` is not null.
// The sets made before, by slot, while the network is made again over them; empty otherwise.
std::vector<set*>& SetsAgain() {
  static auto* sets = new std::vector<set*>;
  return *sets;
}

// The set made before into the slot that comes next, when it has this name and shape: its
// units are made anew in place (every feature 0, their names from `names`; their lists of links
// are linking_again's, links.h) and it is registered again. Null when there is none such.
set* MakeSetAgain(const char* name, const char* names, int16_t NrRows, int16_t NrColumns) {
  const std::vector<set*>& before = SetsAgain();
  if (currentset >= static_cast<int16_t>(before.size()) || currentset >= max_sets) return nullptr;
  set* s = before[static_cast<std::size_t>(currentset)];
  if (s == nullptr || s->Rows != NrRows || s->Columns != NrColumns || s->Name == nullptr ||
      name == nullptr || std::strcmp(s->Name, name) != 0)
    return nullptr;
  s->Name = name;
  s->SquareSize = Squaresize;
  std::string_view rest_of_names = names != nullptr ? names : "";
  for (int16_t i = 0; i < s->Length; ++i) {
    unit* u = s->Members[i];
    u->Output = u->Netinput = u->Free1 = u->Free2 = u->Free3 = 0.0f;
    u->Name = empty_name;
    if (const std::string_view word = NextWord(rest_of_names); !word.empty())
      u->Name = CopyText(Cut(word));
  }
  NameTables().erase(s);
  SetArray[currentset] = s;
  s->Index = currentset;
  ++currentset;
  return s;
}

set* MakeSetNamedBy(const char* name, const char* names, int16_t NrRows, int16_t NrColumns) {
  // The unit count is a 16-bit figure: a shape whose product does not fit is refused
  // here rather than left to wrap into a wrong length.
  if (NrRows < 0 || NrColumns < 0) return nullptr;
  const int32_t length = int32_t{NrRows} * int32_t{NrColumns};
  if (length > max_set_length) return nullptr;
  if (set* again = MakeSetAgain(name, names, NrRows, NrColumns)) return again;

  set* s = AllocateSet();
  if (s == nullptr) return nullptr;
  *s = set{};
  s->Members = new (std::nothrow) unit*[static_cast<std::size_t>(length)]();
  if (s->Members == nullptr) return nullptr;
  member_table_bytes += int64_t{length} * static_cast<int64_t>(sizeof(unit*));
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

int64_t RecordBytes() {
  return set_arena.HandedOut() * static_cast<int64_t>(sizeof(set)) +
         unit_arena.HandedOut() * static_cast<int64_t>(sizeof(unit)) +
         link_arena.HandedOut() * link_record_bytes;
}

uint32_t NumberOf(const unit* u) {
  const auto address = reinterpret_cast<std::uintptr_t>(u);
  const std::uintptr_t chunk = address & ~std::uintptr_t{unit_chunk_bytes - 1};
  const uint32_t c = UnitChunkNumbers().at(chunk);
  return (c << unit_chunk_shift) + static_cast<uint32_t>((address - chunk) / sizeof(unit));
}

int64_t RecordTableBytes() {
  int64_t tables = 0;
  for (const auto& [s, table] : NameTables()) {
    tables += static_cast<int64_t>(sizeof(table)) +
              static_cast<int64_t>(table.size()) *
                  static_cast<int64_t>(sizeof(name_table::value_type) + hash_node_bytes);
  }
  return RecordBytes() + member_table_bytes + name_bytes + tables + NextTableBytes();
}

set* AllocateSet() { return set_arena.Allocate(); }

unit* AllocateUnit() {
  if (!AllocationAllowed()) return nullptr;
  const int64_t chunks = unit_arena.ChunkCount();
  unit* u = unit_arena.Allocate();
  if (unit_arena.ChunkCount() != chunks) {
    unit_chunks = unit_arena.Chunks();
    UnitChunkNumbers().emplace(reinterpret_cast<std::uintptr_t>(unit_chunks[chunks]),
                               static_cast<uint32_t>(chunks));
  }
  return u;
}

link* AllocateLink() { return AllocationAllowed() ? link_arena.Reserve(1) : nullptr; }

link* ReserveLinks(int64_t n) { return link_arena.Reserve(n); }

bool LinkAllocationAllowed() { return AllocationAllowed(); }

void FailAllocationsAfter(int32_t n) { allocations_left = n < 0 ? -1 : n; }

void BeginMakingAgain(std::vector<set*> sets) { SetsAgain() = std::move(sets); }
void EndMakingAgain() { SetsAgain().clear(); }

set* MakeSet(const char* name, int16_t NrRows, int16_t NrColumns) {
  return MakeSetNamedBy(name, nullptr, NrRows, NrColumns);
}

set* MakeNamedSet(const char* name, const char* names, int16_t NrRows, int16_t NrColumns) {
  // Without a names text every unit keeps the shared empty name, as in MakeSet.
  return MakeSetNamedBy(name, names != nullptr ? names : empty_name, NrRows, NrColumns);
}

void SetUnitName(unit* u, const char* name) {
  if (u == nullptr || name == nullptr) return;
  const char* old_name = u->Name;
  u->Name = CopyText(name);
  NoteRenaming(u, old_name);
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

unit* SetMemberByName(set* s, const char* name) {
  if (s == nullptr || name == nullptr) return nullptr;
  const auto known = NameTables().find(s);
  const name_table& table = known != NameTables().end() ? known->second : MakeNameTable(s);
  const auto found = table.find(name);
  if (found == table.end()) return nullptr;
  unit* u = s->Members[found->second];
  // A name written straight into the record, against the rule, is found by a table made anew.
  if (std::strcmp(u->Name, name) != 0) {
    const name_table& fresh = MakeNameTable(s);
    const auto again = fresh.find(name);
    return again == fresh.end() ? nullptr : s->Members[again->second];
  }
  return u;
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
