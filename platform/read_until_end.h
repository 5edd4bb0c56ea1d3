// The read loop of both ReadWholeFile back-ends: reads until a read gives no
// more, into a buffer that starts one byte larger than the file's size, so that
// a file read whole ends in a read of 0, and doubles when it fills.
#pragma once

#include <cstddef>
#include <new>
#include <string>

#include "platform/read_file.h"

// `read_some(buffer, room)` reads at most `room` bytes and gives how many,
// 0 at the end and less than 0 on failure.
template <typename ReadSome>
FileRead ReadUntilEnd(size_t size, std::string* data, ReadSome read_some) {
  try {
    data->resize(size + 1);
    size_t done = 0;
    for (;;) {
      if (done == data->size()) data->resize(data->size() * 2);
      long n = read_some(data->data() + done, data->size() - done);
      if (n < 0) return FileRead::kCannotRead;
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    data->resize(done);
    return FileRead::kOk;
  } catch (const std::bad_alloc&) {
    return FileRead::kCannotRead;
  }
}
