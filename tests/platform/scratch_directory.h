// A fresh directory under the system's temporary directory, removed with
// everything in it when the test ends. Tests point USERPROFILE and HOME here,
// never at the real home.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scratch_tree.h"

class ScratchDirectory {
public:
  ScratchDirectory() {
    std::string name =
        (std::filesystem::temp_directory_path() / "fenmark-XXXXXX").string();
    if (::mkdtemp(name.data()))
      tree_.Reset(name);
    EXPECT_TRUE(tree_) << "cannot create a scratch directory";
  }

  const std::filesystem::path &Path() const { return tree_.Get(); }

  // Names of the entries, recursively, relative to the directory.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto &entry :
         std::filesystem::recursive_directory_iterator(Path()))
      names.push_back(entry.path().lexically_relative(Path()).string());
    return names;
  }

private:
  fenmark::test::ScratchTree tree_;
};
