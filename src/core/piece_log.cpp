// The arrays grow by a quarter at a time, with realloc, which moves large blocks without a copy:
// the slack stays small beside the nine bytes of a piece.
#include "core/piece_log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tobrel {

namespace {

constexpr std::size_t FIRST_PIECES = 1024;

template <class T>
void grow_array(T*& array, std::size_t capacity) {
  T* grown = static_cast<T*>(std::realloc(array, capacity * sizeof(T)));
  if (grown == nullptr) throw std::bad_alloc();
  array = grown;
}

// Room for `extra` more pieces. A failure leaves every array usable, as large as it grew.
void reserve(PieceArrays& a, std::size_t extra) {
  if (extra <= a.capacity - a.count) return;
  std::size_t capacity = std::max(a.capacity, FIRST_PIECES);
  while (capacity - a.count < extra) capacity += capacity / 4;
  grow_array(a.start, capacity);
  grow_array(a.offset, capacity);
  grow_array(a.kind, capacity);
  a.capacity = capacity;
}

}  // namespace

void piece_add_fully(PieceLog& log, std::uint64_t start, PieceKind kind, std::int32_t offset) {
  if (start > MAX_PIECED_TEXT) return;
  reserve(log.arrays, 1);
  piece_add(log, start, kind, offset);
}

void piece_copy(PieceLog& log, std::uint64_t from, std::uint64_t size, std::uint64_t to) {
  PieceArrays& a = log.arrays;
  const std::uint32_t* stream = a.start + log.committed;
  const std::uint32_t* end = a.start + a.count;
  const auto first = static_cast<std::size_t>(std::lower_bound(stream, end, from) - a.start);
  const auto last = static_cast<std::size_t>(std::lower_bound(stream, end, from + size) - a.start);
  reserve(a, last - first);
  const std::uint64_t shift = to - from;
  // The pieces moved past 32 bits are left out: those from the first start past the limit less
  // the shift on, since the starts ascend.
  const std::uint32_t* const copied = a.start + first;
  const std::size_t kept =
      shift > MAX_PIECED_TEXT
          ? 0
          : static_cast<std::size_t>(
                std::upper_bound(copied, copied + (last - first), MAX_PIECED_TEXT - shift) -
                copied);
  // The arrays are null until the first piece.
  if (kept == 0) return;
  // Plain loops over arrays of their own, which the compiler turns into copies of many at once.
  const auto by = static_cast<std::uint32_t>(shift);
  std::uint32_t* const starts = a.start + a.count;
  for (std::size_t i = 0; i < kept; ++i) starts[i] = copied[i] + by;
  std::memcpy(a.offset + a.count, a.offset + first, kept * sizeof *a.offset);
  std::memcpy(a.kind + a.count, a.kind + first, kept * sizeof *a.kind);
  a.count += kept;
}

}  // namespace tobrel
