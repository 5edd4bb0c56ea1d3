// Why a system call failed, in the system's own words, for a person to read:
// the one place where errno (GetLastError on Windows) becomes a text.
#pragma once

#include <string>

// The calling thread's last error as the system describes it (UTF-8, no
// trailing line break); call it right after the failed call, before any other.
std::string LastSystemErrorText();
