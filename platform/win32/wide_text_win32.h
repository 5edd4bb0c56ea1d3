// UTF-8 and GBK to and from the system's UTF-16 on Windows, for paths, names
// and every text that the Win32 back-ends hand to the system's wide calls.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/encoding.h"

// The program's GBK text as the wide calls take it, whatever the system's ANSI
// code page; the conversions of encoding.h, so invalid bytes become U+FFFD.
inline std::wstring WideFromGbk(std::string_view gbk) {
  std::u16string utf16 = GbkToUtf16(gbk);
  return std::wstring(utf16.begin(), utf16.end());
}

inline Text GbkFromWide(std::wstring_view wide) {
  return Utf16ToGbk(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

// Invalid UTF-8 becomes U+FFFD.
inline std::wstring WideFromUtf8(std::string_view utf8) {
  if (utf8.empty()) return {};
  int size = static_cast<int>(utf8.size());
  int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring out(static_cast<size_t>(units > 0 ? units : 0), L'\0');
  if (units > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), units);
  return out;
}

inline std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  int size = static_cast<int>(wide.size());
  int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), bytes, nullptr, nullptr);
  return out;
}

// The environment variable `name` as the system holds it; nothing when unset
// (a variable set to the empty text needs room for its terminating zero).
inline std::optional<std::wstring> EnvironmentWide(const wchar_t* name) {
  DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return std::nullopt;
  std::wstring value(n, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), n));
  return value;
}

// The short (8.3) name of a path, or empty when the system has none for it.
using ShortNameLookup = std::function<std::wstring(const std::wstring& path)>;

inline std::wstring SystemShortName(const std::wstring& path) {
  DWORD n = GetShortPathNameW(path.c_str(), nullptr, 0);
  if (n == 0) return {};
  std::wstring short_name(n, L'\0');
  short_name.resize(GetShortPathNameW(path.c_str(), short_name.data(), n));
  return short_name;
}

// A GBK path that reaches `path`: its name when GBK spells it, else its short
// (8.3) name, plain ASCII; empty when it has neither (a short name needs the
// path to exist on a volume that makes them, and such a volume may give back
// the long name).
inline Text GbkPathFromWide(const std::wstring& path, const ShortNameLookup& short_name = SystemShortName) {
  auto spelled = [](const std::wstring& wide, Text* gbk) {
    *gbk = GbkFromWide(wide);
    return !wide.empty() && WideFromGbk(*gbk) == wide;
  };
  Text gbk;
  if (spelled(path, &gbk) || spelled(short_name(path), &gbk)) return gbk;
  return {};
}
