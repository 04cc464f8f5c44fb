// The encoding of the settings file, where the platform's private-profile
// functions leave it to the caller.
#pragma once

#include "win32.h"

// Makes sure that the private-profile functions store any name written to
// the file at `path` exactly. On Windows they write a new file in the 8-bit
// code page, which cannot hold most names; a file that starts with a UTF-16
// byte-order mark they write in UTF-16. So a missing file is created with
// the mark, and an existing file in the 8-bit code page (or in UTF-8 with
// its mark) is rewritten as UTF-16, contents kept, replacing the old one in
// one step. Elsewhere the stand-in writes UTF-8 throughout and nothing is
// done. Returns 0 or the Windows error number of what failed.
DWORD PrepareSettingsFileForUnicode(LPCWSTR path);
