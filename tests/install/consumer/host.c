/* A host as a consumer of the installed library writes it: the public header
 * and a link against libFenmark (no run-time loading). One start and one stop;
 * the exit status is 0 only when both succeeded. */
#include <stdio.h>

#include <fenmark/fenmark.h>

int main(void) {
  uint32_t result = 0;
  FenmarkContext *context = WlanAdhocStart_(&result);
  printf("start: %u\n", (unsigned)result);
  if (!context)
    return 1;
  const uint32_t stopped = WlanAdhocStop_(context);
  printf("stop: %u\n", (unsigned)stopped);
  return result == FENMARK_OK && stopped == FENMARK_OK ? 0 : 1;
}
