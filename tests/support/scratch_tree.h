// A directory that a test made for itself, removed with everything in it
// when its owner goes: scratch profiles and settings folders, never a real
// home.
#pragma once

#include <filesystem>
#include <system_error>

#include "scoped_handle.h"

namespace fenmark::test {

struct ScratchTreeTraits {
  using handle_type = std::filesystem::path;
  static std::filesystem::path Invalid() { return {}; }
  static bool Close(const std::filesystem::path &tree) {
    std::error_code error;
    std::filesystem::remove_all(tree, error);
    return !error;
  }
};

using ScratchTree = platform::ScopedHandle<ScratchTreeTraits>;

} // namespace fenmark::test
