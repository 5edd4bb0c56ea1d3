// The trader's words (Chinese, UTF-8) for what went wrong, by the kind of
// failure, for the boxes: they come first, the system's own words after them.
#pragma once

#include <string>

#include "platform/status.h"

// What a failure of this kind means, as a short phrase; empty for success.
std::string TraderReason(const Status& status);
// "原因：TRADER'S REASON（the system's words）" for a failure of a file.
std::string FileFailureReason(const Status& status);
