// A fresh directory under the system's temporary directory, removed with
// everything in it when the test ends. Tests point USERPROFILE and HOME here,
// never at the real home.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

class ScratchDirectory {
public:
  ScratchDirectory() {
    std::string name =
        (std::filesystem::temp_directory_path() / "fenmark-XXXXXX").string();
    if (::mkdtemp(name.data()))
      path_ = name;
    EXPECT_FALSE(path_.empty()) << "cannot create a scratch directory";
  }
  ScratchDirectory(const ScratchDirectory &) = delete;
  ScratchDirectory &operator=(const ScratchDirectory &) = delete;
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path &Path() const { return path_; }

  // Names of the entries, recursively, relative to the directory.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto &entry :
         std::filesystem::recursive_directory_iterator(path_))
      names.push_back(entry.path().lexically_relative(path_).string());
    return names;
  }

private:
  std::filesystem::path path_;
};
