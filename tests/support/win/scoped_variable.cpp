#include "scoped_variable.h"

#include <stdexcept>
#include <utility>

#include <windows.h>

namespace fenmark::test {

namespace {

std::wstring Wide(const std::string &utf8) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), length);
  wide.resize(wide.size() - 1);
  return wide;
}

std::string Utf8(const std::wstring &wide) {
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, utf8.data(), length, nullptr, nullptr);
  utf8.resize(utf8.size() - 1);
  return utf8;
}

std::optional<std::string> Read(const std::string &name) {
  const std::wstring wideName = Wide(name);
  const DWORD needed = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (needed == 0)
    return std::nullopt;
  std::wstring value(needed, L'\0');
  value.resize(GetEnvironmentVariableW(wideName.c_str(), value.data(), needed));
  return Utf8(value);
}

void Apply(const std::string &name, const std::optional<std::string> &value) {
  const std::wstring wideValue = value ? Wide(*value) : std::wstring();
  if (!SetEnvironmentVariableW(Wide(name).c_str(), value ? wideValue.c_str() : nullptr) && value)
    throw std::runtime_error("SetEnvironmentVariableW failed");
}

} // namespace

ScopedVariable::ScopedVariable(std::string name, const std::optional<std::string> &value)
    : name_(std::move(name)), old_(Read(name_)) {
  Apply(name_, value);
}

ScopedVariable::~ScopedVariable() {
  try {
    Apply(name_, old_);
  } catch (const std::runtime_error &) {
  }
}

} // namespace fenmark::test
