// fenmark_host: a host program. It loads the library by name, runs one start,
// waits, runs the stop and says what each call did.
#include <dlfcn.h>

#include <cstdio>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "fenmark/fenmark.h"
#include "result_text.h"
#include "wait_for_stop.h"

namespace {

using StartFunction = decltype(&WlanAdhocStart_);
using StopFunction = decltype(&WlanAdhocStop_);

// Owns the handle from dlopen and closes it when main's scope ends. start and stop point into the
// loaded library, so neither may be called once the destructor has run.
struct Library {
  void *handle = nullptr;
  StartFunction start = nullptr;
  StopFunction stop = nullptr;
  ~Library() {
    if (handle)
      dlclose(handle);
  }
};

bool Load(Library &library, const std::string &name) {
  // RTLD_NOW binds the library's undefined symbols here, so a missing one fails the load instead
  // of a later call.
  library.handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library.handle) {
    std::fprintf(stderr, "fenmark_host: cannot load %s: %s\n", name.c_str(), dlerror());
    return false;
  }
  library.start = reinterpret_cast<StartFunction>(dlsym(library.handle, "WlanAdhocStart_"));
  library.stop = reinterpret_cast<StopFunction>(dlsym(library.handle, "WlanAdhocStop_"));
  // The handle stays set on this failure, and the caller's Library closes it.
  if (!library.start || !library.stop) {
    std::fprintf(stderr, "fenmark_host: %s lacks WlanAdhocStart_ or WlanAdhocStop_\n",
                 name.c_str());
    return false;
  }
  return true;
}

} // namespace

int main(int argc, char **argv) {
  CLI::App app{"Runs one start and one stop of the Fenmark library."};
  std::string libraryName = "libFenmark.so";
  std::optional<double> seconds;
  bool quiet = false;
  app.add_option("--library", libraryName, "Library to load, by name or path");
  app.add_option("--seconds", seconds,
                 "Stop after this many seconds instead of waiting for Enter")
      ->check(CLI::NonNegativeNumber);
  app.add_flag("--quiet", quiet, "Do not prompt before waiting");
  CLI11_PARSE(app, argc, argv);

  Library library;
  if (!Load(library, libraryName))
    return 2;

  uint32_t startResult = 0;
  FenmarkContext *context = library.start(&startResult);
  std::printf("start: %s\n", DescribeStartResult(startResult).c_str());
  // The context, not the result, decides whether the stop runs. A start that gives a context with
  // a result other than FENMARK_OK still waits and stops, and the exit status is then 1. Status 2
  // is kept for a failed load.
  if (!context)
    return 1;

  if (!quiet && !seconds)
    std::printf("Press Enter to stop.\n");
  // Pushes the start's line out before the wait, since stdout is buffered when it goes to a pipe
  // or file.
  std::fflush(stdout);
  WaitForStop(seconds);

  uint32_t stopResult = library.stop(context);
  std::printf("stop: %s\n", DescribeStopResult(stopResult).c_str());
  return startResult == FENMARK_OK && stopResult == FENMARK_OK ? 0 : 1;
}
