// PrivateMemoryBytes (bench/process_memory.h) from GetProcessMemoryInfo.
#include <windows.h>
// psapi.h needs windows.h first.
#include <psapi.h>

#include "bench/process_memory.h"

double PrivateMemoryBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof counters)) {
    return 0;
  }
  return static_cast<double>(counters.PrivateUsage);
}
