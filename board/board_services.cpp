// PlatformServices (board/board_services.h): the real fetch, desktop, Wine side and message box.
#include "board/board_services.h"

#include "board/board.h"
#include "platform/wine_bridge.h"

// set_window_title and show_busy keep their do-nothing defaults. The other members have none, and
// calling one left unset would throw std::bad_function_call.
BoardServices PlatformServices() {
  BoardServices services;
  services.fetch = &FetchUrlOutcome;
  services.top_level_windows = &EnumTopLevelWindows;
  services.window_title = &GetWindowTitle;
  services.window_class = &GetWindowClass;
  // The name is turned into the desktop's message id at each post.
  services.post_registered_message = [](WindowHandle window, const Text& message_name, int64_t wparam, int64_t lparam) {
    return PostWindowMessage(window, RegisterDesktopMessage(message_name), wparam, lparam);
  };
  // WineCommand is asked at each post, not once at start.
  services.post_to_wine_terminal = [](int32_t code) { return PostToWineTerminal(code, WineCommand()); };
  services.show_message_box = &ShowMessageBox;
  return services;
}
