// The download module's entry (download_module.h): the script component over
// QJSEngine from the module's own class table, and the HTTP transfer over libcurl.
#include "platform/http_get.h"
#include "platform/posix/download_module.h"
#include "platform/script_control.h"

namespace {

com::HResult CreateScriptControl(const std::string& progid, uint32_t context, const com::ScriptJsonReader& json,
                                 com::Unknown** out) {
  // Into the module's own class table, with the reader the board hands in;
  // registering again replaces the factories.
  com::RegisterScriptControl(json);
  com::ComPtr made;
  const com::HResult result = com::CreateInstance(progid, context, &made);
  if (!com::Succeeded(result)) return result;
  made.get()->AddRef();  // the reference handed over; `made` releases its own
  *out = made.get();
  return result;
}

}  // namespace

extern "C" const DownloadModuleEntries* LimitupDownloadModuleEntries() {
  static const DownloadModuleEntries entries{kDownloadModuleLayout, &CreateScriptControl, &PrepareHttpGet, &HttpGet};
  return &entries;
}
