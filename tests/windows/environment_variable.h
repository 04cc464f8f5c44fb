// Sets (or removes) one variable of the process's environment block, where
// GetEnvironmentVariableW reads, for the lifetime of the object.
#pragma once

#include <optional>
#include <string>

namespace fenmark::wintest {

class EnvironmentVariable {
public:
  // A null value removes the variable.
  EnvironmentVariable(const wchar_t *name, const wchar_t *value);
  EnvironmentVariable(const EnvironmentVariable &) = delete;
  EnvironmentVariable &operator=(const EnvironmentVariable &) = delete;
  // Puts the earlier value (or absence) back.
  ~EnvironmentVariable();

private:
  std::wstring name_;
  std::optional<std::wstring> previous_;
};

} // namespace fenmark::wintest
