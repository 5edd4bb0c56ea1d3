// The back-ends that only a download needs (the HTTP transfer and the script
// component), made ready when a download first needs them: on Linux they are
// a module of their own (download_module.h), loaded then, so that the window
// opens without them; on Windows they are the system's, always at hand.
#pragma once

#include "platform/status.h"

// Success, or why the back-ends cannot be had (their module is missing or
// damaged); every later call gives the first call's answer. Any thread.
Status PrepareDownloadBackends();
