// The board's two command-line questions, --version and --help, answered on
// stdout before any window or display is needed.
#pragma once

#include <optional>

// The exit status when argv asks one of them (the answer is printed); nullopt
// for every other command line, which starts the board as before.
std::optional<int> AnswerCommandLine(int argc, char** argv);
