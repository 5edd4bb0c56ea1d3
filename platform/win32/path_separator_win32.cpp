// PathSeparator (platform/path_separator.h) on Windows.
#include "platform/path_separator.h"

char PathSeparator() { return '\\'; }
