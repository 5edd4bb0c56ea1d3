// DiskFullError (tests/support/full_disk_writer.h) on Windows.
#include <windows.h>

#include "tests/support/full_disk_writer.h"

int64_t DiskFullError() { return ERROR_DISK_FULL; }
