// The ad hoc profile document, element by element (the network key that
// goes into it: network_key_test.cpp).
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "text_convert.h"
#include "scoped_variable.h"
#include "adhoc_profile.h"

namespace {

using fenmark::test::ScopedVariable;

using fenmark::platform::Utf16ToUtf8;

constexpr char kKeyVariable[] = "FENMARK_ADHOC_NETWORK_KEY";
constexpr std::size_t kShippedLength = 565;

struct Element {
  std::string name;
  std::string parent;
  std::string text; // empty for an element that holds elements
};

// Every element in document order with its parent and text; any node that
// is neither an element nor the text of a leaf fails the test.
void Collect(const pugi::xml_node &node, std::vector<Element> &out) {
  bool hasElements = false;
  std::string text;
  for (const pugi::xml_node &child : node.children()) {
    if (child.type() == pugi::node_element)
      hasElements = true;
    else if (child.type() == pugi::node_pcdata)
      text += child.value();
    else
      ADD_FAILURE() << "unexpected node in " << node.name();
  }
  EXPECT_FALSE(hasElements && !text.empty())
      << node.name() << " mixes text and elements";
  out.push_back({node.name(), node.parent().name(), text});
  for (const pugi::xml_node &child : node.children())
    if (child.type() == pugi::node_element)
      Collect(child, out);
}

std::vector<Element> Elements(const std::u16string &document,
                              pugi::xml_document &xml) {
  // Whitespace-only text is kept, so that any whitespace between elements
  // shows up as an unexpected text node.
  pugi::xml_parse_result parsed = xml.load_string(
      Utf16ToUtf8(document).c_str(),
      pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration |
          pugi::parse_comments);
  EXPECT_TRUE(parsed) << parsed.description();
  std::vector<Element> elements;
  Collect(xml.document_element(), elements);
  return elements;
}


TEST(AdhocProfileDocument, HoldsTheElementsInOrder) {
  ScopedVariable key(kKeyVariable, std::nullopt);
  pugi::xml_document xml;
  std::vector<Element> elements = Elements(AdhocProfileDocument(), xml);
  const std::vector<Element> expected = {
      {"WLANProfile", "", ""},
      {"name", "WLANProfile", "qevadhoc"},
      {"SSIDConfig", "WLANProfile", ""},
      {"SSID", "SSIDConfig", ""},
      {"name", "SSID", "qevadhoc"},
      {"nonBroadcast", "SSIDConfig", "false"},
      {"connectionType", "WLANProfile", "IBSS"},
      {"connectionMode", "WLANProfile", "manual"},
      {"MSM", "WLANProfile", ""},
      {"security", "MSM", ""},
      {"authEncryption", "security", ""},
      {"authentication", "authEncryption", "open"},
      {"encryption", "authEncryption", "WEP"},
      {"useOneX", "authEncryption", "false"},
      {"sharedKey", "security", ""},
      {"keyType", "sharedKey", "networkKey"},
      {"protected", "sharedKey", "false"},
      {"keyMaterial", "sharedKey", "80472"},
  };
  ASSERT_EQ(elements.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(elements[i].name, expected[i].name);
    EXPECT_EQ(elements[i].parent, expected[i].parent);
    EXPECT_EQ(elements[i].text, expected[i].text);
  }
}

TEST(AdhocProfileDocument, OnlyTheRootCarriesAnAttribute) {
  ScopedVariable key(kKeyVariable, std::nullopt);
  pugi::xml_document xml;
  Elements(AdhocProfileDocument(), xml);
  pugi::xml_node root = xml.document_element();
  ASSERT_EQ(std::distance(root.attributes_begin(), root.attributes_end()), 1);
  EXPECT_STREQ(root.first_attribute().name(), "xmlns");
  EXPECT_STREQ(root.first_attribute().value(),
               "http://www.microsoft.com/networking/WLAN/profile/v1");
  for (pugi::xpath_node node : xml.select_nodes("//*")) {
    if (node.node() == root)
      continue;
    EXPECT_FALSE(node.node().first_attribute()) << node.node().name();
  }
}

TEST(AdhocProfileDocument, HasTheExactLayout) {
  ScopedVariable key(kKeyVariable, std::nullopt);
  std::u16string document = AdhocProfileDocument();
  EXPECT_EQ(document.size(), kShippedLength);
  EXPECT_EQ(document.find(u'\0'), std::u16string::npos);
  EXPECT_EQ(document.substr(0, 22), u"<?xml version=\"1.0\"?>\n");
  EXPECT_EQ(std::count(document.begin(), document.end(), u'\n'), 1);
  EXPECT_EQ(std::count(document.begin(), document.end(), u'\r'), 0);
  EXPECT_EQ(document.find(u"/>"), std::u16string::npos);
  EXPECT_EQ(document.find(u'\uFEFF'), std::u16string::npos);
  // Past the declaration the only blank is the one before xmlns.
  std::u16string body = document.substr(22);
  EXPECT_EQ(std::count(body.begin(), body.end(), u' '), 1);
  EXPECT_EQ(body.find(u"<WLANProfile xmlns="), 0u);
  EXPECT_EQ(body.substr(body.size() - 14), u"</WLANProfile>");
}

} // namespace
