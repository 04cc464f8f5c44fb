// Windows writes a private-profile file in UTF-16 only when the file starts
// with a UTF-16 byte-order mark; otherwise in the 8-bit code page, where a
// name such as "カフェ" turns into question marks.
#include "settings_file_encoding.h"

#include <algorithm>
#include <string>
#include <vector>

#include "scoped_handle.h"

namespace {

const BYTE UTF16_MARK[] = {0xFF, 0xFE};
const BYTE UTF8_MARK[] = {0xEF, 0xBB, 0xBF};

// CreateFileW's handle: INVALID_HANDLE_VALUE, not null, means none.
struct FileHandleTraits {
  using handle_type = HANDLE;
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static bool Close(HANDLE handle) { return CloseHandle(handle) != FALSE; }
};

// A temporary file, removed unless it was moved into place.
struct TemporaryPathTraits {
  using handle_type = std::wstring;
  static std::wstring Invalid() { return {}; }
  static bool Close(const std::wstring &path) { return DeleteFileW(path.c_str()) != FALSE; }
};

using FileHandle = fenmark::platform::ScopedHandle<FileHandleTraits>;
using TemporaryPath = fenmark::platform::ScopedHandle<TemporaryPathTraits>;

// A new, empty file of a unique name in the directory of `target`, so that
// the final move stays on one volume.
DWORD CreateTemporaryBeside(LPCWSTR target, TemporaryPath &temporary) {
  WCHAR directory[MAX_PATH];
  lstrcpynW(directory, target, MAX_PATH);
  if (!PathRemoveFileSpecW(directory))
    return ERROR_PATH_NOT_FOUND;
  WCHAR path[MAX_PATH] = {};
  if (!GetTempFileNameW(directory, L"qev", 0, path))
    return GetLastError();
  temporary.Reset(path);
  return ERROR_SUCCESS;
}

bool StartsWith(const std::vector<BYTE> &bytes, const BYTE *mark, std::size_t length) {
  return bytes.size() >= length && std::equal(mark, mark + length, bytes.begin());
}

DWORD WriteAll(HANDLE file, const void *data, DWORD size) {
  DWORD written = 0;
  if (!WriteFile(file, data, size, &written, nullptr))
    return GetLastError();
  return written == size ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

DWORD ReadAll(HANDLE file, std::vector<BYTE> &bytes) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size))
    return GetLastError();
  // A settings file of ours is tiny; a huge one is not ours to rewrite.
  if (size.QuadPart > 16 * 1024 * 1024)
    return ERROR_FILE_TOO_LARGE;
  bytes.resize(static_cast<std::size_t>(size.QuadPart));
  DWORD read = 0;
  if (!bytes.empty() &&
      !ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
    return GetLastError();
  bytes.resize(read);
  return ERROR_SUCCESS;
}

// The text of an 8-bit file: UTF-8 after its mark, else the code page
// that the platform wrote it in.
DWORD DecodeEightBit(const std::vector<BYTE> &bytes, std::wstring &text) {
  UINT codePage = CP_ACP;
  std::size_t start = 0;
  if (StartsWith(bytes, UTF8_MARK, sizeof UTF8_MARK)) {
    codePage = CP_UTF8;
    start = sizeof UTF8_MARK;
  }
  const int length = static_cast<int>(bytes.size() - start);
  if (length == 0)
    return ERROR_SUCCESS;
  const auto *source = reinterpret_cast<LPCSTR>(bytes.data() + start);
  const int units = MultiByteToWideChar(codePage, 0, source, length, nullptr, 0);
  if (units <= 0)
    return GetLastError();
  text.resize(static_cast<std::size_t>(units));
  if (MultiByteToWideChar(codePage, 0, source, length, text.data(), units) != units)
    return GetLastError();
  return ERROR_SUCCESS;
}

// The mark and the text, written to a temporary file that then replaces
// `path` in one step: a reader finds the old file or the new one.
DWORD ReplaceWithUtf16(LPCWSTR path, const std::wstring &text) {
  TemporaryPath temporary;
  DWORD error = CreateTemporaryBeside(path, temporary);
  if (error != ERROR_SUCCESS)
    return error;
  FileHandle file(CreateFileW(temporary.Get().c_str(), GENERIC_WRITE, 0, nullptr,
                              TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid())
    return GetLastError();
  error = WriteAll(file.Get(), UTF16_MARK, sizeof UTF16_MARK);
  if (error == ERROR_SUCCESS && !text.empty())
    error = WriteAll(file.Get(), text.data(), static_cast<DWORD>(text.size() * sizeof(WCHAR)));
  if (error == ERROR_SUCCESS && !FlushFileBuffers(file.Get()))
    error = GetLastError();
  if (!file.Close() && error == ERROR_SUCCESS)
    error = GetLastError();
  if (error != ERROR_SUCCESS)
    return error;
  if (!MoveFileExW(temporary.Get().c_str(), path,
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return GetLastError();
  (void)temporary.Release(); // moved into place: no longer ours to remove
  return ERROR_SUCCESS;
}

// Only the mark: the private-profile functions fill in the rest.
DWORD CreateWithMark(LPCWSTR path) {
  FileHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) {
    // Created meanwhile by someone else: convert that one instead.
    const DWORD error = GetLastError();
    return error == ERROR_FILE_EXISTS ? ERROR_ALREADY_EXISTS : error;
  }
  DWORD error = WriteAll(file.Get(), UTF16_MARK, sizeof UTF16_MARK);
  if (!file.Close() && error == ERROR_SUCCESS)
    error = GetLastError();
  if (error != ERROR_SUCCESS)
    DeleteFileW(path);
  return error;
}

DWORD ConvertExisting(LPCWSTR path, bool &missing) {
  missing = false;
  std::vector<BYTE> bytes;
  {
    FileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
      const DWORD error = GetLastError();
      missing = error == ERROR_FILE_NOT_FOUND;
      return missing ? ERROR_SUCCESS : error;
    }
    const DWORD error = ReadAll(file.Get(), bytes);
    if (error != ERROR_SUCCESS)
      return error;
  }
  if (StartsWith(bytes, UTF16_MARK, sizeof UTF16_MARK))
    return ERROR_SUCCESS;
  std::wstring text;
  const DWORD error = DecodeEightBit(bytes, text);
  if (error != ERROR_SUCCESS)
    return error;
  return ReplaceWithUtf16(path, text);
}

} // namespace

DWORD PrepareSettingsFileForUnicode(LPCWSTR path) {
  bool missing = false;
  DWORD error = ConvertExisting(path, missing);
  if (error != ERROR_SUCCESS || !missing)
    return error;
  error = CreateWithMark(path);
  if (error == ERROR_ALREADY_EXISTS)
    return ConvertExisting(path, missing);
  return error;
}
