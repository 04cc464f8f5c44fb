// GetTickCount64 over the standard library's steady clock.
#include <chrono>

#include "win_functions.h"

ULONGLONG WINAPI GetTickCount64() {
  const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<ULONGLONG>(
      std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}
