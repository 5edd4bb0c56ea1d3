// The rule that picks the trading terminal's main window among the top-level
// windows, and the one search by it: the board's on every desktop and the
// Win32 helper's under Wine.
#pragma once

#include <optional>
#include <vector>

#include "base/types.h"

// True when the title holds "通达信" and the class name "TdxW_MainFrame_Class",
// both GBK, compared byte for byte and never from the second byte of a character.
// The texts are taken as given: the caller has cut them to the window-text limit.
bool IsTerminalWindow(const Text& title, const Text& window_class);

// The last of `windows`, in the desktop's order, whose title and class name
// (as `title_of` and `class_of` read them) IsTerminalWindow accepts; none when
// no window matches.
template <typename Window, typename TitleOf, typename ClassOf>
std::optional<Window> LastTerminalWindow(const std::vector<Window>& windows, const TitleOf& title_of,
                                         const ClassOf& class_of) {
  std::optional<Window> found;
  for (const Window& window : windows) {
    if (IsTerminalWindow(title_of(window), class_of(window))) found = window;
  }
  return found;
}
