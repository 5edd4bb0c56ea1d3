// Waiting for a program under test to write its table file, for the tests
// that drive a whole board from outside.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "grid/grid_model.h"

// The table file at `path` once it holds `rows` rows; nullopt when it does not within `timeout`.
std::optional<GridModel> WaitForTable(const std::string& path, int rows,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(10));
