// The command-line arguments (platform/command_line.h) on Linux: main()'s own,
// already the bytes that name the files.
#include "platform/command_line.h"

std::vector<std::string> CommandLineArguments(int argc, char** argv) { return {argv, argv + argc}; }
