// Status: how an operation went, the one way the program carries a failure up
// to where a person is told. A failure names the operation and what it worked
// on, a code for callers that act on the kind of failure, the reason in the
// words the program shows (the same on both builds), and the system's own text.
#pragma once

#include <cstdint>
#include <string>

// Xlib.h defines a macro Status (int): a file that includes it and this header
// undefines the macro after Xlib's headers (bench/terminal_link_bench.cpp does).
class Status {
 public:
  enum class Code {
    kOk,
    kNotFound,          // no such file or folder
    kNotAFile,          // a folder, device or pipe where a file was wanted
    kPermissionDenied,  // the user may not, or the file is read-only
    kBusy,              // another program holds the file
    kNoSpace,           // the disk or the quota is full
    kReadOnly,          // the file system or disk takes no writes
    kBadData,           // what was read is not what it should be
    kTooLarge,          // more than the program takes
    kNetwork,           // a request or its reply failed
    kUnreachable,       // no server answers at the host and port (or the host is unknown)
    kUntrusted,         // the server's certificate is not trusted
    kTimedOut,          // a request or its wait ran out of time
    kTooManyRedirects,  // a request met more redirects than the program follows
    kCancelled,         // the program is ending, so the operation was given up
    kOther,
  };

  // Success.
  Status() = default;
  static Status Ok() { return {}; }
  // A failure: `reason` in the program's words ("the disk is full"),
  // `operation` ("replace", "read", "fetch") and `subject` (a UTF-8 path or a
  // URL) saying what failed, `system_text` the system's own words, if any.
  static Status Failure(Code code, std::string reason, std::string operation = {}, std::string subject = {},
                        std::string system_text = {});

  bool ok() const { return code_ == Code::kOk; }
  explicit operator bool() const { return ok(); }
  Code code() const { return code_; }
  const std::string& reason() const { return reason_; }
  const std::string& operation() const { return operation_; }
  const std::string& subject() const { return subject_; }
  const std::string& system_text() const { return system_text_; }

  // The same failure about `operation` on `subject`, for a caller that knows
  // them better than the call that failed; success stays success.
  Status About(std::string operation, std::string subject) const;
  // The same failure with `reason` in place of its own, for a caller whose
  // words tell a person more than the system's error does; success stays success.
  Status Because(std::string reason) const;
  // "SUBJECT: REASON", or the reason alone without a subject; empty on success.
  std::string ToString() const;

 private:
  Code code_ = Code::kOk;
  std::string reason_, operation_, subject_, system_text_;
};

// The failure an error number of the system stands for (errno on POSIX,
// GetLastError's on Windows), its reason in the program's words: made in one
// place per platform (status_posix.cpp, status_win32.cpp).
Status SystemError(int64_t error, std::string operation, std::string subject = {});
// SystemError for the error the last failed call of this thread left.
Status LastSystemError(std::string operation, std::string subject = {});
