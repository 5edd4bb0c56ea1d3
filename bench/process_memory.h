// The memory a process holds, for benchmarks that print what a step costs.
#pragma once

#include <cstddef>

// Bytes of the process's memory resident now (the working set on Windows).
size_t ResidentBytes();
// The most the process has held resident so far (the peak working set on Windows).
size_t PeakResidentBytes();
