// PostToWineTerminal (platform/wine_bridge.h) on Linux: the embedded helper is
// written to the user's cache, run under wine in the running session and kept
// running between calls.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "platform/atomic_file.h"
#include "platform/posix/embedded_bridge.h"
#include "platform/posix/line_process_posix.h"
#include "platform/posix/user_folders_posix.h"
#include "platform/posix/wine_session_posix.h"
#include "platform/wine_bridge.h"
#include "platform/wine_bridge_protocol.h"

namespace {

constexpr auto kAnswerTime = std::chrono::seconds(2);

bool FileHolds(const std::string& path, std::string_view bytes) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file || static_cast<size_t>(file.tellg()) != bytes.size()) return false;
  file.seekg(0);
  std::string content(bytes.size(), '\0');
  return file.read(content.data(), static_cast<std::streamsize>(content.size())) && content == bytes;
}

// The helper's file in the user's cache, written when it is missing or its
// bytes differ from the board's own copy; empty when it cannot be written.
std::string InstallHelper() {
  std::string folder = BoardCacheFolder();
  if (folder.empty()) return {};
  std::string path = folder + "/terminal-bridge.exe";
  std::string_view bytes = EmbeddedTerminalBridge();
  if (FileHolds(path, bytes)) return path;
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return ReplaceFileAtomically(path, bytes) ? path : "";
}

std::unique_ptr<LineProcess> StartHelper(const std::string& wine) {
  std::string exe = InstallHelper();
  if (exe.empty()) return nullptr;
  return LineProcess::Start({wine, exe});
}

}  // namespace

bool PostToWineTerminal(int32_t code, const std::string& wine) {
  static std::unique_ptr<LineProcess> helper;
  static std::string helper_session;  // the command and prefix it runs under
  if (wine.empty()) return false;
  const std::string prefix = WinePrefixFolder();
  if (helper_session != wine + '\n' + prefix) helper.reset();
  helper_session = wine + '\n' + prefix;
  if (!WineSessionRuns(prefix)) {
    helper.reset();  // whatever ran in an ended session has ended with it
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
  // A helper that died since the last call (it was killed, or its session was
  // restarted) is replaced once, within the same time.
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool fresh = !helper || !helper->Running();
    if (fresh) {
      helper = StartHelper(wine);
      if (!helper) return false;
    }
    if (helper->WriteLine(std::to_string(code))) {
      if (std::optional<std::string> answer = helper->ReadLine(deadline)) return *answer == kBridgeAnswerPosted;
    }
    helper.reset();
    if (fresh || std::chrono::steady_clock::now() >= deadline) return false;
  }
  return false;
}
