// The board's ways out of the program: the pool fetch, the desktop's windows,
// the posts to the trading terminal, the message box and the main window's
// title and pointer, held as values so
// that a test can make any one of them fail without a server or a display.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/types.h"
#include "platform/desktop.h"
#include "platform/fetch.h"
#include "platform/message_box.h"
#include "platform/status.h"

struct BoardServices {
  // FetchUrlOutcome's contract: `while_waiting` runs once while the request is on its way.
  std::function<FetchOutcome(const Text& url, const FetchOptions& options, const std::function<void()>& while_waiting)>
      fetch;
  // The desktop's top-level windows in its order, with their titles and classes (GBK).
  std::function<std::vector<WindowHandle>()> top_level_windows;
  std::function<Text(WindowHandle)> window_title;
  std::function<Text(WindowHandle)> window_class;
  // Posts the message registered under `message_name`; why not, when it could not be sent.
  std::function<Status(WindowHandle window, const Text& message_name, int64_t wparam, int64_t lparam)>
      post_registered_message;
  // PostToWineTerminal's contract: true when a terminal under Wine got the code.
  std::function<bool(int32_t code)> post_to_wine_terminal;
  std::function<void(const Text& text, const Text& caption, MessageBoxIcon icon)> show_message_box;
  // The main window's title (GBK), and the busy pointer over it while a
  // download waits; the window sets them once it exists, and until then
  // nothing is shown.
  std::function<void(const Text& title)> set_window_title = [](const Text&) {};
  std::function<void(bool busy)> show_busy = [](bool) {};
};

// The platform's own: the real fetch, desktop, Wine side and message box.
BoardServices PlatformServices();
