# Warnings for our own code; third-party headers come in as system headers and
# are left alone. Warnings are errors only for the project's own developers
# (the test command turns that on): a user's or a packager's build, with
# another compiler version or build type, must never fail on a warning.
option(FENMARK_WARNINGS_AS_ERRORS "Treat warnings in Fenmark's own code as errors" OFF)
add_library(fenmark_warnings INTERFACE)
target_compile_options(fenmark_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
  $<$<BOOL:${FENMARK_WARNINGS_AS_ERRORS}>:-Werror>)
