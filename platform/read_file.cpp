#include "platform/read_file.h"

const char* FileReadProblem(FileRead result) {
  switch (result) {
    case FileRead::kOk:
      return "";
    case FileRead::kCannotOpen:
      return "cannot open the file";
    case FileRead::kNotAFile:
      return "not a regular file";
    case FileRead::kCannotRead:
      return "cannot read the file";
  }
  return "cannot read the file";
}
