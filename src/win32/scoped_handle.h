// One owner for every kind of handle the library and its tests hold: a
// descriptor, a Windows handle, a heap block, a temporary file's path. Each
// kind is a small traits record,
//
//   struct FileDescriptorTraits {
//     using handle_type = int;
//     static int Invalid() { return -1; }
//     static bool Close(int fd) { return ::close(fd) == 0; }
//   };
//
// and may add `static bool IsValid(handle_type)` when more than the one
// invalid value means "nothing" (a descriptor below 0, a HANDLE that is null
// or INVALID_HANDLE_VALUE). Close is called once for each valid handle that
// the owner holds, never for an invalid one.
#pragma once

#include <utility>

namespace fenmark::platform {

template <typename Traits> class ScopedHandle {
public:
  using handle_type = typename Traits::handle_type;

  ScopedHandle() : handle_(Traits::Invalid()) {}
  explicit ScopedHandle(handle_type handle) : handle_(std::move(handle)) {}
  ScopedHandle(ScopedHandle &&other) noexcept : handle_(other.Release()) {}
  ScopedHandle &operator=(ScopedHandle &&other) noexcept {
    if (this != &other)
      Reset(other.Release());
    return *this;
  }
  ScopedHandle(const ScopedHandle &) = delete;
  ScopedHandle &operator=(const ScopedHandle &) = delete;
  ~ScopedHandle() { Close(); }

  static bool IsValid(const handle_type &handle) {
    if constexpr (requires { Traits::IsValid(handle); })
      return Traits::IsValid(handle);
    else
      return !(handle == Traits::Invalid());
  }

  const handle_type &Get() const { return handle_; }
  bool Valid() const { return IsValid(handle_); }
  explicit operator bool() const { return Valid(); }

  // Gives the handle up: the caller closes it.
  [[nodiscard]] handle_type Release() {
    return std::exchange(handle_, Traits::Invalid());
  }

  // Closes what is held and takes `handle` in its place.
  void Reset(handle_type handle = Traits::Invalid()) {
    handle_type old = std::exchange(handle_, std::move(handle));
    if (IsValid(old))
      Traits::Close(old);
  }

  // Closes now, for a caller that must know whether the close succeeded (a
  // written file whose close reports the write's failure). True when nothing
  // was held.
  bool Close() {
    handle_type old = Release();
    return !IsValid(old) || Traits::Close(old);
  }

private:
  handle_type handle_;
};

} // namespace fenmark::platform
