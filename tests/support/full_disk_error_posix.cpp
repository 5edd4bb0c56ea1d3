// DiskFullError (tests/support/full_disk_writer.h) on POSIX.
#include <cerrno>

#include "tests/support/full_disk_writer.h"

int64_t DiskFullError() { return ENOSPC; }
