// The stand-in's LoadLibraryW already knows where this platform keeps each
// library that stands for a Windows one.
#include "system_library.h"

HMODULE LoadSystemLibrary(LPCWSTR name) { return LoadLibraryW(name); }
