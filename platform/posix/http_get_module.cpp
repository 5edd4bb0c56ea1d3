// HttpGet (http_get.h) from the download module: libcurl's transfer, whose
// chain of libraries loads with the module when the first request is prepared.
#include "platform/http_get.h"
#include "platform/posix/download_module.h"

void PrepareHttpGet() {
  const DownloadModule& module = LoadDownloadModule();
  if (module.entries) module.entries->prepare_http_get();
}

FetchOutcome HttpGet(const Utf8Url& url, const std::string& headers, const FetchOptions& options,
                     RequestClocks& clocks) {
  const DownloadModule& module = LoadDownloadModule();
  if (!module.entries) return FailedFetch(module.status.ToString(), module.status.code());
  return module.entries->http_get(url, headers, options, clocks);
}
