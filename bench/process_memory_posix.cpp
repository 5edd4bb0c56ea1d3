// ResidentBytes and PeakResidentBytes (bench/process_memory.h) on Linux,
// from /proc/self/statm and getrusage.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include "bench/process_memory.h"

size_t ResidentBytes() {
  unsigned long pages = 0, resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  const bool read = std::fscanf(statm, "%lu %lu", &pages, &resident) == 2;
  std::fclose(statm);
  return read ? resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

size_t PeakResidentBytes() {
  struct rusage usage {};
  return getrusage(RUSAGE_SELF, &usage) == 0 ? static_cast<size_t>(usage.ru_maxrss) * 1024 : 0;
}
