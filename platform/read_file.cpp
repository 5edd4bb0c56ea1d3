// The failures of ReadWholeFile (platform/read_file.h) that both back-ends
// make, in the words the table tool prints.
#include "platform/read_until_end.h"

namespace {

Status FromLastSystemError(const char* reason, const std::string& path) {
  return LastSystemError("read", path).Because(reason);
}

}  // namespace

Status CannotOpenFile(const std::string& path) { return FromLastSystemError("cannot open the file", path); }

Status NotARegularFile(const std::string& path) {
  return Status::Failure(Status::Code::kNotAFile, "not a regular file", "read", path);
}

Status CannotReadFile(const std::string& path) { return FromLastSystemError("cannot read the file", path); }

Status NoMemoryToReadFile(const std::string& path) {
  return Status::Failure(Status::Code::kTooLarge, "cannot read the file", "read", path);
}
