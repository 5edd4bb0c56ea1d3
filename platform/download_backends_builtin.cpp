// PrepareDownloadBackends (download_backends.h) in a program that links the
// back-ends in, as the Windows build does with the system's: always ready.
#include "platform/download_backends.h"

Status PrepareDownloadBackends() { return Status::Ok(); }
