// ResidentMemoryBytes (bench/process_memory.h) from GetProcessMemoryInfo: the
// working set, which under Wine is the Linux process's resident memory and so
// also holds what the system's script control keeps.
#include <windows.h>
// psapi.h needs windows.h first.
#include <psapi.h>

#include "bench/process_memory.h"

double ResidentMemoryBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return static_cast<double>(counters.WorkingSetSize);
}
