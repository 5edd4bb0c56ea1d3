// PostToWineTerminal (platform/wine_bridge.h) for a board built without the
// Wine side (-DLIMITUP_WINE_BRIDGE=OFF), and any desktop where the native
// search already is the Win32 one.
#include "platform/wine_bridge.h"

bool PostToWineTerminal(int32_t, const std::string&) { return false; }
