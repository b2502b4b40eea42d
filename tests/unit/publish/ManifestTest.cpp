// File names, remote locations, the login and the manifest text of a send.

#include "publish/Manifest.h"
#include "base/PercentEncoding.h"
#include "publish/PublishNames.h"
#include "publish/SendHistory.h"

#include <xml/XmlDocument.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

const IssueDate kDate{"08", "12", "05", ""};

TEST(PublishNames, FileNamesAndLocationsCarryTheEmptyEdition) {
  EXPECT_EQ(PublishFileName(kDate, 7, 1228435200, "-lowquality.jpg"),
            "08_12_05..007_1228435200-lowquality.jpg");
  EXPECT_EQ(PublishFileName(kDate, 1234, -5, ".xml"), "08_12_05..1234_-5.xml");
  EXPECT_EQ(RemoteLocation("ftp://u:p@host/pages", kDate, 7, "a.jpg"),
            "ftp://u:p@host/pages/08_12_05//7/a.jpg");
}

// A raw "@" may stand in the password: the host follows the last one before the path, and
// nothing of the password may show, masked for traces or left out wherever an address is shown.
TEST(PublishNames, LoginIsEverythingBeforeTheLastAtOfTheHostAndThePasswordNeverShows) {
  EXPECT_EQ(LoginOf("ftp://user:pa@ss@host/x@y"), "user:pa@ss");
  EXPECT_EQ(LoginOf("user:pass@host"), "user:pass");
  EXPECT_EQ(LoginOf("ftp://host/x@y"), "");
  struct Case {
    std::string url, masked, shown;
  };
  for (const Case& c : std::vector<Case>{
           {"ftp://user:secret@host:21/x", "ftp://user:***@host:21/x", "ftp://user@host:21/x"},
           {"ftp://host:21/x", "ftp://host:21/x", "ftp://host:21/x"},
           {"ftp://user@host:21/x@y", "ftp://user@host:21/x@y", "ftp://user@host:21/x@y"},
           {"ftp://u:p@ssW0rdTail@host/x", "ftp://u:***@host/x", "ftp://u@host/x"},
           {"ftp://u@x:p@s@s@host:21/a@b?c@d", "ftp://u@x:***@host:21/a@b?c@d",
            "ftp://u@x@host:21/a@b?c@d"},
           {"u:p@ss@host", "u:***@host", "u@host"}}) {
    EXPECT_EQ(MaskedUrl(c.url), c.masked) << c.url;
    EXPECT_EQ(ServerShown(c.url), c.shown) << c.url;
  }
}

TEST(PercentEncoding, DecodingTakesValidPrintableSequencesOnly) {
  for (const auto& [encoded, decoded] : std::vector<std::pair<std::string, std::string>>{
           {"s3cret", "s3cret"},
           {"p%40ss%3A%2F%25%23%3Fw%201", "p@ss:/%#?w 1"},
           {"%c3%B3%7e", "\xC3\xB3~"},
           {"100%", "100%"},
           {"%zz%4%", "%zz%4%"},
           {"%2541", "%41"},
           // Would cut the text short or end the FTP command carrying it.
           {"a%00b%0D%0Ac%7F", "a%00b%0D%0Ac%7F"}}) {
    EXPECT_EQ(PercentDecode(encoded), decoded) << encoded;
    EXPECT_EQ(PercentDecode(PercentEncode(decoded)), decoded) << decoded;
  }
}

TEST(Manifest, InsertedTextsAreEscapedUtf8AndScalesPlainDecimals) {
  std::vector<PreviewQuality> variants(2);
  variants[0].xScale = 0.5f;
  variants[0].yScale = 1.1f;
  variants[1].xScale = 2.0f;
  variants[1].yScale = 2.0f;
  const std::string text = BuildManifest("AA:BB:CC:DD:EE:FF\n", "test user", false, variants,
                                         {{"a&b<c>\"ż\".jpg", 306, 396}, {"b.jpg", 1224, 1584}});
  EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r<root>\r"
                  "<macaddress>AA:BB:CC:DD:EE:FF\n</macaddress>\r"
                  "<username>test user</username>\r<ready>false</ready>\r"
                  "\t<preview xscale=\"0.5\" yscale=\"1.1\" width=\"306\" height=\"396\">"
                  "a&amp;b&lt;c&gt;&quot;ż&quot;.jpg</preview>\r"
                  "\t<preview xscale=\"2\" yscale=\"2\" width=\"1224\" height=\"1584\">b.jpg"
                  "</preview>\r</root>");
  EXPECT_NE(BuildManifest("m", "u", true, {}, {}).find("<ready>true</ready>"), std::string::npos);
  EXPECT_NE(BuildManifest("m", "u", std::nullopt, {}, {}).find("<ready></ready>"),
            std::string::npos);
}

// The text of the first element named `name` below `node`; nullopt when there is none.
std::optional<std::string> TextOf(const layra::xml::XmlNode& node, const std::string& name) {
  for (const layra::xml::XmlNode& child : node.children()) {
    if (child.isElement() && child.name() == name) {
      std::string text;
      for (const layra::xml::XmlNode& part : child.children())
        text += part.value();
      return text;
    }
    if (auto found = TextOf(child, name))
      return found;
  }
  return std::nullopt;
}

TEST(Manifest, TheServerReadsBackTheUserNameAndMacTextAsTheyWere) {
  for (const std::string odd : {"Jan \"JK\" <Kowalski> & syn", "]]> <![CDATA[", "&amp; ż\t\r"}) {
    const std::string mac = odd + "\n";
    const std::string text = BuildManifest(mac, odd, true, {}, {});
    std::string error;
    const auto parsed = layra::xml::XmlDocument::Parse(
        reinterpret_cast<const unsigned char*>(text.data()), text.size(), &error);
    ASSERT_TRUE(parsed) << error << "\n" << text;
    EXPECT_EQ(TextOf(parsed->root(), "macaddress"), mac);
    EXPECT_EQ(TextOf(parsed->root(), "username"), odd);
  }
}

} // namespace
