// The configuration file from disk to the controller's tree and preview variants.

#include "InProcessController.h"
#include "TempHome.h"
#include "publish/Base64.h"
#include "publish/ConfigTree.h"
#include "publish/DocumentNameRules.h"
#include "publish/WorkingFolder.h"

#include <layra/host/Alerts.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using folivox::test::ReadWholeFile;
using folivox::test::WriteWholeFile;

std::vector<std::string> Described(const std::vector<PreviewQuality>& variants) {
  std::vector<std::string> described;
  for (const PreviewQuality& variant : variants) {
    std::ostringstream text;
    text << variant.xScale << 'x' << variant.yScale << ' ' << variant.resolution << " dpi q"
         << variant.jpegQuality << ' ' << variant.suffix.GetUTF8String();
    described.push_back(text.str());
  }
  return described;
}

std::vector<std::string> AlertMessages() {
  std::vector<std::string> messages;
  for (const layra::AlertRecord& alert : layra::Alerts::Instance().Log()) {
    EXPECT_EQ(alert.buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(alert.icon, 3);
    messages.push_back(alert.message);
  }
  return messages;
}

const std::vector<std::string> kDefaults{"0.5x0.5 72 dpi q0 -lowquality",
                                         "1x1 72 dpi q1 -medquality", "2x2 72 dpi q2 -highquality"};

class ConfigFile : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fController.Controller());
    layra::Alerts::Instance().ClearLog();
  }

  // Loads `xml` as the configuration file; what the load printed.
  std::string Load(const std::string& xml) {
    EXPECT_TRUE(WriteWholeFile(fHome.dataDir() / "FolivoPref.xml", xml));
    return LoadWrittenFile();
  }
  std::string LoadWrittenFile() {
    testing::internal::CaptureStdout();
    fController.Controller()->LoadConfiguration();
    return testing::internal::GetCapturedStdout();
  }
  std::vector<std::string> Variants() const {
    return Described(fController.Controller()->PreviewVariants());
  }
  const ConfigNode* Tree() const { return fController.Controller()->Configuration(); }

  folivox::test::TempHome fHome;
  folivox::test::InProcessController fController{fHome.configDir()};
};

TEST_F(ConfigFile, LivesInTheWorkingFolder) {
  EXPECT_EQ(GetWorkingFolder().GetUTF8String(), fHome.dataDir().string());
  EXPECT_EQ(MakeFileInFolder(PMString("/a/"), PMString("b.xml"))->GetPath(), "/a/b.xml");
  EXPECT_EQ(MakeFileInFolder(PMString("/a"), PMString("b.xml"))->GetPath(), "/a/b.xml");
  EXPECT_FALSE(MakeFileInFolder(PMString(), PMString("b.xml")));
  EXPECT_FALSE(MakeFileInFolder(PMString("/a"), PMString()));
}

TEST_F(ConfigFile, WithoutVariantsGivesTheThreeDefaults) {
  EXPECT_EQ(Load("<CONFIG><GRABURL>Zm9v</GRABURL></CONFIG>"), "");
  EXPECT_EQ(Variants(), kDefaults);
  ASSERT_TRUE(Tree());
  EXPECT_EQ(FindChild(*Tree(), WideString("GRABURL"))->text.ToUTF8(), "Zm9v");
}

TEST_F(ConfigFile, VariantsInFileOrderWithQualityFromZero) {
  EXPECT_EQ(Load("<CONFIG>\n"
                 "<PREVQUALITY XSCALE='0.5' YSCALE='0.25' DPI='96' JPEGQUALITY='4' STRING='-a'/>\n"
                 "<PREVQUALITY XSCALE='3' YSCALE='3' DPI='300' JPEGQUALITY='1' STRING='-b'/>\n"
                 "</CONFIG>"),
            "");
  EXPECT_EQ(Variants(), (std::vector<std::string>{"0.5x0.25 96 dpi q3 -a", "3x3 300 dpi q0 -b"}));
  EXPECT_TRUE(AlertMessages().empty());

  // A second load stands for a new file: its variants replace those of the first.
  Load(
      "<CONFIG><PREVQUALITY XSCALE='1' YSCALE='1' DPI='72' JPEGQUALITY='2' STRING='-c'/></CONFIG>");
  EXPECT_EQ(Variants(), std::vector<std::string>{"1x1 72 dpi q1 -c"});
}

TEST_F(ConfigFile, UnusableVariantsAreSkippedAndNamed) {
  const std::string printed =
      Load("<CONFIG>"
           "<PREVQUALITY xscale='1' YSCALE='1' DPI='72' JPEGQUALITY='2' STRING='-lower'/>"
           "<PREVQUALITY XSCALE='1' YSCALE='0' DPI='72' JPEGQUALITY='2' STRING='-flat'/>"
           "<PREVQUALITY XSCALE='1' YSCALE='1' DPI='1e99' JPEGQUALITY='2' STRING='-huge'/>"
           "<PREVQUALITY XSCALE='1' YSCALE='1' DPI='72' JPEGQUALITY='best' STRING='-word'/>"
           "<PREVQUALITY XSCALE='1' YSCALE='1' DPI='72' JPEGQUALITY='9' STRING='-clamped'/>"
           "</CONFIG>");
  EXPECT_EQ(printed, "PREVQUALITY 1 skipped: it has no XSCALE attribute.\n"
                     "PREVQUALITY 2 skipped: YSCALE=\"0\" is not a positive number.\n"
                     "PREVQUALITY 3 skipped: DPI=\"1e99\" is not a positive number.\n"
                     "PREVQUALITY 4 skipped: JPEGQUALITY=\"best\" is not a whole number.\n"
                     "PREVQUALITY 5: JPEGQUALITY=\"9\" is outside 1 to 4; 4 is used.\n");
  EXPECT_EQ(Variants(), std::vector<std::string>{"1x1 72 dpi q3 -clamped"});
  // The tree keeps the attribute as the file spells it.
  EXPECT_EQ(Tree()->children[0].attributeNames[0].ToUTF8(), "xscale");
}

TEST_F(ConfigFile, OnlyUnusableVariantsGiveTheDefaults) {
  EXPECT_EQ(Load("<CONFIG><PREVQUALITY XSCALE='1'/></CONFIG>"),
            "PREVQUALITY 1 skipped: it has no YSCALE attribute.\n"
            "No usable PREVQUALITY; the default previews are made.\n");
  EXPECT_EQ(Variants(), kDefaults);
}

TEST_F(ConfigFile, MissingFileGivesBothAlertsAndNoTree) {
  Load("<CONFIG/>");
  std::filesystem::remove(fHome.dataDir() / "FolivoPref.xml");
  EXPECT_EQ(LoadWrittenFile(),
            "Could not create read stream for reading xml config file. Cannot continue.\n");
  EXPECT_EQ(AlertMessages(),
            (std::vector<std::string>{"0x122500kCURLDidNotDownloadXMLFile", "0x122500"}));
  EXPECT_EQ(Tree(), nullptr);
  EXPECT_TRUE(Variants().empty());
}

TEST_F(ConfigFile, MalformedFileGivesTheParseAlertAndNoTree) {
  Load("<CONFIG><PREVQUALITY/></CONFIG>");
  testing::internal::CaptureStderr();
  const std::string printed = Load("<CONFIG><PREVQUALITY></CONFIG>");
  // Standard output keeps its own lines; whoever mends the file learns where on standard error.
  EXPECT_EQ(printed, "Could not create IIDXMLDOMDocument. Cannot proceed.\n"
                     "Could not parse config file.\n");
  EXPECT_TRUE(testing::internal::GetCapturedStderr().starts_with(
      "layra: XML: XML error on line 1: Opening and ending tag mismatch: PREVQUALITY and "
      "CONFIG\n"));
  EXPECT_EQ(AlertMessages(), std::vector<std::string>{"0x122500"});
  EXPECT_EQ(Tree(), nullptr);
  EXPECT_TRUE(Variants().empty());
}

TEST_F(ConfigFile, SampleLoadsWithItsVariantsRulesAndDestination) {
  EXPECT_EQ(Load(ReadWholeFile(FOLIVOX_SAMPLE_CONFIG)), "");
  EXPECT_EQ(Variants(),
            (std::vector<std::string>{"0.25x0.25 72 dpi q0 -thumb", "1x1 96 dpi q2 -screen",
                                      "2x2 150 dpi q3 -print"}));
  ASSERT_TRUE(Tree());
  EXPECT_EQ(FindChildren(*Tree(), WideString("DOCNAME")).size(), 2u);

  ParsedNameFields range;
  ASSERT_TRUE(ParseNameWithRules(*Tree(), "08_12_05_005-008.lyd", range));
  EXPECT_EQ((std::vector{range.miniYear, range.month, range.day, range.firstPage, range.lastPage}),
            (std::vector<std::string>{"08", "12", "05", "005", "008"}));
  ParsedNameFields single;
  ASSERT_TRUE(ParseNameWithRules(*Tree(), "08_12_05_012.lyd", single));
  EXPECT_EQ((std::vector{single.day, single.firstPage, single.lastPage}),
            (std::vector<std::string>{"05", "012", ""}));

  const ConfigNode* destination = FindChild(*Tree(), WideString("GRABURL"));
  ASSERT_TRUE(destination);
  EXPECT_EQ(Base64Decode(destination->text.ToUTF8()), "ftp://folivox:s3cret@127.0.0.1:2121/pages");
}

} // namespace
