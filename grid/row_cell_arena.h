// The memory of one row's stored cells: the nodes of the row's cell map come
// from chunks the row owns, a node let go is taken again by the next one, and
// all of it goes with the row, so that storing a cell costs no heap call.
#pragma once

#include <cstddef>
#include <memory_resource>

class RowCellArena : public std::pmr::memory_resource {
 public:
  // `first_nodes`: how many nodes the first chunk holds, the cells the row is
  // expected to store; each later chunk holds as many as all before it, up to a bound.
  explicit RowCellArena(size_t first_nodes) : next_nodes_(first_nodes == 0 ? 1 : first_nodes) {}
  ~RowCellArena() override;
  RowCellArena(const RowCellArena&) = delete;
  RowCellArena& operator=(const RowCellArena&) = delete;

 private:
  struct Chunk {
    Chunk* next;
  };
  struct FreeNode {
    FreeNode* next;
  };

  void* do_allocate(size_t bytes, size_t alignment) override;
  void do_deallocate(void* p, size_t bytes, size_t alignment) override;
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
  // Whether an allocation of `bytes` is one of the arena's nodes; the first
  // allocation sets the node size, any other size goes to the heap.
  bool IsNode(size_t bytes, size_t alignment);
  void AddChunk();

  size_t node_bytes_ = 0;
  size_t next_nodes_;
  size_t capacity_ = 0;  // nodes in all chunks
  Chunk* chunks_ = nullptr;
  std::byte* unused_ = nullptr;  // the newest chunk's nodes not yet handed out
  std::byte* unused_end_ = nullptr;
  FreeNode* free_ = nullptr;
};
