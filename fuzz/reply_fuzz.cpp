// Runs arbitrary bytes as the pool service's reply through what the download
// does after the fetch, and stops at the first reply that breaks a check.
// Built with LIMITUP_FUZZ_RAW_REPLY on, the bytes reach Parse without the
// download's conversion, to show that the script check can fail.
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/reply_check.h"
#include "platform/encoding.h"

namespace {

ReplyChecker* checker = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication application(*argc, *argv);
  checker = new ReplyChecker;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  std::string failure;
  if constexpr (LIMITUP_FUZZ_RAW_REPLY) {
    failure = checker->CheckReplyText(BytesToText(body));
  } else {
    failure = checker->CheckBody(body);
  }
  if (!failure.empty()) {
    std::fprintf(stderr, "reply_fuzz: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
