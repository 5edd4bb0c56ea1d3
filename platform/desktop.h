// The desktop the board shares with other programs: its top-level windows,
// their titles and classes, registered messages posted to them, and modal
// message boxes. Titles and classes come back as GBK, cut to at most 254
// bytes without splitting a character.
#pragma once

#include <cstdint>
#include <vector>

#include "base/types.h"
#include "platform/window_text.h"

using WindowHandle = uint64_t;  // 0 stands for no window

// Every top-level client window, in the order the desktop lists them; empty
// without a display.
std::vector<WindowHandle> EnumTopLevelWindows();
Text GetWindowTitle(WindowHandle window);
Text GetWindowClass(WindowHandle window);
// The same number for the same name in every program on the desktop; 0 without a display.
uint32_t RegisterWindowMessage(const Text& name);
// Queues the message for the window without waiting; false when it could not be sent.
bool PostWindowMessage(WindowHandle window, uint32_t message, int64_t wparam, int64_t lparam);

enum class MessageBoxIcon { kNone, kError };
// A box with one OK button, modal for the program's thread: its other windows
// take no input until the box is closed, when it returns. The box belongs to
// the program's window when one is shown and stays in front of it; a click on
// that window brings the box forward.
void ShowMessageBox(const Text& text, const Text& caption, MessageBoxIcon icon);
