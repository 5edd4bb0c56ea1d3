// The folder that holds the executable, as GBK text without a trailing
// separator; the process's current directory from start-up on.
#pragma once

#include "platform/types.h"

// Computes the folder from the running executable and makes it the current
// directory; false when either step fails.
bool EnterProgramFolder();
const Text& ProgramFolder();
