// The edge between the library and its host, which calls it from C: no C++
// exception may cross it.
#pragma once

#include <exception>
#include <new>

#include "win32.h"

#if defined(__GLIBCXX__) && !defined(_WIN32)
#include <cxxabi.h>
#define FENMARK_HAS_FORCED_UNWIND 1
#endif

// Runs `call`, which returns a Windows error number, and turns an exception
// that leaves it into one: ERROR_NOT_ENOUGH_MEMORY for memory, otherwise
// ERROR_INTERNAL_ERROR. The unwinding of a cancelled thread (glibc) is not
// an error and goes on through.
template <typename Call> DWORD CallWithoutExceptions(Call &&call) {
  try {
    return call();
#ifdef FENMARK_HAS_FORCED_UNWIND
  } catch (abi::__forced_unwind &) {
    throw;
#endif
  } catch (const std::bad_alloc &) {
    return ERROR_NOT_ENOUGH_MEMORY;
  } catch (...) {
    return ERROR_INTERNAL_ERROR;
  }
}
