# Warnings as errors for our own code; third-party headers come in as system
# headers and are left alone.
add_library(fenmark_warnings INTERFACE)
target_compile_options(fenmark_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Werror)
