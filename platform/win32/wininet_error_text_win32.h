// Words for WinInet's error numbers, which the system often leaves without a
// text of its own (Wine has none at all), and the kind of failure each is.
#pragma once

#include <windows.h>

#include <string>

#include "platform/status.h"

// What error `code` of WinInet means, in the program's words (UTF-8, one
// line); an error not in the table is named as one WinInet has no words for.
std::string WinInetErrorWords(DWORD code);
// The kind of failure error `code` of WinInet stands for: kUnreachable,
// kUntrusted, kTimedOut, else kNetwork.
Status::Code WinInetErrorKind(DWORD code);
