// LoadDownloadModule (download_module.h) with dlopen, the module found on the
// program's library search path.
#include <dlfcn.h>

#include "platform/posix/download_module.h"

namespace {

DownloadModule Refused(const std::string& why) {
  DownloadModule module;
  module.status = Status::Failure(Status::Code::kOther, "the download module cannot be loaded: " + why, "load",
                                  kDownloadModuleFile);
  return module;
}

DownloadModule Load() {
  void* handle = dlopen(kDownloadModuleFile, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return Refused(dlerror());
  auto entry = reinterpret_cast<DownloadModuleEntryFunction>(dlsym(handle, kDownloadModuleEntrySymbol));
  if (!entry) return Refused(dlerror());
  DownloadModule module;
  module.entries = entry();
  if (!module.entries || module.entries->layout != kDownloadModuleLayout) {
    return Refused("it is of another version of the board");
  }
  return module;
}

}  // namespace

const DownloadModule& LoadDownloadModule() {
  static const DownloadModule module = Load();
  return module;
}
