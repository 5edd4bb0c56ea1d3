// The user's own folders as the board finds them in its environment (Linux).
#pragma once

#include <string>

// HOME, else the home folder of the user's password entry; empty when neither is known.
std::string HomeFolder();

// The board's folder in the user's cache: $XDG_CACHE_HOME (when absolute), else
// ~/.cache, then limitup-board. Named only, not created; empty without a home.
std::string BoardCacheFolder();

// The board's folder in the user's data: $XDG_DATA_HOME (when absolute), else
// ~/.local/share, then limitup-board. Named only, not created; empty without a home.
std::string BoardDataFolderUtf8();
