#pragma once
// The network's records, the set registry and the operations that make sets and find
// units and sets. Records are never freed or moved, so every pointer to a record or to
// one of its fields stays valid for the whole run.
//
// An experiment may read and write every feature of a unit or link (Weight included) at any
// time and make links at any time through CreateLink and the connection patterns, but must
// not change a link's From, To or Next or a unit's Links or Name itself: the model gathers each
// set's lists for fast walks (link_walks.h) and learns of a list's change from CreateLink,
// which every link made goes through, and keeps a table of each set's names (SetMemberByName)
// up to date through SetUnitName.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/limits.h"

namespace vorn {

struct link;
struct set;

// One network node.
struct unit {
  float Output;      // the unit's activation; feature 0
  float Netinput;    // net input; feature 1
  float Free1;       // free value for the experiment's use; feature 2
  float Free2;       // free value; feature 3
  float Free3;       // free value; feature 4
  link* Links;       // head of the list of incoming links (To is this unit), newest first
  set* Set;          // the set the unit belongs to
  int16_t Index;     // position in the set's member table, from 0
  int16_t Column;    // Index modulo the set's Columns
  int16_t Row;       // Index divided by the set's Columns
  const char* Name;  // the unit's name; "" when it has none
};

// ---- Where a link's features lie.
//
// Links are kept in columns: one column per feature, each a long stretch of address space
// reserved once (its pages are touched only as links are made), entry j of every column
// belonging to link record j. A link record is its Weight in the first column; every other
// feature of the link lies at a fixed distance in bytes from it, one column further on for each.
// So a `link*` stays valid for the whole run: `l->Weight` is the float itself, and `l->Free1`,
// `l->From`, ... read and write the link's entry in its column. The ends are kept as unit
// numbers (unit_chunks); the To column also tells where the next link of the list lies when it
// is one or two records below, or as many records below as To's set has members (records.h's
// link_next), and a table keeps the few others (NextLinkElsewhere).
//
// A full connection of one set to another (ConnectSets) lays its links out source-major: the
// links from one source to every member of the target set lie side by side, member by Index, so
// that a whole-set walk takes the members in the processor's vector lanes, each member's links
// one column entry of the set's length apart, in its own list order.

// The bytes from one column to the next: room for 2^31 links, as many as nr_all_links counts,
// or, where the address space a process may take is limited, as much as the limit leaves (at
// least room for 2^22). The model sets it once, when the first link is made.
inline constexpr std::ptrdiff_t most_link_column_bytes = std::ptrdiff_t{1} << 33;
inline constexpr std::ptrdiff_t least_link_column_bytes = std::ptrdiff_t{1} << 24;
inline std::ptrdiff_t link_column_bytes = most_link_column_bytes;
// The columns: 0 Weight, 1 Free1, 2 Free2, 3 Free3, 4 From, 5 To (with the place of Next).
inline constexpr int link_columns = 6;

// Units are numbered in making order from 0; unit n is unit_chunks[n >> unit_chunk_shift] +
// (n & (units_per_chunk - 1)). The model's own: the table grows as units are made.
inline constexpr int unit_chunk_shift = 9;
inline constexpr uint32_t units_per_chunk = uint32_t{1} << unit_chunk_shift;
inline unit* const* unit_chunks = nullptr;
inline unit* UnitNumbered(uint32_t n) {
  return unit_chunks[n >> unit_chunk_shift] + (n & (units_per_chunk - 1));
}
// The To column holds To's number in its low bits and, in the top two, where the link's Next
// lies: 1 or 2 records below it, 3 as many records below as To's set has members (a link of a
// source-major connection), 0 when Next is null or lies elsewhere.
inline constexpr int next_shift = 30;
inline constexpr uint32_t next_a_set_below = 3;
inline constexpr uint32_t unit_number_mask = (uint32_t{1} << next_shift) - 1;

// The entry of link `l` in column `column`.
template <typename T>
T* LinkColumn(const link* l, int column) {
  return reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(l) + column * link_column_bytes);
}
// The Next of a link whose To column holds 0 in its top bits: null or the table's entry.
link* NextLinkElsewhere(const link* l);

// A link's float feature in column `Column`, read and written as a float.
template <int Column>
class link_float {
 public:
  link_float() = default;
  link_float(const link_float&) = delete;
  operator float() const { return *At(); }
  link_float& operator=(float value) {
    *At() = value;
    return *this;
  }
  link_float& operator=(const link_float& other) { return *this = static_cast<float>(other); }
  link_float& operator+=(float value) { return *this = *At() + value; }
  link_float& operator-=(float value) { return *this = *At() - value; }
  link_float& operator*=(float value) { return *this = *At() * value; }
  link_float& operator/=(float value) { return *this = *At() / value; }
  // The float's address, as for a float field.
  float* operator&() { return At(); }
  const float* operator&() const { return At(); }

 private:
  float* At() const { return LinkColumn<float>(reinterpret_cast<const link*>(this), Column); }
};

// A link's From or To, read as the unit it names.
template <int Column>
class link_end {
 public:
  link_end() = default;
  link_end(const link_end&) = delete;
  link_end& operator=(const link_end&) = delete;
  operator unit*() const { return Get(); }
  unit* operator->() const { return Get(); }

 private:
  unit* Get() const {
    return UnitNumbered(*LinkColumn<uint32_t>(reinterpret_cast<const link*>(this), Column) &
                        unit_number_mask);
  }
};

// A link's Next, read as the link it names.
class link_next {
 public:
  link_next() = default;
  link_next(const link_next&) = delete;
  link_next& operator=(const link_next&) = delete;
  operator link*() const { return Get(); }
  link* operator->() const { return Get(); }

 private:
  link* Get() const;
};

// One directed, weighted connection; it belongs to its To unit. Only the model makes links
// (CreateLink); a link is never copied.
struct link {
  float Weight;                               // connection weight; link feature 1
  [[no_unique_address]] link_float<1> Free1;  // free value; link feature 2
  [[no_unique_address]] link_float<2> Free2;  // free value; link feature 3
  [[no_unique_address]] link_float<3> Free3;  // free value; link feature 4, 1.0 when made
  [[no_unique_address]] link_end<4> From;     // the unit the link comes from
  [[no_unique_address]] link_end<5> To;       // the unit the link goes to; it holds the link
  [[no_unique_address]] link_next Next;       // next (older) link in the To unit's list
  link& operator=(const link&) = delete;
};
static_assert(sizeof(link) == sizeof(float), "a link record is its Weight");

// One named matrix of units, numbered row by row.
struct set {
  int16_t Length;  // number of units, Rows x Columns
  int16_t
      ScreenMtrx[6];  // drawn shape: 0 = columns shown, 1 = rows shown, 5 = 2 after OutputSquares
  int16_t BarCoordinates[2];  // kept for the record layout; nothing reads it
  int16_t Bar_y_size;         // kept for the record layout; nothing reads it
  int16_t Bar_y_unit;         // kept for the record layout; nothing reads it
  int16_t Bar_zero_y;         // kept for the record layout; nothing reads it
  int16_t SquareSize;         // side in pixels of one unit's square in the set's window
  const char* UnitNames;      // kept for the record layout; always null
  unit** Members;             // Length unit pointers, entry i being the unit whose Index is i
  int16_t Columns;            // number of columns
  int16_t Rows;               // number of rows
  int16_t Index;              // the set's slot in SetArray
  const char* Name;           // the caller's text itself, not a copy
  int16_t Type;               // kind of set; always 0
  uint16_t SetHD;             // handle of the set's open set window, 0 when none
};

// The To and the length of its set that a source-major link's Next was last found from, on this
// thread: the links of one list share them, so a walk of a list need not wait for each link's
// To to be read before it can go on to the next link.
struct next_row_cache {
  uint32_t To = ~uint32_t{0};
  std::ptrdiff_t Length = 0;
};
inline thread_local next_row_cache next_row;

// Defined here, where a set's Length is known.
inline link* link_next::Get() const {
  const link* l = reinterpret_cast<const link*>(this);
  const uint32_t to = *LinkColumn<uint32_t>(l, 5);
  const uint32_t below = to >> next_shift;
  if (below == next_a_set_below) {
    const uint32_t number = to & unit_number_mask;
    if (number != next_row.To) next_row = {number, UnitNumbered(number)->Set->Length};
    return const_cast<link*>(l) - next_row.Length;
  }
  if (below == 0) return NextLinkElsewhere(l);
  return const_cast<link*>(l) - below;
}

// The Status window's estimate of the memory a network takes: each unit's record and its entry
// in its set's member table, and each link's entries in its columns. The gathering of a set's
// links for the whole-set walks (link_walks.h) adds about one link_run per member, a few per cent
// at most for networks made by connection patterns; ModelBytes (link_walks.h) gives the whole
// figure.
inline constexpr int32_t unit_record_bytes = sizeof(unit) + sizeof(unit*);
inline constexpr int32_t link_record_bytes = link_columns * sizeof(float);

// The set registry and the model's counters and failure flags.
extern set* SetArray[max_sets];  // registered sets, slot 0 upward in making order
extern int16_t currentset;       // number of registered sets, also the next free slot
extern int16_t Squaresize;       // square size copied into every set made from now on; 15 at start
extern int32_t nr_all_units;     // units made so far
extern int32_t nr_all_links;     // links made so far
extern int16_t unit_error;       // 2 once a unit could not be allocated; never reset
extern int16_t error;            // 1 once a link could not be allocated; never reset

// Making sets. The set is registered in SetArray when the registry has room; a set made
// with a full registry is returned but not registered. A shape with a negative count or
// more than max_set_length units is refused: the result is null and nothing is made.
// When a unit cannot be allocated, unit_error becomes 2 and the part-made set is returned
// unregistered. A set record or member table that cannot be allocated gives null.
// `name` is kept, not copied: it must live for the whole run.
set* MakeSet(const char* name, int16_t NrRows, int16_t NrColumns);
set* MakeNamedSet(const char* name, const char* names, int16_t NrRows, int16_t NrColumns);
// Making the network again over the records of the one made before (model/rebuild.h): from
// BeginMakingAgain on, a set made into slot k is sets[k] itself when it has the same name and
// shape, its units made anew in place (every feature 0, the names given; their links are made
// again as links.h says), so that every pointer to it and its units stays valid; any other set
// is made new as ever.
// EndMakingAgain goes back to new sets alone.
void BeginMakingAgain(std::vector<set*> sets);
void EndMakingAgain();
// Gives the unit a copy of `name` of its own (shared with the units of the same name, never
// written); the old name stays readable for the whole run. Null arguments do nothing.
void SetUnitName(unit* u, const char* name);

// Splitting text. The nr-th space-separated word of `str` (nr of 1 or less gives the first),
// cut to 49 characters, or null when `str` has fewer words. The word is copied into the next
// of getword_buffers buffers, taken in turn: whatever becomes of `str`, it stays readable while
// getword hands out getword_buffers - 1 more words, and the next one after those takes its
// buffer again (a null result takes none). A word wanted for longer must be copied.
const char* getword(const char* str, int16_t nr);
// The next space-separated word of `text`, whole (not cut), or an empty view when none is left;
// `text` is left at what follows the word. getword and MakeNamedSet split by it, as does every
// reader of typed words.
std::string_view NextWord(std::string_view& text);
// Word nr (from 1) of `text` as NextWord splits it, whole and a part of `text`; an empty view when
// `text` has fewer words or nr is less than 1.
std::string_view WordOf(std::string_view text, int nr);

// Lookups, each giving null (or 0) when there is no such unit or set. SetMemberByName gives the
// first member of that name; it keeps a table of each set's names, made at the set's first
// lookup by name (one walk of its members) and kept up to date by SetUnitName, so that a lookup
// costs one hash lookup. A unit's Name is to be given by MakeNamedSet or SetUnitName, not
// written directly. SetMember is defined here, so that a walk of a set's members by index costs
// no call per member.
inline unit* SetMember(set* s, int16_t indx) {
  return s == nullptr || indx < 0 || indx >= s->Length ? nullptr : s->Members[indx];
}
unit* SetMemberByName(set* s, const char* name);
unit* MatrixMember(set* matrix, int16_t row, int16_t col);  // index Columns x row + col
int16_t SetLength(set* s);
set* FindSet(const char* setname);  // the first registered set with that exact name

// The bytes the records hold now: every record made (tests' resets do not free them), the member
// tables, the units' names and the tables of the name lookups. ModelBytes (link_walks.h) adds the
// gatherings of the whole-set walks for the whole figure.
int64_t RecordTableBytes();

// For tests: the next n unit or link allocations succeed and every later one fails; a negative
// n lets every allocation succeed again.
void FailAllocationsAfter(int32_t n);

}  // namespace vorn
