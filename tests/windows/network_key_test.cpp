// The ad hoc network's key, read from the environment with
// GetEnvironmentVariableW: only five printable ASCII characters replace the
// shipped key.
#include <string>

#include <gtest/gtest.h>

#include "environment_variable.h"
#include "adhoc_profile.h"

namespace {

using fenmark::wintest::EnvironmentVariable;

constexpr const wchar_t *kVariable = L"FENMARK_ADHOC_NETWORK_KEY";

TEST(AdhocNetworkKey, OnlyAFiveCharacterTextKeyIsTaken) {
  const struct {
    const wchar_t *value; // null: not set
    const wchar_t *key;
  } cases[] = {
      {nullptr, L"80472"},
      {L"s3cr!", L"s3cr!"},
      {L"a b~c", L"a b~c"},
      {L"", L"80472"},
      {L"abcd", L"80472"},
      // One longer than the buffer: the call reports the size it needs.
      {L"abcdef", L"80472"},
      {L"a much longer value than any key", L"80472"},
      {L"ab\tcd", L"80472"},
      {L"abcd\u00e9", L"80472"},
  };
  for (const auto &c : cases) {
    EnvironmentVariable key(kVariable, c.value);
    EXPECT_EQ(AdhocNetworkKey(), c.key) << (c.value ? "" : "(not set)");
  }
}

TEST(AdhocNetworkKey, ReachesTheProfileDocumentEscaped) {
  EnvironmentVariable key(kVariable, L"a<&'>");
  const std::wstring document = AdhocProfileDocument();
  EXPECT_NE(document.find(L"<keyMaterial>a&lt;&amp;&apos;&gt;</keyMaterial>"), std::wstring::npos);
  EXPECT_EQ(document.rfind(L"<?xml version=\"1.0\"?>\n<WLANProfile ", 0), 0u);
}

} // namespace
