// The folder that holds the executable, as a GBK path without a trailing
// separator; the process's current directory from start-up on.
#pragma once

#include "base/types.h"
#include "platform/status.h"

// Computes the folder from the running executable and makes it the current
// directory; why not, when either step fails (operation "enter program
// folder", the folder or the executable's path as subject).
Status EnterProgramFolder();
// The program folder as a GBK path that reaches it: its full name, or, when GBK
// cannot hold that name (an emoji in it), the folder's short (8.3) name on
// Windows when it has one that GBK holds, else "." (the current directory,
// which is the program folder), as always on Linux.
const Text& ProgramFolder();
