/*
 * Makes a uniquely named folder under the system's temporary one and deletes it on destruction.
 * Names and paths are kept as UTF-8 strings and turned into filesystem paths only at the point of
 * use.
 */
#include "tests/support/temp_dir.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace {

std::filesystem::path PathFromUtf8(const std::string& utf8) {
  // The char8_t string marks the bytes as UTF-8; a plain char string would be read in the ANSI
  // code page on Windows.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

TempDir::TempDir() {
  // A fresh name that no other test holds: create_directory fails on one that exists.
  std::random_device seed;
  std::mt19937_64 random(seed());
  std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    // Shifting by 16 leaves 48 bits, which is at most 12 hex digits, so the name takes 25
    // characters plus its terminator.
    std::snprintf(name, sizeof name, "limitup-test-%012llx", static_cast<unsigned long long>(random() >> 16));
    std::filesystem::path candidate = base / name;
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) {
      std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                   error);
      std::u8string utf8 = candidate.u8string();
      path_.assign(utf8.begin(), utf8.end());
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

// Owner rights are restored first, so a folder that a test made read-only can still be emptied.
// Errors are ignored because a destructor must not throw.
TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::permissions(PathFromUtf8(path_), std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(PathFromUtf8(path_), ignored);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const { WriteFileBytes(File(name), bytes); }
std::string TempDir::Read(const std::string& name) const { return ReadFileBytes(File(name)); }

bool TempDir::Exists(const std::string& name) const {
  std::error_code ignored;
  return std::filesystem::exists(PathFromUtf8(File(name)), ignored);
}

std::string ReadFileBytes(const std::string& path) {
  // A file that can't be opened gives an empty string, the same as an empty file.
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  // Replaces existing content; the temporary stream closes at the end of the statement, before the
  // function returns.
  std::ofstream(PathFromUtf8(path), std::ios::binary) << bytes;
}
