// Private-profile (INI) files: SimpleIni over UTF-8 text. A file is read
// whole for every call and written whole through a temporary file that is
// renamed over it, so a reader sees the old file or the new one, never a
// mix of the two.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The wide-text side is ours (text_convert); SimpleIni only sees UTF-8.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include "scoped_descriptor.h"
#include "scoped_handle.h"
#include "text_convert.h"
#include "win_functions.h"

namespace {

using fenmark::platform::FromWide;
using fenmark::platform::Utf16ToUtf8;
using fenmark::platform::Utf8ToUtf16;

std::string ToUtf8(LPCWSTR text) { return Utf16ToUtf8(FromWide(text)); }

// A temporary file, removed unless it was renamed into place.
struct TemporaryPathTraits {
  using handle_type = std::string;
  static std::string Invalid() { return {}; }
  static bool Close(const std::string &path) { return ::unlink(path.c_str()) == 0; }
};

using fenmark::platform::ScopedDescriptor;
using TemporaryPath = fenmark::platform::ScopedHandle<TemporaryPathTraits>;

enum class FileState { Missing, Loaded, Unreadable };

bool ReadAll(int fd, std::string &text) {
  char chunk[4096];
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got == 0)
      return true;
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return false;
    text.append(chunk, static_cast<std::size_t>(got));
  }
}

bool WriteAll(int fd, const std::string &text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR)
      continue;
    if (put < 0)
      return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// Section and key names match without regard to ASCII case (SimpleIni's
// CSimpleIniA); the file carries "key=value" lines without spaces.
void Configure(CSimpleIniA &ini) {
  ini.SetUnicode(true);
  ini.SetMultiKey(false);
  ini.SetMultiLine(false);
  ini.SetSpaces(false);
  ini.SetQuotes(false);
}

// The platform's error number for what errno says went wrong with a file.
DWORD ErrorFromErrno(int error) {
  switch (error) {
  case ENOENT:
    return ERROR_FILE_NOT_FOUND;
  case ENOTDIR:
    return ERROR_PATH_NOT_FOUND;
  case EACCES:
  case EPERM:
  case EROFS:
  case EISDIR:
  case ETXTBSY:
    return ERROR_ACCESS_DENIED;
  case ENOSPC:
  case EDQUOT:
    return ERROR_DISK_FULL;
  case ENAMETOOLONG:
    return ERROR_FILENAME_EXCED_RANGE;
  case ENOMEM:
    return ERROR_NOT_ENOUGH_MEMORY;
  default:
    return ERROR_GEN_FAILURE;
  }
}

// Fails with the platform's error number, always nonzero.
bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

bool FailFromErrno() { return Fail(ErrorFromErrno(errno)); }

// Only a regular file holds settings. The open does not wait: a FIFO or a
// device in the file's place would otherwise block the caller for as long
// as nobody writes to it. A directory is refused as the platform refuses it.
FileState Load(const std::string &path, CSimpleIniA &ini) {
  ScopedDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file) {
    if (errno == ENOENT)
      return FileState::Missing;
    FailFromErrno();
    return FileState::Unreadable;
  }
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0) {
    FailFromErrno();
    return FileState::Unreadable;
  }
  if (!S_ISREG(status.st_mode)) {
    Fail(ERROR_ACCESS_DENIED);
    return FileState::Unreadable;
  }
  std::string text;
  if (!ReadAll(file.Get(), text)) {
    FailFromErrno();
    return FileState::Unreadable;
  }
  if (ini.LoadData(text) < 0) {
    Fail(ERROR_INVALID_DATA);
    return FileState::Unreadable;
  }
  return FileState::Loaded;
}

// The temporary file is hidden in the target's own directory, so that the
// rename stays on one file system and is atomic.
std::string TemporaryPathFor(const std::string &path) {
  std::filesystem::path target(path);
  std::filesystem::path hidden =
      target.parent_path() / ("." + target.filename().string() + ".XXXXXX");
  return hidden.string();
}

// A new file is private to the user; a replaced file keeps its mode.
void KeepMode(const std::string &path, int fd) {
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0)
    ::fchmod(fd, old.st_mode & 07777);
}

// A missing folder shows as a missing path, as on the platform.
bool Store(const std::string &path, const CSimpleIniA &ini) {
  std::string text;
  if (ini.Save(text) < 0)
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  std::string temporary = TemporaryPathFor(path);
  ScopedDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!file)
    return errno == ENOENT ? Fail(ERROR_PATH_NOT_FOUND) : FailFromErrno();
  TemporaryPath pending(std::move(temporary));
  KeepMode(path, file.Get());
  if (!WriteAll(file.Get(), text) || ::fsync(file.Get()) != 0 || !file.Close())
    return FailFromErrno();
  if (::rename(pending.Get().c_str(), path.c_str()) != 0)
    return FailFromErrno();
  (void)pending.Release(); // renamed into place: no longer ours to remove
  SetLastError(ERROR_SUCCESS);
  return true;
}

// One pair of matching quotes around a value is not part of it.
std::string Unquote(std::string value) {
  if (value.size() >= 2 && value.front() == value.back() &&
      (value.front() == '"' || value.front() == '\''))
    return value.substr(1, value.size() - 2);
  return value;
}

// The value, or nullopt with the last error set: ERROR_FILE_NOT_FOUND when
// the file, the section or the key is missing, as the platform reports it.
std::optional<std::string> FindValue(LPCWSTR section, LPCWSTR key,
                                     LPCWSTR file) {
  CSimpleIniA ini;
  Configure(ini);
  const FileState state = Load(ToUtf8(file), ini);
  if (state == FileState::Missing)
    SetLastError(ERROR_FILE_NOT_FOUND);
  if (state != FileState::Loaded)
    return std::nullopt;
  const char *value = ini.GetValue(ToUtf8(section).c_str(),
                                   ToUtf8(key).c_str(), nullptr);
  if (!value) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  SetLastError(ERROR_SUCCESS);
  return Unquote(value);
}

// Cuts what does not fit and always terminates: the result is then size - 1.
DWORD CopyOut(const std::u16string &text, LPWSTR buffer, DWORD size) {
  std::size_t count = std::min<std::size_t>(text.size(), size - 1);
  text.copy(buffer, count);
  buffer[count] = 0;
  return static_cast<DWORD>(count);
}

} // namespace

// The listings of section or key names that the platform gives for a null
// section or key are not provided: those calls give the empty string. Like
// every Win32 function, these never throw: running out of memory (a huge
// file) is a failure with ERROR_NOT_ENOUGH_MEMORY.
DWORD WINAPI GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName,
                                      LPCWSTR lpDefault,
                                      LPWSTR lpReturnedString, DWORD nSize,
                                      LPCWSTR lpFileName) {
  if (!lpReturnedString || nSize == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  lpReturnedString[0] = 0;
  if (!lpAppName || !lpKeyName || !lpFileName)
    return CopyOut(std::u16string(), lpReturnedString, nSize);
  try {
    std::optional<std::string> value =
        FindValue(lpAppName, lpKeyName, lpFileName);
    const DWORD error = GetLastError();
    std::u16string text = value ? Utf8ToUtf16(*value) : FromWide(lpDefault);
    const DWORD count = CopyOut(text, lpReturnedString, nSize);
    SetLastError(error);
    return count;
  } catch (const std::bad_alloc &) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

namespace {

bool WriteValue(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString,
                LPCWSTR lpFileName) {
  std::string path = ToUtf8(lpFileName);
  CSimpleIniA ini;
  Configure(ini);
  FileState state = Load(path, ini);
  if (state == FileState::Unreadable)
    return false;
  bool deleting = !lpKeyName || !lpString;
  if (deleting && state == FileState::Missing) {
    SetLastError(ERROR_SUCCESS);
    return true;
  }
  std::string section = ToUtf8(lpAppName);
  if (!lpKeyName) {
    ini.Delete(section.c_str(), nullptr);
  } else if (!lpString) {
    ini.Delete(section.c_str(), ToUtf8(lpKeyName).c_str());
  } else if (ini.SetValue(section.c_str(), ToUtf8(lpKeyName).c_str(),
                          ToUtf8(lpString).c_str()) < 0) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  return Store(path, ini);
}

} // namespace

// A null value deletes the key, a null key the whole section. The folder
// must exist; the file is created when something is to be written to it.
// On failure the last error says why (ERROR_PATH_NOT_FOUND for a missing
// folder, ERROR_ACCESS_DENIED, ERROR_DISK_FULL, ...).
BOOL WINAPI WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName,
                                       LPCWSTR lpString, LPCWSTR lpFileName) {
  if (!lpAppName || !lpFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  try {
    return WriteValue(lpAppName, lpKeyName, lpString, lpFileName) ? TRUE : FALSE;
  } catch (const std::bad_alloc &) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}
