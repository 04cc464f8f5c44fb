// An adapter that appears between GetAdaptersInfo's size query and its read
// fails the read with ERROR_BUFFER_OVERFLOW again. This executable provides
// its own GetAdaptersInfo, which the linker takes in place of the stand-in's,
// and which answers each call as the case's script says.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "adapter_list.h"

namespace {

struct Answer {
  ULONG result;
  ULONG size; // written through the size pointer
};

std::vector<Answer> g_script;
std::size_t g_calls = 0;

} // namespace

ULONG WINAPI GetAdaptersInfo(PIP_ADAPTER_INFO AdapterInfo, PULONG SizePointer) {
  const Answer answer = g_script.at(std::min(g_calls, g_script.size() - 1));
  ++g_calls;
  *SizePointer = answer.size;
  if (answer.result == ERROR_SUCCESS && AdapterInfo)
    std::strcpy(AdapterInfo->Description, "read");
  return answer.result;
}

namespace {

TEST(GetAdapterList, RetriesWhenAnAdapterAppearsBetweenTheCalls) {
  constexpr ULONG ONE = sizeof(IP_ADAPTER_INFO);
  constexpr ULONG TWO = 2 * sizeof(IP_ADAPTER_INFO);
  const struct {
    const char *what;
    std::vector<Answer> script;
    bool listed;
    std::size_t calls;
  } cases[] = {
      {"nothing in between", {{111, ONE}, {0, ONE}}, true, 2},
      {"one adapter appears", {{111, ONE}, {111, TWO}, {111, TWO}, {0, TWO}}, true, 4},
      {"appearing twice", {{111, ONE}, {111, TWO}, {111, TWO}, {111, TWO}, {111, TWO}, {0, TWO}},
       true, 6},
      {"adapters keep appearing: three rounds, then none", {{111, ONE}}, false, 6},
      {"no adapter at all", {{ERROR_NO_DATA, 0}}, false, 1},
      {"the read fails otherwise", {{111, ONE}, {ERROR_NOT_ENOUGH_MEMORY, ONE}}, false, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    g_script = c.script;
    g_calls = 0;
    PIP_ADAPTER_INFO list = GetAdapterList();
    EXPECT_EQ(list != nullptr, c.listed);
    EXPECT_EQ(g_calls, c.calls);
    if (list) {
      EXPECT_STREQ(list->Description, "read");
      HeapFree(GetProcessHeap(), 0, list);
    }
  }
}

} // namespace
