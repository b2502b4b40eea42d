// "Send" from end to end: what the FTP server receives, byte for byte, and
// what stays behind when something fails.

#include "PublishingSetup.h"
#include "TempDir.h"
#include "WholeFile.h"

#include "publish/Base64.h"
#include "publish/PendingBatches.h"
#include "publish/SendHistory.h"

#include <layra/host/Alerts.h>
#include <layra/host/Automation.h>
#include <layra/host/Progress.h>
#include <layra/host/RenderWorkers.h>
#include <platform/Identity.h>

#include <graphics/JpegCodec.h>
#include <graphics/PageScene.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <regex>
#include <sys/stat.h>
#include <thread>

namespace folivox::test {
namespace {

constexpr ActionID kSend{0x122511};
constexpr ActionID kSendUnlessMenuSent{0x122505};

std::string MacText() {
  const auto node = platform::SequentialUuidNode();
  char text[32];
  std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X\n", node[0], node[1], node[2],
                node[3], node[4], node[5]);
  return text;
}

std::vector<std::string> Matching(const std::vector<std::string>& paths,
                                  const std::string& pattern) {
  std::vector<std::string> found;
  for (const std::string& path : paths) {
    if (std::regex_match(path, std::regex(pattern)))
      found.push_back(path);
  }
  return found;
}

const std::vector<layra::AlertRecord>& Alerts() {
  return layra::Alerts::Instance().Log();
}

class ScopedUmask {
public:
  explicit ScopedUmask(mode_t mask) : fPrevious(::umask(mask)) {}
  ~ScopedUmask() { ::umask(fPrevious); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
  mode_t fPrevious;
};

class Send : public testing::Test {
protected:
  explicit Send(FtpTestServerOptions options = {}) : fSetup(std::move(options)) {}
  PublishingSetup fSetup;
};

TEST_F(Send, TwoPagesThreeVariantsArriveInOrderWithOneLogin) {
  ASSERT_TRUE(fSetup.Start());
  fSetup.OpenDocument("08_12_05_005-006.lyd", 2);
  testing::internal::CaptureStdout();
  fSetup.Send();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find(fSetup.ftp().password()), std::string::npos) << out;
  EXPECT_NE(out.find("ftp = 'ftp://folivox:***@127.0.0.1:"), std::string::npos) << out;

  const std::vector<std::string> stored = fSetup.ftp().storedPaths();
  ASSERT_EQ(stored.size(), 8u);
  const std::string page5 = "/pages/08_12_05/5/08_12_05\\.\\.005_-?\\d+";
  const std::string page6 = "/pages/08_12_05/6/08_12_05\\.\\.006_-?\\d+";
  const std::vector<std::string> order = {page5 + "-lowquality\\.jpg",
                                          page5 + "-medquality\\.jpg",
                                          page5 + "-highquality\\.jpg",
                                          page6 + "-lowquality\\.jpg",
                                          page6 + "-medquality\\.jpg",
                                          page6 + "-highquality\\.jpg",
                                          page5 + "\\.xml",
                                          page6 + "\\.xml"};
  for (std::size_t i = 0; i < order.size(); ++i)
    EXPECT_TRUE(std::regex_match(stored[i], std::regex(order[i]))) << stored[i];
  EXPECT_EQ(fSetup.ftp().loginCount(), 1);
  EXPECT_TRUE(fSetup.LeftInWorkingFolder().empty());
  EXPECT_TRUE(Alerts().empty());

  // The manifest names each preview with the size the JPEG really has.
  const std::string manifest = *fSetup.ftp().ReadFile(stored[6].substr(1));
  std::string expected = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r<root>\r<macaddress>" +
                         MacText() +
                         "</macaddress>\r<username>test user</username>\r<ready>false</ready>\r";
  const char* scales[] = {"0.5", "1", "2"};
  for (int j = 0; j < 3; ++j) {
    const std::string jpeg = *fSetup.ftp().ReadFile(stored[static_cast<std::size_t>(j)].substr(1));
    const auto size = layra::graphics::ReadJpegSize(
        reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
    ASSERT_TRUE(size);
    const std::string name = stored[static_cast<std::size_t>(j)].substr(stored[0].rfind('/') + 1);
    expected += std::string("\t<preview xscale=\"") + scales[j] + "\" yscale=\"" + scales[j] +
                "\" width=\"" + std::to_string(size->width) + "\" height=\"" +
                std::to_string(size->height) + "\">" + name + "</preview>\r";
  }
  expected += "</root>";
  EXPECT_EQ(manifest, expected);
  EXPECT_NE(manifest.find("width=\"306\" height=\"396\""), std::string::npos);
}

TEST_F(Send, PagesTickedInThePanelAreReadyInTheirManifests) {
  ASSERT_TRUE(fSetup.Start());
  layra::Automation user;
  ASSERT_EQ(user.ShowPalette("Folivox").error(), "");
  fSetup.OpenDocument("08_12_05_005-008.lyd", 4);
  const layra::Result<std::string> panel = user.Dump("Folivox");
  ASSERT_EQ(panel.error(), "");
  for (const char* number : {"\"5\"", "\"6\"", "\"7\"", "\"8\""})
    EXPECT_NE(panel.value().find(number), std::string::npos) << panel.value();
  ASSERT_EQ(user.ToggleRow("#0x12250c", 1).error(), "");
  ASSERT_EQ(user.ToggleRow("#0x12250c", 3).error(), "");
  ASSERT_EQ(user.Press("#0x122527").error(), ""); // the panel's send button

  const std::vector<std::string> manifests =
      Matching(fSetup.ftp().storedPaths(), "/pages/08_12_05/\\d/.*\\.xml");
  ASSERT_EQ(manifests.size(), 4u);
  const char* ready[] = {"true", "false", "true", "false"};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string manifest = *fSetup.ftp().ReadFile(manifests[i].substr(1));
    EXPECT_NE(manifest.find(std::string("<ready>") + ready[i] + "</ready>"), std::string::npos)
        << manifests[i];
  }
}

TEST_F(Send, PageRangesNameFoldersAndFiles) {
  ConfigurationText thumbnailsOnly;
  thumbnailsOnly.variants = "  <PREVQUALITY XSCALE=\"0.25\" YSCALE=\"0.25\" DPI=\"72\" "
                            "JPEGQUALITY=\"1\" STRING=\"-thumb\"/>\n";
  ASSERT_TRUE(fSetup.Start(thumbnailsOnly));
  fSetup.OpenDocument("08_12_05_005-008.lyd", 4);
  fSetup.Send();
  fSetup.OpenDocument("08_12_05_012.lyd", 1);
  fSetup.Send();
  fSetup.OpenDocument("08_12_05_1234.lyd", 1);
  fSetup.Send();
  const auto stored = fSetup.ftp().storedPaths();
  ASSERT_EQ(stored.size(), 4u * 2 + 2 + 2);
  for (int page : {5, 6, 7, 8})
    EXPECT_EQ(Matching(stored, "/pages/08_12_05/" + std::to_string(page) + "/08_12_05\\.\\.00" +
                                   std::to_string(page) + "_-?\\d+(-thumb\\.jpg|\\.xml)")
                  .size(),
              2u)
        << page;
  EXPECT_EQ(Matching(stored, "/pages/08_12_05/12/08_12_05\\.\\.012_.*").size(), 2u);
  EXPECT_EQ(Matching(stored, "/pages/08_12_05/1234/08_12_05\\.\\.1234_.*").size(), 2u);
  EXPECT_EQ(fSetup.ftp().loginCount(), 3);
}

TEST_F(Send, FoldersAreWalkedAndMadeWhereMissingUnderAnEncodedAddress) {
  ConfigurationText nested;
  nested.folder = "/issue%20pages/today";
  ASSERT_TRUE(fSetup.Start(nested));
  fSetup.OpenDocument("08_12_05_005-006.lyd", 2);
  fSetup.Send();
  const std::size_t firstSend = fSetup.ftp().commands().size();
  fSetup.Send();
  EXPECT_TRUE(Alerts().empty());
  EXPECT_EQ(Matching(fSetup.ftp().storedPaths(), "/issue pages/today/08_12_05/[56]/.*").size(),
            16u);
  const auto commands = fSetup.ftp().commands();
  // The server is walked one folder at a time and asked to make only what it lacks; a file
  // is stored by its bare name.
  EXPECT_EQ(
      Matching(commands, "MKD .*"),
      (std::vector<std::string>{"MKD issue pages", "MKD today", "MKD 08_12_05", "MKD 5", "MKD 6"}));
  EXPECT_TRUE(Matching({commands.begin() + firstSend, commands.end()}, "MKD .*").empty());
  EXPECT_TRUE(Matching(commands, "STOR .*/.*").empty());
  const std::vector<std::string> walked = Matching(commands, "(CWD|MKD) .*");
  const std::vector<std::string> firstWalk = {
      "CWD issue pages", "MKD issue pages", "CWD issue pages", "CWD today",
      "MKD today",       "CWD today",       "CWD 08_12_05",    "MKD 08_12_05",
      "CWD 08_12_05",    "CWD 5",           "MKD 5",           "CWD 5"};
  ASSERT_GE(walked.size(), firstWalk.size());
  EXPECT_EQ(std::vector<std::string>(walked.begin(), walked.begin() + 12), firstWalk);
}

TEST_F(Send, FolderThatCannotBeMadeFailsTheUpload) {
  ConfigurationText blocked;
  blocked.folder = "/taken";
  ASSERT_TRUE(fSetup.Start(blocked));
  WriteWholeFile(fSetup.ftp().root() / "taken", "a file where the folder should be");
  fSetup.OpenDocument("08_12_05_012.lyd", 1);
  fSetup.Send();
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_NE(Alerts()[0].message.find(" Error: Access denied to remote resource"), std::string::npos)
      << Alerts()[0].message;
  EXPECT_EQ(fSetup.LeftInWorkingFolder().size(), 4u);
}

// A rule that takes the month as free text, so that a name can carry any character there.
const char* const kFreeMonthRule = "  <DOCNAME>\n"
                                   "    <REGEX>\\d\\d_.*_\\d\\d_\\d+-\\d+\\.lyd</REGEX>\n"
                                   "    <MINIYEAR>(\\d\\d)_</MINIYEAR>\n"
                                   "    <MONTH>\\d\\d_(.*)_\\d\\d_\\d+-</MONTH>\n"
                                   "    <DAY>.*_(\\d\\d)_\\d+-</DAY>\n"
                                   "    <PAGE>.*_(\\d+)-\\d+\\.lyd</PAGE>\n"
                                   "    <XPAGE>.*-(\\d+)\\.lyd</XPAGE>\n"
                                   "  </DOCNAME>\n";

TEST_F(Send, NamePiecesArriveAsWrittenOrAreRefused) {
  ConfigurationText freeMonth;
  freeMonth.variants = "  <PREVQUALITY XSCALE=\"0.25\" YSCALE=\"0.25\" DPI=\"72\" "
                       "JPEGQUALITY=\"1\" STRING=\"-thumb\"/>\n";
  freeMonth.docName = kFreeMonthRule;
  ASSERT_TRUE(fSetup.Start(freeMonth));
  struct Case {
    std::string month;
    bool refused;
  };
  const Case cases[] = {{"x?y", false},        {"x#y", false}, {"%41", false}, {"a b+c", false},
                        {"%2F..%2Fout", true}, {"..", true},   {"a\\b", true}, {"a\tb", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.month);
    layra::Alerts::Instance().ClearLog();
    const std::size_t before = fSetup.ftp().storedPaths().size();
    fSetup.OpenDocument("08_" + c.month + "_05_005-005.lyd", 1);
    fSetup.Send();
    EXPECT_TRUE(fSetup.LeftInWorkingFolder().empty());
    const std::vector<std::string> stored = fSetup.ftp().storedPaths();
    if (c.refused) {
      ASSERT_EQ(Alerts().size(), 1u);
      EXPECT_NE(Alerts()[0].message.find("Nothing was exported or sent."), std::string::npos);
      EXPECT_EQ(stored.size(), before);
      continue;
    }
    EXPECT_TRUE(Alerts().empty());
    ASSERT_EQ(stored.size(), before + 2);
    const std::string folder = "/pages/08_" + c.month + "_05/5/";
    const std::string preview = stored[before].substr(folder.size());
    EXPECT_EQ(stored[before].substr(0, folder.size()), folder);
    EXPECT_TRUE(preview.starts_with("08_" + c.month + "_05..005_")) << preview;
    ASSERT_TRUE(fSetup.ftp().ReadFile(stored[before].substr(1)));
    const auto manifest = fSetup.ftp().ReadFile(stored[before + 1].substr(1));
    ASSERT_TRUE(manifest);
    EXPECT_NE(manifest->find(">" + preview + "</preview>"), std::string::npos) << *manifest;
  }
}

TEST_F(Send, MenuSendThenHiddenActionSendsOnceAndAgainAfterwards) {
  ASSERT_TRUE(fSetup.Start());
  fSetup.OpenDocument("08_12_05_012.lyd", 1);
  EXPECT_TRUE(fSetup.host().PerformAction(kSend));
  EXPECT_TRUE(fSetup.host().PerformAction(kSendUnlessMenuSent));
  EXPECT_EQ(fSetup.ftp().storedPaths().size(), 4u);
  EXPECT_TRUE(fSetup.host().PerformAction(kSendUnlessMenuSent));
  EXPECT_EQ(fSetup.ftp().storedPaths().size(), 8u);
}

TEST_F(Send, GrabUrlWithoutLoginOrNotFtpExportsNothing) {
  // A local folder a file:// address could fill: the page's folder is there already.
  const TempDir local;
  const std::filesystem::path outside = local.path() / "in@box";
  const std::filesystem::path pageFolder = outside / "pages" / "08_12_05" / "12";
  ASSERT_TRUE(std::filesystem::create_directories(pageFolder));
  const std::string noLogin = "the configuration's GRABURL has no login";
  const std::string notFtp = "the configuration's GRABURL is no ftp:// address";
  for (const auto& [grabUrl, why] : std::vector<std::pair<std::string, std::string>>{
           {"ftp://127.0.0.1:1/pages", noLogin},
           {"file://" + outside.string() + "/pages", notFtp},
           {"http://u:p@127.0.0.1:1/pages", notFtp},
           {"u:p@127.0.0.1:1/pages", notFtp},
           {"gopher://u:p@127.0.0.1:1/pages", notFtp}}) {
    SCOPED_TRACE(grabUrl);
    PublishingSetup setup;
    ASSERT_TRUE(setup.Start(ConfigurationText{.grabUrl = grabUrl}));
    setup.OpenDocument("08_12_05_012.lyd", 1);
    setup.Send();
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_NE(Alerts()[0].message.find("properly formatted GRABURL"), std::string::npos);
    ASSERT_FALSE(SendHistory().empty());
    EXPECT_EQ(SendHistory().back().error, why);
    EXPECT_TRUE(setup.LeftInWorkingFolder().empty());
    EXPECT_TRUE(std::filesystem::is_empty(pageFolder));
  }
  // Without a GRABURL the download is no configuration at all, and nothing can be sent.
  PublishingSetup setup;
  ASSERT_TRUE(setup.Start(ConfigurationText{.withGrabUrl = false}));
  ASSERT_FALSE(Alerts().empty());
  EXPECT_NE(Alerts().back().message.find("Could not download the config file"), std::string::npos);
  layra::Alerts::Instance().ClearLog();
  setup.OpenDocument("08_12_05_012.lyd", 1);
  setup.Send();
  EXPECT_TRUE(Alerts().empty());
  EXPECT_TRUE(setup.LeftInWorkingFolder().empty());
  EXPECT_TRUE(setup.ftp().storedPaths().empty());
}

TEST_F(Send, RangeBeyondTheDocumentIsRefusedWithOneAlert) {
  ASSERT_TRUE(fSetup.Start());
  for (const char* name :
       {"08_12_05_005-008.lyd", "08_12_05_001-999.lyd", "08_12_05_000-2147483647.lyd"}) {
    SCOPED_TRACE(name);
    layra::Alerts::Instance().ClearLog();
    fSetup.OpenDocument(name, 2);
    fSetup.Send();
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_NE(Alerts()[0].message.find("Could not export page preview"), std::string::npos);
    EXPECT_TRUE(fSetup.LeftInWorkingFolder().empty());
  }
  EXPECT_TRUE(fSetup.ftp().storedPaths().empty());
}

// "Reload configuration" takes a configuration changed on the server at once, and when the
// download fails asks about the earlier copy as the start-up does.
TEST_F(Send, ReloadConfigurationTakesAChangedConfigurationNowAndAsksAsAtStart) {
  constexpr ActionID kReload{0x122515};
  ASSERT_TRUE(fSetup.Start());
  fSetup.OpenDocument("08_12_05_012.lyd", 1);
  ASSERT_TRUE(
      fSetup.http().PutFile("FolivoPref.xml", fSetup.ConfigurationXml({.folder = "/other"})));
  layra::ClearResults();
  EXPECT_TRUE(fSetup.host().PerformAction(kReload));
  ASSERT_EQ(layra::Results().size(), 1u);
  EXPECT_EQ(layra::Results()[0].line, "Configuration reloaded: 3 preview variants");
  fSetup.Send();
  ASSERT_EQ(fSetup.ftp().storedPaths().size(), 4u);
  for (const std::string& path : fSetup.ftp().storedPaths())
    EXPECT_TRUE(path.starts_with("/other/")) << path;
  EXPECT_TRUE(Alerts().empty());

  std::filesystem::remove(fSetup.http().root() / "FolivoPref.xml");
  EXPECT_TRUE(fSetup.host().PerformAction(kReload));
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_NE(Alerts()[0].message.find("a config file from a previous instance has been found"),
            std::string::npos)
      << Alerts()[0].message;
}

class SendWithThirdUploadFailing : public Send {
protected:
  SendWithThirdUploadFailing() : Send(FtpTestServerOptions{.failStor = 3, .failCode = 552}) {}
};

TEST_F(SendWithThirdUploadFailing, KeepsWhatWasNotSentAndTheNextSendStartsAfresh) {
  ASSERT_TRUE(fSetup.Start());
  fSetup.OpenDocument("08_12_05_005-006.lyd", 2);
  fSetup.Send();
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].message.rfind("Folivox 1.0.2(10308):\nCould not initialize CURL. Please "
                                      "check your preferences XML file. Error: ",
                                      0),
            0u);
  EXPECT_EQ(Alerts()[0].buttons, std::vector<std::string>{"OK"});
  const auto left = fSetup.LeftInWorkingFolder();
  EXPECT_EQ(left.size(), 6u);
  EXPECT_EQ(Matching(left, ".*\\.xml").size(), 2u);
  EXPECT_EQ(Matching(left, ".*005_.*-highquality\\.jpg").size(), 1u);

  fSetup.Send();
  EXPECT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(fSetup.ftp().loginCount(), 2);
  // Stored: two files of the first send, the failed one counted by the server, then eight;
  // the first send's leftovers are obsolete now, never uploaded, and gone.
  EXPECT_EQ(fSetup.ftp().storedPaths().size(), 3u + 8u);
  EXPECT_TRUE(fSetup.LeftInWorkingFolder().empty());
  EXPECT_TRUE(OpenBatches().empty());
  EXPECT_EQ(BatchNote(SendHistory().at(0)), "unsent files superseded by a later send");
}

class SendRefused : public Send {
protected:
  SendRefused() : Send(FtpTestServerOptions{.refuseLogin = true}) {}
};

TEST_F(SendRefused, ReportsTheRefusalAndDeletesNothingAndKeepsItFromOtherUsers) {
  // What the working folder holds carries the FTP login or shows unpublished pages: it is the
  // user's alone whatever the umask, also where an earlier run left it readable. The folder
  // itself may be shared with other programs and keeps its mode.
  const ScopedUmask permissive(0);
  for (const char* name : {"FolivoPref.xml", "FolivoPref_.xml"}) {
    ASSERT_TRUE(WriteWholeFile(fSetup.workingFolder() / name, "<CONFIG/>"));
    std::filesystem::permissions(fSetup.workingFolder() / name, std::filesystem::perms(0644));
  }
  const unsigned folderMode = PermissionBits(fSetup.workingFolder());
  ASSERT_TRUE(fSetup.Start());
  fSetup.OpenDocument("08_12_05_012.lyd", 1);
  fSetup.Send();
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_NE(Alerts()[0].message.find("Error: Login denied"), std::string::npos)
      << Alerts()[0].message;
  std::vector<std::string> left = fSetup.LeftInWorkingFolder();
  EXPECT_EQ(left.size(), 4u);
  left.insert(left.end(), {"FolivoPref.xml", "FolivoPref_.xml"});
  for (const std::string& name : left)
    EXPECT_EQ(PermissionBits(fSetup.workingFolder() / name), 0600u) << name;
  EXPECT_EQ(PermissionBits(fSetup.workingFolder()), folderMode);
}

class SendWithEncodedLogin : public Send {
protected:
  // Characters that must be percent-encoded in a URL's login, and are in GRABURL.
  SendWithEncodedLogin()
      : Send(FtpTestServerOptions{.user = "jan@news", .password = "p@ss:/%#?w 1"}) {}
};

TEST_F(SendWithEncodedLogin, LogsInWithTheDecodedLogin) {
  ASSERT_TRUE(fSetup.Start());
  fSetup.OpenDocument("08_12_05_012.lyd", 1);
  testing::internal::CaptureStdout();
  fSetup.Send();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(Alerts().empty()) << Alerts().front().message;
  EXPECT_EQ(fSetup.ftp().storedPaths().size(), 4u);
  EXPECT_EQ(fSetup.ftp().loginCount(), 1);
  EXPECT_TRUE(fSetup.LeftInWorkingFolder().empty());
  EXPECT_NE(out.find("ftp = 'ftp://jan%40news:***@127.0.0.1:"), std::string::npos) << out;
}

TEST_F(Send, ServerThatIsDownIsReported) {
  ASSERT_TRUE(fSetup.Start());
  fSetup.OpenDocument("08_12_05_012.lyd", 1);
  fSetup.ftp().Stop();
  fSetup.Send();
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_NE(Alerts()[0].message.find("Error: Couldn't connect to server"), std::string::npos)
      << Alerts()[0].message;
}

class SendStalled : public Send {
protected:
  SendStalled() : Send(FtpTestServerOptions{.stall = true}) {}
};

TEST_F(SendStalled, IsBoundedByTheTimeOuts) {
  ASSERT_TRUE(fSetup.Start());
  fSetup.OpenDocument("08_12_05_012.lyd", 1);
  const auto start = std::chrono::steady_clock::now();
  fSetup.Send();
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_NE(Alerts()[0].message.find("Timeout"), std::string::npos) << Alerts()[0].message;
  // One transfer time-out (30 s) ended the send; a second one would double it. The margin
  // absorbs a loaded machine.
  EXPECT_LT(seconds.count(), 2 * 30);
}

// What one send left on the server, with the time stamps in file names blanked out.
struct SentFiles {
  std::vector<std::string> commands;
  std::vector<std::string> stored;
  std::vector<std::string> bytes;
  std::size_t alerts = 0;
  friend bool operator==(const SentFiles&, const SentFiles&) = default;
};

std::string WithoutTimeStamp(const std::string& text) {
  static const std::regex stamp("(\\.\\.\\d{3,}_)-?\\d+");
  return std::regex_replace(text, stamp, "$1T");
}

SentFiles SendAndCollect(PublishingSetup& setup) {
  const std::size_t commandsBefore = setup.ftp().commands().size();
  const std::size_t storedBefore = setup.ftp().storedPaths().size();
  layra::Alerts::Instance().ClearLog();
  setup.Send();
  SentFiles sent;
  const auto commands = setup.ftp().commands();
  for (std::size_t i = commandsBefore; i < commands.size(); ++i)
    sent.commands.push_back(WithoutTimeStamp(commands[i]));
  const auto stored = setup.ftp().storedPaths();
  for (std::size_t i = storedBefore; i < stored.size(); ++i) {
    sent.stored.push_back(WithoutTimeStamp(stored[i]));
    const std::string bytes = setup.ftp().ReadFile(stored[i].substr(1)).value_or("missing");
    // A manifest names its previews.
    sent.bytes.push_back(stored[i].ends_with(".xml") ? WithoutTimeStamp(bytes) : bytes);
  }
  sent.alerts = Alerts().size();
  return sent;
}

struct WorkerCount {
  explicit WorkerCount(unsigned count) { layra::SetRenderWorkerCount(count); }
  ~WorkerCount() { layra::SetRenderWorkerCount(0); }
};

TEST_F(Send, ManyRenderWorkersSendWhatOneSends) {
  ASSERT_TRUE(fSetup.Start());
  const auto file = fSetup.home().path() / "08_12_05_005-008.lyd";
  std::filesystem::copy_file(SAMPLES_DIR "/08_12_05_005-008.lyd", file);
  ASSERT_EQ(fSetup.host().OpenDocument(file).error(), "");
  fSetup.Send(); // makes the folders, which later sends only walk
  SentFiles one;
  {
    const WorkerCount workers(1);
    one = SendAndCollect(fSetup);
  }
  ASSERT_EQ(one.stored.size(), 4u * 3 + 4);
  EXPECT_EQ(one.alerts, 0u);
  for (unsigned count : {0u, 3u}) {
    const WorkerCount workers(count);
    EXPECT_TRUE(SendAndCollect(fSetup) == one) << count << " workers";
  }
}

// Smaller than its frames at every preview scale, so each preview of each page draws the same
// whole decoded picture, shared by every worker at once.
std::string PictureElement(const layra::graphics::Rect& frame, layra::graphics::Color colour) {
  layra::graphics::Raster picture{48, 32, 48 * 4, std::vector<unsigned char>(48 * 32 * 4)};
  for (std::size_t i = 0; i < picture.pixels.size(); i += 4) {
    const auto x = static_cast<double>(i / 4 % 48) / 48;
    picture.pixels[i] = static_cast<unsigned char>(255 * colour.b * x);
    picture.pixels[i + 1] = static_cast<unsigned char>(255 * colour.g);
    picture.pixels[i + 2] = static_cast<unsigned char>(255 * colour.r * (1 - x));
  }
  const auto jpeg = layra::graphics::EncodeJpeg(picture, 2, nullptr).value();
  return "<image left=\"" + std::to_string(frame.left) + "\" top=\"" + std::to_string(frame.top) +
         "\" right=\"" + std::to_string(frame.right) + "\" bottom=\"" +
         std::to_string(frame.bottom) + "\" format=\"jpeg\">" +
         Base64Encode(std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size())) +
         "</image>";
}

// A whole issue at once: 64 alike pages of pictures through every render worker, at the sample
// configuration's resolutions, where frames fall between pixels. The thread-sanitizer build runs
// it too, where anything the workers share shows as a race.
TEST_F(Send, SixtyFourPagesOfPicturesThroughAllWorkersArriveAlike) {
  ConfigurationText configuration;
  configuration.variants =
      "  <PREVQUALITY XSCALE=\"0.25\" YSCALE=\"0.25\" DPI=\"72\" JPEGQUALITY=\"1\" "
      "STRING=\"-low\"/>\n"
      "  <PREVQUALITY XSCALE=\"1\" YSCALE=\"1\" DPI=\"96\" JPEGQUALITY=\"3\" STRING=\"-med\"/>\n"
      "  <PREVQUALITY XSCALE=\"2\" YSCALE=\"2\" DPI=\"150\" JPEGQUALITY=\"4\" STRING=\"-high\"/>\n";
  ASSERT_TRUE(fSetup.Start(configuration));
  const std::string page = "  <page width=\"612\" height=\"792\">" +
                           PictureElement({36.5, 36.5, 575.5, 395.5}, {1, 0.2, 0.8}) +
                           PictureElement({36.5, 420.5, 299.5, 755.5}, {0.1, 0.9, 0.3}) +
                           PictureElement({320.5, 420.5, 575.5, 755.5}, {1, 0.2, 0.8}) +
                           "</page>\n";
  std::string text = "<?xml version=\"1.0\"?>\n<layra-document version=\"1\">\n";
  for (int i = 0; i < 64; ++i)
    text += page;
  const auto file = fSetup.home().path() / "08_12_05_001-064.lyd";
  std::ofstream(file) << text << "</layra-document>\n";
  ASSERT_EQ(fSetup.host().OpenDocument(file).error(), "");
  // At least four, so that a machine of few cores still renders pages side by side.
  const WorkerCount workers(std::max(4u, std::thread::hardware_concurrency()));
  fSetup.Send();
  EXPECT_TRUE(Alerts().empty());
  const std::vector<std::string> stored = fSetup.ftp().storedPaths();
  ASSERT_EQ(stored.size(), 64u * 3 + 64);
  for (const char* variant : {"low", "med", "high"}) {
    const std::vector<std::string> previews =
        Matching(stored, ".*-" + std::string(variant) + "\\.jpg");
    ASSERT_EQ(previews.size(), 64u) << variant;
    const auto first = fSetup.ftp().ReadFile(previews[0].substr(1));
    for (const std::string& preview : previews)
      EXPECT_EQ(fSetup.ftp().ReadFile(preview.substr(1)), first) << preview;
  }
}

TEST_F(Send, PageThatCannotBeRenderedAmongManyWorkersUploadsNothing) {
  ConfigurationText variants;
  for (const char* scale : {"0.25", "0.5", "3"})
    variants.variants += std::string("  <PREVQUALITY XSCALE=\"") + scale + "\" YSCALE=\"" + scale +
                         "\" DPI=\"72\" JPEGQUALITY=\"1\" STRING=\"-" + scale + "\"/>\n";
  ASSERT_TRUE(fSetup.Start(variants));
  // Page 7 is too wide for the largest preview, and only for that one.
  std::string text = "<?xml version=\"1.0\"?>\n<layra-document version=\"1\">\n";
  for (const char* width : {"612", "612", "12000", "612"})
    text += std::string("  <page width=\"") + width +
            "\" height=\"100\"><rectangle left=\"10\" top=\"10\" right=\"300\" "
            "bottom=\"90\" fill=\"#336699\"/></page>\n";
  text += "</layra-document>\n";
  const auto file = fSetup.home().path() / "08_12_05_005-008.lyd";
  std::ofstream(file) << text;
  ASSERT_EQ(fSetup.host().OpenDocument(file).error(), "");
  const WorkerCount workers(3);
  fSetup.Send();
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_NE(Alerts()[0].message.find("Could not export page preview"), std::string::npos);
  EXPECT_TRUE(fSetup.ftp().commands().empty());
  // A send that ends before its upload leaves nothing: sending again makes the files anew.
  EXPECT_TRUE(fSetup.LeftInWorkingFolder().empty());
  EXPECT_TRUE(OpenBatches().empty());
}

} // namespace
} // namespace folivox::test
