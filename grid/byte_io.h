// Little-endian encoding of the table file's integers, and a bounded reader
// that never reads past the end of its buffer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class ByteWriter {
 public:
  void Int(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    char b[4] = {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                 static_cast<char>(u >> 24)};
    out_.append(b, 4);
  }
  void UInt(uint32_t v) { Int(static_cast<int32_t>(v)); }
  void Short(uint16_t v) {
    char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
    out_.append(b, 2);
  }
  void Raw(std::string_view bytes) { out_.append(bytes); }
  // Writes at most `width` bytes of `text`, zero-filled to `width`.
  void Field(std::string_view text, size_t width, size_t max_text) {
    size_t n = std::min({text.size(), width, max_text});
    out_.append(text.substr(0, n));
    out_.append(width - n, '\0');
  }
  void PutIntAt(size_t offset, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out_[offset + i] = static_cast<char>(u >> (8 * i));
  }
  void Reserve(size_t n) { out_.reserve(n); }
  // Drops everything after the first `n` bytes, keeping the memory for reuse.
  void Truncate(size_t n) { out_.resize(n); }
  size_t size() const { return out_.size(); }
  std::string& bytes() { return out_; }
  std::string_view view() const { return out_; }

 private:
  std::string out_;
};

class ByteReader {
 public:
  explicit ByteReader(std::string_view data) : data_(data) {}

  size_t remaining() const { return data_.size() - pos_; }
  size_t position() const { return pos_; }
  void Seek(size_t pos) { pos_ = pos <= data_.size() ? pos : data_.size(); }
  bool Skip(uint64_t n) {
    if (n > remaining()) return false;
    pos_ += static_cast<size_t>(n);
    return true;
  }
  bool Int(int32_t* v) {
    if (remaining() < 4) return false;
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<unsigned char>(data_[pos_ + i])) << (8 * i);
    pos_ += 4;
    *v = static_cast<int32_t>(u);
    return true;
  }
  bool UInt(uint32_t* v) { return Int(reinterpret_cast<int32_t*>(v)); }
  bool Bytes(size_t n, std::string_view* out) {
    if (n > remaining()) return false;
    *out = data_.substr(pos_, n);
    pos_ += n;
    return true;
  }
  // A zero-padded text field: the bytes before the first zero byte.
  bool Field(size_t width, std::string* text) {
    std::string_view raw;
    if (!Bytes(width, &raw)) return false;
    text->assign(raw.substr(0, raw.find('\0')));
    return true;
  }

 private:
  std::string_view data_;
  size_t pos_ = 0;
};

// Reads the 32-bit little-endian integer at `offset` of `block`.
inline int32_t IntAt(std::string_view block, size_t offset) {
  ByteReader reader(block.substr(offset));
  int32_t v = 0;
  reader.Int(&v);
  return v;
}
