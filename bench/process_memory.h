// The memory a benchmark's own process holds, for its growth over a run.
#pragma once

// Bytes of memory private to the process (committed on Windows, resident
// anonymous memory on Linux).
double PrivateMemoryBytes();
