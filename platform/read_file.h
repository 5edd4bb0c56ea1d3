// Reading a whole file into memory: the one way the program reads files (the
// table file, a cell's picture file, the table tool's input).
#pragma once

#include <string>

enum class FileRead { kOk, kCannotOpen, kNotAFile, kCannotRead };

// Reads the regular file at `path` (in the filesystem's encoding, UTF-8 here).
// A folder, FIFO, socket or device is refused at once with kNotAFile, without
// reading from it or waiting for a writer. `data` holds the file on kOk and is
// empty otherwise. A file that grows or shrinks while it is read gives what it
// held when the read reached its end.
FileRead ReadWholeFile(const std::string& path, std::string* data);

// A short English description of a failed read ("cannot open the file", ...).
const char* FileReadProblem(FileRead result);
