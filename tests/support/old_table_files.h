// Table files of the older versions 1 to 5, made from a version-6 file the
// writer produced: smaller settings blocks, fixed 256-byte cell texts, and the
// sections a version lacks left out.
#pragma once

#include <cstdint>
#include <string>

std::string DowngradeTableFile(const std::string& version6, int32_t version);
