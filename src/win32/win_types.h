// Basic Win32 types, constants and error numbers for builds that do not have
// the platform's own headers. Widths follow the platform, not this machine:
// DWORD and ULONG are 32 bits (unsigned long is 64 here), WCHAR is UTF-16.
#pragma once

#include <cstddef>
#include <cstdint>

// The platform's standard calling convention: on 32-bit x86 Windows the
// called function takes its arguments off the stack (stdcall); everywhere
// else there is one convention. A Native Wifi implementation built from
// these declarations for 32-bit Windows must agree with its callers.
#if defined(_WIN32) && defined(__i386__)
#define WINAPI __stdcall
#define CALLBACK __stdcall
#else
#define WINAPI
#define CALLBACK
#endif

typedef std::uint8_t BYTE;
typedef std::uint16_t WORD;
typedef std::uint32_t DWORD;
typedef std::uint32_t ULONG;
typedef std::uint32_t UINT;
typedef std::int32_t LONG;
typedef std::int32_t INT;
typedef std::int32_t BOOL;
typedef char CHAR;
typedef char16_t WCHAR;
typedef std::uint64_t ULONGLONG;
typedef std::size_t SIZE_T;
typedef void VOID;

typedef void *PVOID;
typedef void *LPVOID;
typedef const void *LPCVOID;
typedef DWORD *PDWORD;
typedef ULONG *PULONG;
typedef CHAR *LPSTR;
typedef const CHAR *LPCSTR;
typedef WCHAR *LPWSTR;
typedef WCHAR *PWSTR;
typedef const WCHAR *LPCWSTR;
typedef const WCHAR *PCWSTR;
typedef BOOL *PBOOL;

typedef void *HANDLE;
typedef HANDLE *PHANDLE;
typedef struct HINSTANCE__ *HMODULE;
typedef long long (*FARPROC)();

// 32-bit, two 16-bit and eight 8-bit fields: 16 bytes, 4-byte aligned.
struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16 && alignof(GUID) == 4);

typedef const GUID *LPCGUID;
typedef GUID *PGUID;

inline bool operator==(const GUID &a, const GUID &b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
    return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i])
      return false;
  return true;
}

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Wide literals are UTF-16 here.
#define TEXT(quote) u##quote

#define MAX_PATH 260
#define CP_UTF8 65001u
#define HEAP_ZERO_MEMORY 0x00000008u

#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_DATA 13L
#define ERROR_GEN_FAILURE 31L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_DISK_FULL 112L
#define ERROR_BUFFER_OVERFLOW 111L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_NO_DATA 232L
#define ERROR_ENVVAR_NOT_FOUND 203L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_SERVICE_NOT_ACTIVE 1062L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_NOT_FOUND 1168L
#define ERROR_NO_MATCH 1169L
#define ERROR_BAD_PROFILE 1206L
#define ERROR_REMOTE_SESSION_LIMIT_EXCEEDED 1220L
#define ERROR_NO_NETWORK 1222L
#define ERROR_CONNECTION_ACTIVE 1230L
#define ERROR_INTERNAL_ERROR 1359L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_BUSY 170L
#define ERROR_TIMEOUT 1460L
#define ERROR_INVALID_STATE 5023L
