// A hostile qevadhoc.ini: any bytes (huge lines, binary, no sections, stray
// brackets and equals signs) read back as the stop reads the saved name,
// through LoadOldProfileName and GetPrivateProfileStringW. Each read must
// stay inside its buffer, terminate it, and agree with the others.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "saved_network.h"
#include "scoped_handle.h"
#include "win32.h"

namespace {

void Require(bool condition) {
  if (!condition)
    std::abort();
}

struct DirectoryTreeTraits {
  using handle_type = std::filesystem::path;
  static std::filesystem::path Invalid() { return {}; }
  static bool Close(const std::filesystem::path &tree) {
    std::error_code error;
    std::filesystem::remove_all(tree, error);
    return !error;
  }
};

// A profile directory of the fuzzer's own for the whole run.
class ProfileDirectory {
public:
  ProfileDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "fenmark-fuzz-XXXXXX").string();
    Require(mkdtemp(pattern.data()) != nullptr);
    tree_.Reset(pattern);
    setenv("USERPROFILE", pattern.c_str(), 1);
  }
  std::filesystem::path SettingsFile() const { return tree_.Get() / "qevadhoc.ini"; }

private:
  fenmark::platform::ScopedHandle<DirectoryTreeTraits> tree_;
};

const ProfileDirectory &Profile() {
  static const ProfileDirectory directory;
  return directory;
}

std::u16string ReadSavedName(const std::filesystem::path &file, DWORD size) {
  // Exactly the size given, so that a write past it is caught.
  std::vector<WCHAR> buffer(size, u'#');
  const std::u16string path = file.u16string();
  const DWORD length = GetPrivateProfileStringW(TEXT("wlan"), TEXT("old_profile_name"),
                                                TEXT(""), buffer.data(), size, path.c_str());
  Require(length < size);
  Require(buffer[length] == 0);
  const std::u16string text(buffer.data());
  Require(text.size() == length);
  return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::filesystem::path file = Profile().SettingsFile();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
  }

  // Every byte gives at most one UTF-16 unit, so this holds any value whole.
  SetLastError(ERROR_SUCCESS);
  const std::u16string whole = ReadSavedName(file, static_cast<DWORD>(size + 2));
  const DWORD readError = GetLastError();
  Require(ReadSavedName(file, 1).empty());

  // The saved name comes back exactly, or not at all and with a reason: a
  // value too long for a profile name is never cut into one.
  std::vector<WCHAR> saved(WLAN_MAX_NAME_LENGTH, u'#');
  const DWORD result = LoadOldProfileName(saved.data());
  const std::u16string name(saved.data());
  if (readError != ERROR_SUCCESS) {
    // A missing file, section or key is ERROR_FILE_NOT_FOUND like any other
    // failure to read: no name was saved.
    Require(result == readError && name.empty());
  } else if (whole.size() >= WLAN_MAX_NAME_LENGTH) {
    Require(result == ERROR_INVALID_NAME && name.empty());
  } else {
    Require(result == ERROR_SUCCESS && name == whole);
  }
  return 0;
}
