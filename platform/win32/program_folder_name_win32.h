// The GBK path by which the Windows build names its program folder: what
// program_folder_win32.cpp computes, apart so that tests can hand it a folder
// and a short-name lookup of their own.
#pragma once

#include <string>

#include "base/types.h"
#include "platform/win32/wide_text_win32.h"

// `folder` in GBK when GBK spells it; else its short name when that exists
// and GBK spells it (volumes may keep no short names, and then the system
// gives back the long name); else "." , the current directory, which is the
// program folder from start-up on: as the Linux build does.
Text ProgramFolderName(const std::wstring& folder, const ShortNameLookup& short_name);
