// The Win32 desktop's top-level windows read as the board compares them, and
// the post of "Stock" to the trading terminal's main window.
// Texts are read as UTF-16 and converted with code page 936 (GBK) whatever the
// ANSI code page is, so Chinese comes through under any locale (Wine's is 1252).
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "base/types.h"

namespace win32 {

// Every top-level window, in the order EnumWindows visits them.
std::vector<HWND> TopLevelWindows();

// The window's title and its class name in GBK, at most 254 bytes each (what a
// 255-byte buffer holds); empty when the window has none or is gone.
Text WindowTitle(HWND window);
Text WindowClass(HWND window);

// Registers the message "Stock" and posts it to the window with wParam = code
// and lParam = 0, without waiting; false when the post failed.
bool PostStockMessage(HWND window, int32_t code);

}  // namespace win32
