// What both ReadWholeFile back-ends share: the failures in ReadWholeFile's
// words, and the read loop, which reads until a read gives no more into a
// buffer that starts one byte larger than the file's size, so that a file read
// whole ends in a read of 0, and doubles when it fills.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <string>

#include "platform/read_file.h"
#include "platform/status.h"

// The failures of a read of `path`. CannotOpenFile and CannotReadFile take
// their code and system text from the error the last failed system call of
// this thread left, so they are made right after it.
Status CannotOpenFile(const std::string& path);
Status NotARegularFile(const std::string& path);
Status CannotReadFile(const std::string& path);
// The file is larger than the memory to be had for it.
Status NoMemoryToReadFile(const std::string& path);

// `read_some(buffer, room)` reads at most `room` bytes of the file at `path`
// and gives how many, 0 at the end and less than 0 on failure. `size` is
// the file's size as the system gave it; `head_check`, when given, sees the
// file's first bytes before the buffer for the whole is made.
template <typename ReadSome>
Status ReadUntilEnd(const std::string& path, size_t size, std::string* data, ReadSome read_some,
                    const FileHeadCheck* head_check = nullptr) {
  try {
    size_t done = 0;
    if (head_check) {
      const size_t head = std::min(head_check->first_bytes, size);
      data->resize(head);
      while (done < head) {
        long n = read_some(data->data() + done, head - done);
        if (n < 0) return CannotReadFile(path);
        if (n == 0) break;
        done += static_cast<size_t>(n);
      }
      if (Status looked = head_check->check(std::string_view(data->data(), done), size); !looked) return looked;
    }
    data->resize(std::max(size, done) + 1);
    for (;;) {
      if (done == data->size()) data->resize(data->size() * 2);
      long n = read_some(data->data() + done, data->size() - done);
      if (n < 0) return CannotReadFile(path);
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    data->resize(done);
    return Status::Ok();
  } catch (const std::bad_alloc&) {
    return NoMemoryToReadFile(path);
  }
}
