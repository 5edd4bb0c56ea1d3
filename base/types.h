// Text and byte strings shared by every layer of the board.
// Text is GBK bytes without a zero byte; Bytes may hold anything, empty meaning none.
#pragma once

#include <string>

using Text = std::string;
using Bytes = std::string;
