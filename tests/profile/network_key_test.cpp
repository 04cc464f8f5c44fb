// The ad hoc network's key, read from FENMARK_ADHOC_NETWORK_KEY whenever the
// profile is built, built here and for Windows (there through
// GetEnvironmentVariableW): only five printable ASCII characters replace
// the shipped key, which is never longer or shorter than that, and the key
// reaches the profile document escaped.
#include <cstddef>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "adhoc_profile.h"
#include "scoped_variable.h"
#include "sim_client.h" // Narrow

namespace {

using fenmark::test::Narrow;
using fenmark::test::ScopedVariable;

constexpr char kKeyVariable[] = "FENMARK_ADHOC_NETWORK_KEY";
constexpr std::size_t kShippedLength = 565;

std::u16string Utf16(const std::basic_string<WCHAR> &text) {
  return std::u16string(reinterpret_cast<const char16_t *>(text.c_str()), text.size());
}

std::string Key() { return Narrow(Utf16(AdhocNetworkKey()).c_str()); }

std::u16string Document() { return Utf16(AdhocProfileDocument()); }

std::string KeyMaterial(const std::u16string &document) {
  pugi::xml_document xml;
  xml.load_string(Narrow(document.c_str()).c_str(), pugi::parse_default | pugi::parse_ws_pcdata);
  return xml.select_node("//keyMaterial").node().text().get();
}

TEST(AdhocNetworkKey, AValidKeyFromTheEnvironmentIsUsed) {
  for (const char *valid : {"Ab3$~", "     ", "00000", "s3cr!", "a b~c"}) {
    SCOPED_TRACE(valid);
    ScopedVariable key(kKeyVariable, valid);
    EXPECT_EQ(Key(), valid);
    const std::u16string document = Document();
    EXPECT_EQ(document.size(), kShippedLength);
    EXPECT_EQ(KeyMaterial(document), valid);
  }
}

TEST(AdhocNetworkKey, AnInvalidKeyLeavesTheShippedOne) {
  const struct {
    const char *what;
    std::optional<std::string> value;
  } cases[] = {
      {"not set", std::nullopt},
      {"empty", ""},
      {"four characters", "8047"},
      {"six characters", "804721"},
      // Longer than the buffer: the call reports the size it needs.
      {"thirteen characters", "0123456789abc"},
      {"a much longer value", "a much longer value than any key"},
      {"Latin-1 letter", "8047\xC3\xA9"},
      {"five units, four characters", "80\xF0\x9F\x98\x80" "1"},
      {"not UTF-8", "8047\xFF"},
      {"tab", "804\t2"},
      {"delete", "8047\x7F"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ScopedVariable key(kKeyVariable, c.value);
    EXPECT_EQ(Key(), "80472");
    const std::u16string document = Document();
    EXPECT_EQ(document.size(), kShippedLength);
    EXPECT_EQ(KeyMaterial(document), "80472");
  }
}

TEST(AdhocNetworkKey, ReservedCharactersAreEscaped) {
  const struct {
    const char *value;
    std::u16string escaped;
  } cases[] = {
      {"a&b<c", u"a&amp;b&lt;c"},
      {"&<>\"'", u"&amp;&lt;&gt;&quot;&apos;"},
      {"a<&'>", u"a&lt;&amp;&apos;&gt;"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value);
    ScopedVariable key(kKeyVariable, c.value);
    const std::u16string document = Document();
    EXPECT_NE(document.find(u"<keyMaterial>" + c.escaped + u"</keyMaterial>"),
              std::u16string::npos);
    EXPECT_EQ(document.size(), kShippedLength - 5 + c.escaped.size());
    EXPECT_EQ(KeyMaterial(document), c.value);
    EXPECT_EQ(document.rfind(u"<?xml version=\"1.0\"?>\n<WLANProfile ", 0), 0u);
  }
}

} // namespace
