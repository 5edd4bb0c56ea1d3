// PathSeparator (platform/path_separator.h) on Linux.
#include "platform/path_separator.h"

char PathSeparator() { return '/'; }
