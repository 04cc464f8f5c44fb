// The per-thread last-error value that failing Win32 functions leave behind.
#include "win_functions.h"

namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

} // namespace

DWORD WINAPI GetLastError() { return t_lastError; }

VOID WINAPI SetLastError(DWORD dwErrCode) { t_lastError = dwErrCode; }
