// PrepareDownloadBackends (download_backends.h) over the download module: the
// module loaded, or why it could not be.
#include "platform/download_backends.h"
#include "platform/posix/download_module.h"

Status PrepareDownloadBackends() { return LoadDownloadModule().status; }
