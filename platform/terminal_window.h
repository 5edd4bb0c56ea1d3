// The rule that picks the trading terminal's main window among the top-level
// windows, shared by the search on every desktop (X11, Win32, Wine).
#pragma once

#include "platform/types.h"

// True when the title holds "通达信" and the class name "TdxW_MainFrame_Class",
// both GBK, compared byte for byte and never from the second byte of a character.
// The texts are taken as given: the caller has cut them to the window-text limit.
bool IsTerminalWindow(const Text& title, const Text& window_class);
