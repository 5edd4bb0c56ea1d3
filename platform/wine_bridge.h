// The Wine side of the terminal link: a trading terminal that runs under Wine
// on the same desktop, reached through a Win32 helper of the board's own that
// runs in the terminal's Wine session. For the user-interface thread.
#pragma once

#include <cstdint>
#include <string>

// Posts "Stock" with wParam = `code` to the terminal's main window in the Wine
// session of the board's prefix (WINEPREFIX, else ~/.wine), as the Win32 search
// finds it; true when it was posted. The helper runs under the command `wine`
// (a path, or a name looked up on PATH), and is kept running between calls.
// False at once when `wine` is the empty text, when the build has no Wine
// side, or when no session runs for the prefix: no session and no prefix is
// ever created. Returns within about 2 s: a helper that has not answered by
// then is ended and the call gives false.
bool PostToWineTerminal(int32_t code, const std::string& wine);
