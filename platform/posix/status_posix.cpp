// SystemError (platform/status.h) on POSIX: errno values in the program's words.
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/status.h"

namespace {

// Turns an errno value into a failure Status: MeaningOf picks the code and, for the errors it
// words itself, a fixed reason; SystemError adds the system's text, the operation and the subject.
struct Meaning {
  Status::Code code;
  const char* reason;  // nullptr: the system's own text
};

Meaning MeaningOf(int error) {
  using Code = Status::Code;
  switch (error) {
    case EACCES:
    case EPERM:
      return {Code::kPermissionDenied, "permission denied"};
    case ENOSPC:
      return {Code::kNoSpace, "the disk is full"};
    case EDQUOT:
      return {Code::kNoSpace, "the disk quota is used up"};
    case EROFS:
      return {Code::kReadOnly, "the file system is read-only"};
    case ENOENT:
    case ENOTDIR:
      return {Code::kNotFound, "the folder does not exist"};
    case ELOOP:
      return {Code::kOther, "a loop of symbolic links"};
    case EISDIR:
      return {Code::kNotAFile, nullptr};
    default:
      return {Code::kOther, nullptr};
  }
}

}  // namespace

Status SystemError(int64_t error, std::string operation, std::string subject) {
  const int number = static_cast<int>(error);
  std::string system_text = std::generic_category().message(number);
  Meaning meaning = MeaningOf(number);
  // The system's text is passed last even when a fixed reason exists: ENOSPC gives "the disk is
  // full" plus that text, while EISDIR has a null reason and gives the text twice.
  return Status::Failure(meaning.code, meaning.reason ? meaning.reason : system_text, std::move(operation),
                         std::move(subject), system_text);
}

// Call this straight after the failure, since any library call in between, even one that builds
// the arguments, may overwrite errno.
Status LastSystemError(std::string operation, std::string subject) {
  return SystemError(errno, std::move(operation), std::move(subject));
}
