#pragma once
// Internal to the model: where set, unit and link records come from.
//
// Records are handed out from large chunks that are never freed or moved, so every record
// address stays valid for the whole run, and records made one after another (the links a
// pattern makes for one target unit, say) lie next to each other in memory, which keeps
// the per-cycle walks over the links cache-friendly.

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace vorn {

// The records themselves are records.h's.
struct set;
struct unit;
struct link;

// A never-freed pool of records of one kind, handed out in order. Each chunk starts at a
// multiple of `chunk_alignment` bytes.
template <typename T, std::size_t chunk_records, std::size_t chunk_alignment = alignof(T)>
class record_arena {
 public:
  // A fresh record, or null when no memory can be had.
  T* Allocate() {
    if (next_ == end_) {
      T* chunk = new (std::align_val_t{chunk_alignment}, std::nothrow) T[chunk_records];
      if (chunk == nullptr) return nullptr;
      // Every chunk stays listed, so records no longer reachable from the registry
      // (after a test's reset, say) are still held rather than leaked.
      if (chunks_ == nullptr) chunks_ = new std::vector<T*>;
      chunks_->push_back(chunk);
      next_ = chunk;
      end_ = chunk + chunk_records;
    }
    ++handed_out_;
    return next_++;
  }

  // Record number j in the order handed out, from 0. REQUIRES: j < HandedOut().
  T* At(int64_t j) const {
    return (*chunks_)[static_cast<std::size_t>(j) / chunk_records] +
           static_cast<std::size_t>(j) % chunk_records;
  }

  // How many records from number j on lie next to each other in j's chunk, up to the newest.
  // REQUIRES: j < HandedOut().
  int64_t InRowFrom(int64_t j) const {
    const int64_t chunk_rest =
        static_cast<int64_t>(chunk_records - static_cast<std::size_t>(j) % chunk_records);
    return chunk_rest < handed_out_ - j ? chunk_rest : handed_out_ - j;
  }

  // Records handed out so far. (The rest of a chunk is address space only: its pages are not
  // touched until its records are handed out.)
  int64_t HandedOut() const { return handed_out_; }

  // The table of chunks, chunk c at entry c; null before the first. It moves as chunks are added.
  T* const* Chunks() const { return chunks_ != nullptr ? chunks_->data() : nullptr; }
  int64_t ChunkCount() const {
    return chunks_ != nullptr ? static_cast<int64_t>(chunks_->size()) : 0;
  }

 private:
  std::vector<T*>* chunks_ = nullptr;  // every chunk made; never destroyed
  T* next_ = nullptr;                  // next record to hand out in the current chunk
  T* end_ = nullptr;                   // one past the current chunk's last record
  int64_t handed_out_ = 0;             // records handed out so far
};

// Allocating records. Each gives null when memory runs out; units and links also when a
// test has asked for failures (FailAllocationsAfter). The caller fills every field.
set* AllocateSet();
unit* AllocateUnit();
link* AllocateLink();
// n link records side by side, for links placed by their maker (a source-major connection), or
// null; counts as no allocation. Each link placed in them counts as one when
// LinkAllocationAllowed says it may be made.
link* ReserveLinks(int64_t n);
bool LinkAllocationAllowed();

// The number of a unit record (UnitNumbered's inverse). REQUIRES: u was made by AllocateUnit.
uint32_t NumberOf(const unit* u);

// The bytes of the table of Nexts that lie elsewhere (NextLinkElsewhere).
int64_t NextTableBytes();

// The bytes of the records handed out so far.
int64_t RecordBytes();

}  // namespace vorn
