// Decodes arbitrary bytes as a table file: the reader must never crash, read
// out of bounds or hang, whatever the input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "grid/grid_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GridModel grid;
  DecodeTableFile(std::string_view(reinterpret_cast<const char*>(data), size), grid);
  return 0;
}
