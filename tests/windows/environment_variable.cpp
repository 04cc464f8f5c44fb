#include "environment_variable.h"

#include <stdexcept>

#include <windows.h>

namespace fenmark::wintest {

namespace {

std::optional<std::wstring> Read(const std::wstring &name) {
  const DWORD needed = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
  if (needed == 0)
    return std::nullopt;
  std::wstring value(needed, L'\0');
  const DWORD length = GetEnvironmentVariableW(name.c_str(), value.data(), needed);
  value.resize(length);
  return value;
}

} // namespace

EnvironmentVariable::EnvironmentVariable(const wchar_t *name, const wchar_t *value)
    : name_(name), previous_(Read(name_)) {
  if (!SetEnvironmentVariableW(name, value) && value)
    throw std::runtime_error("SetEnvironmentVariableW failed");
}

EnvironmentVariable::~EnvironmentVariable() {
  SetEnvironmentVariableW(name_.c_str(), previous_ ? previous_->c_str() : nullptr);
}

} // namespace fenmark::wintest
