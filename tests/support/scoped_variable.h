// Sets or removes one variable of the process's environment, where the
// library reads it (getenv here, GetEnvironmentVariableW on Windows), for the
// life of the object, and puts the earlier value (or absence) back.
#pragma once

#include <optional>
#include <string>

namespace fenmark::test {

class ScopedVariable {
public:
  // Name and value in UTF-8; nullopt removes the variable.
  ScopedVariable(std::string name, const std::optional<std::string> &value);
  ScopedVariable(const ScopedVariable &) = delete;
  ScopedVariable &operator=(const ScopedVariable &) = delete;
  ~ScopedVariable();

private:
  std::string name_;
  std::optional<std::string> old_;
};

} // namespace fenmark::test
