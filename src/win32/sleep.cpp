// Sleep over the standard library's clock.
#include <chrono>
#include <thread>

#include "win_functions.h"

VOID WINAPI Sleep(DWORD dwMilliseconds) {
  // A pause of 0 gives up the rest of the time slice.
  if (dwMilliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}
