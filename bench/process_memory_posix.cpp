// ResidentMemoryBytes (bench/process_memory.h) from /proc/self/status.
#include <fstream>
#include <string>

#include "bench/process_memory.h"

double ResidentMemoryBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // stod skips the padding and stops at the unit, so "VmRSS: 2048 kB" gives 2097152 bytes.
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) * 1024;
  }
  // No such line, or the file did not open.
  return 0;
}
