// The desktop the board shares with other programs: its top-level windows,
// their titles and classes, and registered messages posted to them. Titles and
// classes come back as GBK, cut to at most 254 bytes without splitting a character.
#pragma once

#include <cstdint>
#include <vector>

#include "base/types.h"
#include "platform/status.h"
#include "platform/window_text.h"

using WindowHandle = uint64_t;  // 0 stands for no window

// Every top-level client window, in the order the desktop lists them; empty
// without a display.
std::vector<WindowHandle> EnumTopLevelWindows();
Text GetWindowTitle(WindowHandle window);
Text GetWindowClass(WindowHandle window);
// The same number for the same name in every program on the desktop; 0 without a display.
uint32_t RegisterDesktopMessage(const Text& name);
// Queues the message for the window without waiting; why not, when it could
// not be sent (operation "post", the window's number as subject).
Status PostWindowMessage(WindowHandle window, uint32_t message, int64_t wparam, int64_t lparam);
