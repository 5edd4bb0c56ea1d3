// What the board and its download module share. The module holds the Linux
// back-ends that only a download needs, the HTTP transfer over libcurl and the
// script component over QJSEngine (Qt Qml), so that the board's window opens
// without their libraries; the board loads it when a download first needs it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com.h"
#include "platform/fetch.h"
#include "platform/fetch_internal.h"
#include "platform/request_clocks.h"
#include "platform/script_control.h"
#include "platform/status.h"

// The module's file, looked up on the board's library search path: its
// RUNPATH names the build tree's module folder, or, installed, the board's
// private library folder relative to its own ($ORIGIN).
constexpr char kDownloadModuleFile[] = "limitup-download.so";
// The one function the module exports (DownloadModuleEntryFunction).
constexpr char kDownloadModuleEntrySymbol[] = "LimitupDownloadModuleEntries";
// The layout of DownloadModuleEntries; a module of another layout is refused.
constexpr int32_t kDownloadModuleLayout = 2;

// The board and the module are built together from these headers, so C++
// types cross between them.
struct DownloadModuleEntries {
  int32_t layout;
  // Makes a script component registered under `progid` (platform/script_control.h)
  // as com::CreateInstance does, reading JSON with the board's `json`, handing
  // over one reference.
  com::HResult (*create_script_control)(const std::string& progid, uint32_t context, const com::ScriptJsonReader& json,
                                        com::Unknown** out);
  // PrepareHttpGet and HttpGet of platform/http_get.h over libcurl.
  void (*prepare_http_get)();
  FetchOutcome (*http_get)(const Utf8Url& url, const std::string& headers, const FetchOptions& options,
                           RequestClocks& clocks);
};
using DownloadModuleEntryFunction = const DownloadModuleEntries* (*)();

struct DownloadModule {
  const DownloadModuleEntries* entries = nullptr;  // empty when it could not be loaded
  Status status;                                   // why, then
};

// Loads the module on the first call (any thread, once per process) and keeps
// it loaded for the rest of the run; later calls give the first call's outcome.
const DownloadModule& LoadDownloadModule();
