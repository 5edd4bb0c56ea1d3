// The font the board's windows and boxes draw their Chinese texts with on
// Windows, under any language of the system.
#pragma once

#include <windows.h>

// The system's GUI font when it is a Chinese one (a Chinese Windows); else a
// font of the same size asked for by the GB2312 character set and the face of
// an installed Chinese font, so that the system's font mapping and font
// linking find glyphs for Chinese wherever such a font is installed. Made once
// and kept for the whole run.
HFONT ChineseGuiFont();
