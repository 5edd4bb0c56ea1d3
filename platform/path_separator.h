// The character that joins a folder and a name in the platform's paths.
#pragma once

// '/' on Linux, '\' on Windows (path_separator_posix.cpp, path_separator_win32.cpp).
char PathSeparator();
