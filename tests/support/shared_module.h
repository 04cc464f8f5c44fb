// A shared library that a test loads for the whole process and never
// unloads, as the library keeps wlanapi.dll and a host keeps the library:
// dlopen and dlsym here, LoadLibraryW and GetProcAddress on Windows.
#pragma once

#include <string>

namespace fenmark::test {

// The loaded module; null with the loader's reason in *why.
void *OpenSharedModule(const std::string &path, std::string *why);

// The address of an export; null when the module lacks it.
void *FindModuleExport(void *module, const char *name);

} // namespace fenmark::test
