// The lines the Linux board and its Win32 helper under Wine exchange over the
// helper's standard input and output: the board writes one market-prefixed code
// in decimal, the helper answers with one of these two lines.
#pragma once

#include <string_view>

constexpr std::string_view kBridgeAnswerPosted = "posted";
constexpr std::string_view kBridgeAnswerNotFound = "not found";
