// ResidentBytes (bench/process_memory.h) on Windows, from the working set.
#include <psapi.h>
#include <windows.h>

#include "bench/process_memory.h"

size_t ResidentBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.WorkingSetSize;
}
