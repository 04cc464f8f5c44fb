// A POSIX file descriptor or socket, owned for the length of a scope. The
// stand-in and the tests' Linux side hold descriptors; Windows code holds
// HANDLEs and SOCKETs instead, each with traits of its own.
#pragma once

#include <unistd.h>

#include "scoped_handle.h"

namespace fenmark::platform {

struct FileDescriptorTraits {
  using handle_type = int;
  static int Invalid() { return -1; }
  static bool IsValid(int fd) { return fd >= 0; }
  static bool Close(int fd) { return ::close(fd) == 0; }
};

using ScopedDescriptor = ScopedHandle<FileDescriptorTraits>;

} // namespace fenmark::platform
