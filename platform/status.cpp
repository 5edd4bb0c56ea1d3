// The platform-independent part of Status (platform/status.h).
#include "platform/status.h"

Status Status::Failure(Code code, std::string reason, std::string operation, std::string subject,
                       std::string system_text) {
  Status status;
  // A failure coded kOk would pass for success in ok(), so it becomes kOther.
  status.code_ = code == Code::kOk ? Code::kOther : code;
  status.reason_ = std::move(reason);
  status.operation_ = std::move(operation);
  status.subject_ = std::move(subject);
  status.system_text_ = std::move(system_text);
  return status;
}

Status Status::About(std::string operation, std::string subject) const {
  if (ok()) return *this;
  // Works on a copy, so the code, reason and system text carry over and the original is unchanged.
  Status status = *this;
  status.operation_ = std::move(operation);
  status.subject_ = std::move(subject);
  return status;
}

Status Status::Because(std::string reason) const {
  if (ok()) return *this;
  Status status = *this;
  status.reason_ = std::move(reason);
  return status;
}

std::string Status::ToString() const {
  if (ok()) return {};
  // Subject "a.txt" with reason "the disk is full" gives "a.txt: the disk is full"; the operation
  // and system text are left out.
  return subject_.empty() ? reason_ : subject_ + ": " + reason_;
}
