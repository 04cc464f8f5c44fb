// Where the running program lies: the directory from which Windows loads the
// DLLs that it names without a path.
#pragma once

#include <string>

namespace fenmark::wintest {

// The running program's directory, without a trailing backslash.
std::wstring ProgramDirectory();

} // namespace fenmark::wintest
