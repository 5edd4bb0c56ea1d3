#include "grid/row_cell_arena.h"

#include <algorithm>
#include <new>

namespace {

constexpr size_t kAlign = alignof(std::max_align_t);
// A chunk's header, rounded up so that its nodes are aligned as the heap aligns.
constexpr size_t kHeaderBytes = (sizeof(void*) + kAlign - 1) / kAlign * kAlign;
// The most nodes one chunk holds: a row of many cells grows by chunks of this size.
constexpr size_t kMaxChunkNodes = 256;

size_t Rounded(size_t bytes) { return (std::max(bytes, sizeof(void*)) + kAlign - 1) / kAlign * kAlign; }

}  // namespace

RowCellArena::~RowCellArena() {
  while (chunks_) {
    Chunk* next = chunks_->next;
    ::operator delete(chunks_);
    chunks_ = next;
  }
}

bool RowCellArena::IsNode(size_t bytes, size_t alignment) {
  if (alignment > kAlign) return false;
  if (node_bytes_ == 0) node_bytes_ = Rounded(bytes);
  return Rounded(bytes) == node_bytes_;
}

void RowCellArena::AddChunk() {
  const size_t nodes = next_nodes_;
  // The nodes double with each chunk, so that a row never holds more than
  // twice what it stores (exactly what it stores at each power of two).
  capacity_ += nodes;
  next_nodes_ = std::min(capacity_, kMaxChunkNodes);
  auto* chunk = static_cast<Chunk*>(::operator new(kHeaderBytes + nodes * node_bytes_));
  chunk->next = chunks_;
  chunks_ = chunk;
  unused_ = reinterpret_cast<std::byte*>(chunk) + kHeaderBytes;
  unused_end_ = unused_ + nodes * node_bytes_;
}

void* RowCellArena::do_allocate(size_t bytes, size_t alignment) {
  if (!IsNode(bytes, alignment)) {
    return alignment > kAlign ? ::operator new(bytes, std::align_val_t(alignment)) : ::operator new(bytes);
  }
  if (free_) {
    FreeNode* node = free_;
    free_ = node->next;
    return node;
  }
  if (unused_ == unused_end_) AddChunk();
  void* node = unused_;
  unused_ += node_bytes_;
  return node;
}

void RowCellArena::do_deallocate(void* p, size_t bytes, size_t alignment) {
  if (!IsNode(bytes, alignment)) {
    if (alignment > kAlign) {
      ::operator delete(p, std::align_val_t(alignment));
    } else {
      ::operator delete(p);
    }
    return;
  }
  free_ = new (p) FreeNode{free_};
}
