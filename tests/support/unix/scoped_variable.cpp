#include "scoped_variable.h"

#include <cstdlib>
#include <utility>

namespace fenmark::test {

namespace {

void Apply(const std::string &name, const std::optional<std::string> &value) {
  if (value)
    ::setenv(name.c_str(), value->c_str(), 1);
  else
    ::unsetenv(name.c_str());
}

} // namespace

ScopedVariable::ScopedVariable(std::string name, const std::optional<std::string> &value)
    : name_(std::move(name)) {
  if (const char *old = std::getenv(name_.c_str()))
    old_ = old;
  Apply(name_, value);
}

ScopedVariable::~ScopedVariable() { Apply(name_, old_); }

} // namespace fenmark::test
