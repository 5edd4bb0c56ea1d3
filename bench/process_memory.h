// The memory a benchmark's own process holds, for its growth over a run.
#pragma once

// Bytes of the process's resident memory (its working set on Windows).
double ResidentMemoryBytes();
