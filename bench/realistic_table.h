// Tables for the benchmarks: the board's own columns filled with rows like a
// real day's (codes, names, times and reasons of 50 to 300 bytes).
#pragma once

#include <memory>

#include "grid/grid_model.h"

std::shared_ptr<GridModel> RealisticTable(int rows);
