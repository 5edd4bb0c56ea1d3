// The script-control component (platform/script_control.h) from the download
// module, which loads when the first instance is made; without the module no
// instance can be made, and an engine stays empty.
#include "platform/com.h"
#include "platform/posix/download_module.h"
#include "platform/script_control.h"

namespace com {

void RegisterScriptControl(const ScriptJsonReader& json) {
  for (const char* progid : {"ScriptControl", "MSScriptControl.ScriptControl"}) {
    RegisterClassFactory(progid, [progid, json](uint32_t context, Unknown** out) -> HResult {
      const DownloadModule& module = LoadDownloadModule();
      if (!module.entries) return kClassNotRegistered;
      return module.entries->create_script_control(progid, context, json, out);
    });
  }
}

}  // namespace com
