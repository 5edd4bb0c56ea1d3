// Real pointer and key events on the test display, through xdotool.
#pragma once

#include <string>
#include <vector>

// Runs xdotool with `args` to its end; the first line it printed.
std::string Xdotool(const std::vector<std::string>& args);
