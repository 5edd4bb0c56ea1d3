// The folder that holds the executable, as a GBK path without a trailing
// separator; the process's current directory from start-up on.
#pragma once

#include "platform/types.h"

// Computes the folder from the running executable and makes it the current
// directory; false when either step fails.
bool EnterProgramFolder();
// The program folder as a GBK path that reaches it: its full name, or "." (the
// current directory, which is the program folder) when GBK cannot hold that
// name, as with an emoji in it.
const Text& ProgramFolder();
