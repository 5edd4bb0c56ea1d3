// The Win32 helper terminal-bridge.exe, embedded in the board at build time
// (cmake/embed_file.cmake writes the definition).
#pragma once

#include <string_view>

std::string_view EmbeddedTerminalBridge();
