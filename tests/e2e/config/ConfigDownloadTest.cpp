// The configuration download at start-up, through the real plug-in loaded by the host, against
// a real HTTP server.

#include "TempHome.h"
#include "TestServers.h"
#include "prefs/ICommonPreferenceData.h"
#include "publish/UrlPassword.h"

#include <layra/IApplication.h>
#include <layra/IPanelMgr.h>
#include <layra/ISession.h>
#include <layra/host/Host.h>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using folivox::test::HttpTestServer;
using folivox::test::HttpTestServerOptions;
using folivox::test::ReadWholeFile;
using folivox::test::WriteWholeFile;

constexpr ActionID kAcquireConfiguration{0x122506};
constexpr WidgetID kPagePanel{0x122500};
// Loading it shows on standard output, where its JPEG quality is brought into range.
const std::string kServedConfiguration =
    "<CONFIG><PREVQUALITY XSCALE='1' YSCALE='1' DPI='72' JPEGQUALITY='9' STRING='-a'/>"
    "<GRABURL>ZnRwOi8vdTpwQGZ0cC5leGFtcGxlL3BhZ2Vz</GRABURL></CONFIG>";
const std::string kServedConfigurationLoaded = "JPEGQUALITY=\"9\" is outside 1 to 4";

struct Shown {
  std::string message;
  std::vector<std::string> buttons;
  int icon;
  bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& alert, std::ostream* out) {
  *out << "{\"" << alert.message << "\", " << testing::PrintToString(alert.buttons) << ", "
       << alert.icon << "}";
}

// The text the user sees for a string-table key, from the tables of the plug-in the running
// host loaded.
std::string Text(const char* key, const std::string& filler = "") {
  PMString text(key);
  text.Translate();
  std::string shown = text.GetUTF8String();
  if (const std::size_t at = shown.find("%s"); at != std::string::npos)
    shown.replace(at, 2, filler);
  return shown;
}

Shown CouldNotDownload() {
  return {Text("0x122500kCURLDidNotDownloadXMLFile"), {"OK"}, 1};
}

class ConfigDownload : public testing::Test {
protected:
  void SetUp() override { layra::Alerts::Instance().ClearLog(); }

  std::unique_ptr<layra::Host> StartHost(bool activeContext = true) {
    auto host = layra::Host::Create(layra::HostOptions{fHome.configDir() / "layra",
                                                       {FOLIVOX_PLUGIN_DIR},
                                                       1,
                                                       layra::AlertAnswer::Default,
                                                       activeContext})
                    .value();
    host->Start();
    return host;
  }

  // Stores the address in a host that acquires nothing at start, as a previous run would have.
  void StoreAddress(const std::string& address) {
    auto host = StartHost(false);
    InterfacePtr<ICommonPreferenceData> store(static_cast<ICommonPreferenceData*>(
        host->Workspace().Instantiate(IID_ICOMMONPREFERENCEDATA)));
    ASSERT_TRUE(store);
    store->SetValue(PMString("FolivoHTTP"), PMString(address));
    ASSERT_TRUE(host->Shutdown());
  }

  // Starts a host, which acquires the configuration, and keeps it running; what it printed.
  std::string StartWithAddress(const std::string& address) {
    StoreAddress(address);
    layra::Alerts::Instance().ClearLog();
    testing::internal::CaptureStdout();
    fHost = StartHost();
    return testing::internal::GetCapturedStdout();
  }

  static std::vector<Shown> Alerts() {
    std::vector<Shown> shown;
    for (const layra::AlertRecord& alert : layra::Alerts::Instance().Log())
      shown.push_back({alert.message, alert.buttons, alert.icon});
    return shown;
  }

  std::filesystem::path File(const char* name) const { return fHome.dataDir() / name; }

  folivox::test::TempHome fHome;
  std::unique_ptr<layra::Host> fHost;
};

TEST_F(ConfigDownload, DownloadsOncePerRunWithTheLoginOfTheAddress) {
  HttpTestServer server(HttpTestServerOptions{.auth = "folivox:s3cret"});
  ASSERT_TRUE(server.PutFile("FolivoPref.xml", kServedConfiguration));
  ASSERT_TRUE(server.Start());
  const std::string printed = StartWithAddress(
      "http://folivox:s3cret@127.0.0.1:" + std::to_string(server.port()) + "/FolivoPref.xml");

  EXPECT_NE(printed.find(kServedConfigurationLoaded), std::string::npos) << printed;
  EXPECT_EQ(Alerts(), std::vector<Shown>{});
  EXPECT_EQ(ReadWholeFile(File("FolivoPref.xml")), kServedConfiguration);
  EXPECT_EQ(server.authorizations(), std::vector<std::string>{"Basic Zm9saXZveDpzM2NyZXQ="});
  InterfacePtr<IApplication> application(GetExecutionContextSession()->QueryApplication());
  InterfacePtr<IPanelMgr> panels(application->QueryPanelManager());
  EXPECT_TRUE(panels->IsPanelWithWidgetIDShown(kPagePanel));

  testing::internal::CaptureStdout();
  EXPECT_TRUE(fHost->PerformAction(kAcquireConfiguration));
  // Only the prologue's six lines about the age of the cache date; nothing of a download.
  const std::string again = testing::internal::GetCapturedStdout();
  EXPECT_EQ(again.rfind("Cache date = [", 0), 0u) << again;
  EXPECT_EQ(std::count(again.begin(), again.end(), '\n'), 6) << again;
  EXPECT_EQ(server.requestCount(), 1);
  EXPECT_EQ(Alerts(), std::vector<Shown>{});
}

TEST_F(ConfigDownload, ACopyThatFailsIsReportedOnStandardErrorNotAmongTheDiagnostics) {
  HttpTestServer server;
  ASSERT_TRUE(server.PutFile("FolivoPref.xml", kServedConfiguration));
  ASSERT_TRUE(server.Start());
  // A folder where the copy goes: it cannot be replaced by a file.
  std::filesystem::create_directories(File("FolivoPref.xml") / "in the way");
  testing::internal::CaptureStderr();
  const std::string printed =
      StartWithAddress("http://127.0.0.1:" + std::to_string(server.port()) + "/FolivoPref.xml");
  const std::string reported = testing::internal::GetCapturedStderr();
  EXPECT_EQ(printed.find("Could not copy"), std::string::npos) << printed;
  EXPECT_NE(reported.find("Could not copy \"" + File("FolivoPref_.xml").string() + "\" over \"" +
                          File("FolivoPref.xml").string() + "\".\n"),
            std::string::npos)
      << reported;
}

TEST_F(ConfigDownload, FailureWithoutAnOldCopyReportsLibcurlsReasonOnce) {
  HttpTestServer server(HttpTestServerOptions{.status = 500});
  ASSERT_TRUE(server.Start());
  StartWithAddress(server.url("/FolivoPref.xml"));

  const Shown failed{Text("0x122500kCURLInitFailed") +
                         " Error: " + curl_easy_strerror(CURLE_HTTP_RETURNED_ERROR),
                     {"OK"},
                     3};
  EXPECT_EQ(Alerts(), (std::vector<Shown>{failed, CouldNotDownload()}));
  EXPECT_FALSE(std::filesystem::exists(File("FolivoPref.xml")));

  EXPECT_TRUE(fHost->PerformAction(kAcquireConfiguration));
  EXPECT_EQ(server.requestCount(), 1);
  EXPECT_EQ(Alerts().size(), 2u);
}

class OldCopy : public ConfigDownload {
protected:
  // A copy from an earlier run, whose loading shows on standard output, beside what an
  // interrupted transfer left in the download file.
  void SetUp() override {
    ConfigDownload::SetUp();
    ASSERT_TRUE(WriteWholeFile(File("FolivoPref.xml"), kOldCopy));
    ASSERT_TRUE(WriteWholeFile(File("FolivoPref_.xml"), "<CONFIG><PREVQ"));
    ASSERT_TRUE(fServer.Start());
    fAddress = "http://folivox:s3cret@127.0.0.1:" + std::to_string(fServer.port()) + "/missing.xml";
  }

  // The question shows the address with its password as the preferences panel shows it.
  Shown Question() const {
    return Question("http://folivox:" + std::string(kMaskedUrlPassword) +
                    "@127.0.0.1:" + std::to_string(fServer.port()) + "/missing.xml");
  }
  static Shown Question(const std::string& shownAddress) {
    return {Text("0x122500kCURLInitFailedButFileExistFromPreviousIntance", shownAddress),
            {"Yes", "No"},
            4};
  }

  const std::string kOldCopy = "<CONFIG><PREVQUALITY XSCALE='1' YSCALE='1'/></CONFIG>";
  const std::string kOldCopyLoaded = "PREVQUALITY 1 skipped: it has no DPI attribute.\n";
  HttpTestServer fServer;
  std::string fAddress;
};

TEST_F(OldCopy, YesLoadsTheOldCopyNeverTheLeftOverDownload) {
  layra::Alerts::Instance().QueueAnswers({1});
  const std::string printed = StartWithAddress(fAddress);
  EXPECT_NE(printed.find(kOldCopyLoaded), std::string::npos) << printed;
  EXPECT_EQ(Alerts(), std::vector<Shown>{Question()});
}

TEST_F(OldCopy, NoIsFollowedByCouldNotDownloadAndTheCopyStaysIntact) {
  layra::Alerts::Instance().QueueAnswers({2});
  EXPECT_EQ(StartWithAddress(fAddress).find(kOldCopyLoaded), std::string::npos);
  EXPECT_EQ(fServer.requestLines(), std::vector<std::string>{"GET /missing.xml HTTP/1.1"});
  EXPECT_EQ(Alerts(), (std::vector<Shown>{Question(), CouldNotDownload()}));
  EXPECT_EQ(ReadWholeFile(File("FolivoPref.xml")), kOldCopy);
}

TEST_F(OldCopy, AnswersThatAreNoConfigurationKeepItAndAsk) {
  std::string bytes(4096, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(i * 7919 % 251);
  const struct {
    std::string body;
    int status;
  } answers[] = {{kServedConfiguration, 302},
                 {"<!DOCTYPE html><html><body><p>Please log in<br></body></html>", 200},
                 // Well-formed, but no configuration: its root has no GRABURL child.
                 {"<html><body>Please log in</body></html>", 200},
                 {"<html><body><GRABURL>Zm9v</GRABURL></body></html>", 200},
                 {"", 200},
                 {bytes, 200},
                 {"<CONFIG>" + std::string(17u << 20, ' ') + "</CONFIG>", 200}};
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer.body.substr(0, 40) + " " + std::to_string(answer.status));
    ASSERT_TRUE(WriteWholeFile(fHome.path() / "answer", answer.body));
    HttpTestServer server({.bodyFile = fHome.path() / "answer", .status = answer.status});
    ASSERT_TRUE(server.Start());
    fHost.reset();
    layra::Alerts::Instance().QueueAnswers({2});
    StartWithAddress(server.url("/FolivoPref.xml"));
    EXPECT_EQ(Alerts(),
              (std::vector<Shown>{Question(server.url("/FolivoPref.xml")), CouldNotDownload()}));
    EXPECT_EQ(ReadWholeFile(File("FolivoPref.xml")), kOldCopy);
  }
  // An emptied address is refused by libcurl like any other bad one.
  fHost.reset();
  layra::Alerts::Instance().QueueAnswers({1});
  EXPECT_NE(StartWithAddress("").find(kOldCopyLoaded), std::string::npos);
  EXPECT_EQ(Alerts(), std::vector<Shown>{Question("")});
}

TEST_F(ConfigDownload, MissingAddressIsReportedBeforeCouldNotDownload) {
  fHost = StartHost();
  EXPECT_EQ(Alerts(),
            (std::vector<Shown>{{Text("0x122500kCouldNotGetPreferencesFileAddressKey"), {"OK"}, 3},
                                CouldNotDownload()}));
}

TEST_F(ConfigDownload, CommentsDoctypeAndInstructionsBeforeTheRootAreSkipped) {
  HttpTestServer server;
  ASSERT_TRUE(server.PutFile("FolivoPref.xml", "<?xml version='1.0'?>\n<!-- issued daily -->\n"
                                               "<!DOCTYPE CONFIG>\n<?layout draft?>\n" +
                                                   kServedConfiguration));
  ASSERT_TRUE(server.Start());
  const std::string printed = StartWithAddress(server.url("/FolivoPref.xml"));
  EXPECT_NE(printed.find(kServedConfigurationLoaded), std::string::npos) << printed;
  EXPECT_EQ(Alerts(), std::vector<Shown>{});
}

TEST_F(ConfigDownload, StalledServerIsGivenUpAfterFiveSeconds) {
  HttpTestServer server(HttpTestServerOptions{.stall = true});
  ASSERT_TRUE(server.Start());
  StoreAddress(server.url("/FolivoPref.xml"));
  layra::Alerts::Instance().ClearLog();

  const auto started = std::chrono::steady_clock::now();
  fHost = StartHost();
  const auto waited = std::chrono::steady_clock::now() - started;

  // The upper bound leaves room for a host start under the sanitizers on a busy machine and
  // still tells 5 seconds from the uploads' 30.
  EXPECT_GE(waited, std::chrono::milliseconds(4900));
  EXPECT_LT(waited, std::chrono::seconds(25));
  ASSERT_EQ(Alerts().size(), 2u);
  EXPECT_TRUE(Alerts()[0].message.ends_with(curl_easy_strerror(CURLE_OPERATION_TIMEDOUT)));
}

} // namespace
