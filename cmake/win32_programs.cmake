# Cross-builds the Win32 programs of tools/win32 into bin/ with mingw-w64: the
# helper that the board embeds to reach a terminal under Wine, and the Win32
# terminal stand-in for the Wine tests. Sets LIMITUP_TERMINAL_BRIDGE_EXE.
option(LIMITUP_WINE_BRIDGE "Reach a trading terminal under Wine through an embedded Win32 helper" ON)
if(NOT LIMITUP_WINE_BRIDGE)
  return()
endif()

find_program(LIMITUP_MINGW_CXX x86_64-w64-mingw32-g++-posix)
if(NOT LIMITUP_MINGW_CXX)
  message(FATAL_ERROR
    "The board's Wine bridge is cross-compiled with mingw-w64, but x86_64-w64-mingw32-g++-posix was not found. "
    "Install it (Debian: g++-mingw-w64-x86-64, which scripts/install-deps installs), or configure with "
    "-DLIMITUP_WINE_BRIDGE=OFF for a board whose Wine side always answers \"not found\".")
endif()

include(ExternalProject)
set(LIMITUP_TERMINAL_BRIDGE_EXE ${CMAKE_BINARY_DIR}/bin/terminal-bridge.exe)
ExternalProject_Add(win32_programs
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/tools/win32
  BINARY_DIR ${CMAKE_BINARY_DIR}/win32
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64.cmake
    -DCMAKE_BUILD_TYPE=MinSizeRel
    -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${CMAKE_BINARY_DIR}/bin
    -DLIMITUP_WERROR=${LIMITUP_WERROR}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${LIMITUP_TERMINAL_BRIDGE_EXE} ${CMAKE_BINARY_DIR}/bin/terminal-standin-win32.exe
)
