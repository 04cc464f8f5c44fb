// The Win32 functions that Fenmark calls, as this stand-in provides them.
// Each group is implemented in the file named beside it.
#pragma once

#include "iphlp_types.h"
#include "win_types.h"

// last_error.cpp: the calling thread's last-error value
DWORD WINAPI GetLastError();
VOID WINAPI SetLastError(DWORD dwErrCode);

// dynload.cpp
HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName);
FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);

// heap.cpp
HANDLE WINAPI GetProcessHeap();
LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes);
BOOL WINAPI HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem);

// adapters.cpp
ULONG WINAPI GetAdaptersInfo(PIP_ADAPTER_INFO AdapterInfo, PULONG SizePointer);

// text.cpp: MultiByteToWideChar; strings.cpp: lstrcmpiW, lstrcpyW
int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr,
                               int cbMultiByte, LPWSTR lpWideCharStr, int cchWideChar);

int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2);
LPWSTR WINAPI lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2);

// environment.cpp
DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize);

// path.cpp
BOOL WINAPI PathAppendW(LPWSTR pszPath, LPCWSTR pszMore);
BOOL WINAPI PathIsRelativeW(LPCWSTR pszPath);

// ini.cpp
DWORD WINAPI GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName,
                                      LPCWSTR lpDefault, LPWSTR lpReturnedString,
                                      DWORD nSize, LPCWSTR lpFileName);
BOOL WINAPI WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName,
                                       LPCWSTR lpString, LPCWSTR lpFileName);

// sleep.cpp
VOID WINAPI Sleep(DWORD dwMilliseconds);

// tick_count.cpp: milliseconds since an arbitrary start, never going back
ULONGLONG WINAPI GetTickCount64();
