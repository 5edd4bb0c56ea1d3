// The program's command-line arguments as UTF-8, the form in which the file
// back-ends take paths, whatever the system's code page.
#pragma once

#include <string>
#include <vector>

// The arguments main() received, the program's name first, each as UTF-8.
std::vector<std::string> CommandLineArguments(int argc, char** argv);
