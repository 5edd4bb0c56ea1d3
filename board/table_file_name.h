// The table file's name (UTF-8), which its place, its dated copies and the
// window's title all use.
#pragma once

inline constexpr char kTableFileName[] = "涨停原因.txt";
