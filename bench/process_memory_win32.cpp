// ResidentBytes and PeakResidentBytes (bench/process_memory.h) on Windows,
// from the working set.
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include "bench/process_memory.h"

size_t ResidentBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.WorkingSetSize;
}

size_t PeakResidentBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.PeakWorkingSetSize;
}
