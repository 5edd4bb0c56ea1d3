// The modal message box the program tells a person through: its text, caption
// and icon, in GBK.
#pragma once

#include "base/types.h"

enum class MessageBoxIcon { kNone, kError };
// A box with one OK button, modal for the program's thread: its other windows
// take no input until the box is closed, when it returns. The box belongs to
// the program's window when one is shown and stays in front of it; a click on
// that window brings the box forward.
void ShowMessageBox(const Text& text, const Text& caption, MessageBoxIcon icon);
