// The configuration download at start-up, through the real plug-in loaded by the host, against
// a real HTTP server.

#include "RunCommand.h"
#include "ScopedVariable.h"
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
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using folivox::test::HttpTestServer;
using folivox::test::HttpTestServerOptions;
using folivox::test::Ran;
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

  // The layra program's check of the stored address, on this home.
  std::vector<std::string> CheckCommand() const {
    return {LAYRA_PROGRAM, "--home",           (fHome.configDir() / "layra").string(),
            "--plugins",   FOLIVOX_PLUGIN_DIR, "--check-connection"};
  }
  Ran RunCheck() const {
    std::string command;
    for (const std::string& word : CheckCommand())
      command += word + " ";
    return folivox::test::RunCommand(command);
  }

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

TEST_F(ConfigDownload, TheDownloadCopyIsPrivateAndReplacesALinkInsteadOfWritingThroughIt) {
  HttpTestServer server;
  ASSERT_TRUE(server.PutFile("FolivoPref.xml", kServedConfiguration));
  ASSERT_TRUE(server.Start());
  const std::filesystem::path elsewhere = fHome.path() / "elsewhere";
  ASSERT_TRUE(WriteWholeFile(elsewhere, "someone else's"));
  std::filesystem::create_directories(fHome.dataDir());
  std::filesystem::create_symlink(elsewhere, File("FolivoPref_.xml"));
  StartWithAddress(server.url("/FolivoPref.xml"));
  EXPECT_EQ(ReadWholeFile(elsewhere), "someone else's");
  struct stat copy {};
  ASSERT_EQ(::lstat(File("FolivoPref_.xml").c_str(), &copy), 0);
  EXPECT_TRUE(S_ISREG(copy.st_mode));
  EXPECT_EQ(copy.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadWholeFile(File("FolivoPref_.xml")), kServedConfiguration);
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
  // Larger than the cap, yet a configuration: taken whole, it would load.
  const std::string oversized =
      "<CONFIG><GRABURL>Zm9v</GRABURL>" + std::string(17u << 20, ' ') + "</CONFIG>";
  const struct {
    std::string body;
    int status;
    bool chunked = false;
  } answers[] = {{kServedConfiguration, 302},
                 {"<!DOCTYPE html><html><body><p>Please log in<br></body></html>", 200},
                 // Well-formed, but no configuration: its root has no GRABURL child.
                 {"<html><body>Please log in</body></html>", 200},
                 {"<html><body><GRABURL>Zm9v</GRABURL></body></html>", 200},
                 {"", 200},
                 {bytes, 200},
                 {oversized, 200},
                 {oversized, 200, true}};
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer.body.substr(0, 40) + " " + std::to_string(answer.status) +
                 (answer.chunked ? " chunked" : ""));
    ASSERT_TRUE(WriteWholeFile(fHome.path() / "answer", answer.body));
    HttpTestServer server(
        {.bodyFile = fHome.path() / "answer", .status = answer.status, .chunked = answer.chunked});
    ASSERT_TRUE(server.Start());
    fHost.reset();
    layra::Alerts::Instance().QueueAnswers({2});
    StartWithAddress(server.url("/FolivoPref.xml"));
    EXPECT_EQ(Alerts(),
              (std::vector<Shown>{Question(server.url("/FolivoPref.xml")), CouldNotDownload()}));
    EXPECT_EQ(ReadWholeFile(File("FolivoPref.xml")), kOldCopy);
    // Nothing of a refused answer is written.
    EXPECT_EQ(ReadWholeFile(File("FolivoPref_.xml")), "<CONFIG><PREVQ");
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

// The check's lines in what the program printed, without the plug-in's other diagnostics.
std::vector<std::string> StepLines(const std::string& printed) {
  std::vector<std::string> steps;
  std::istringstream lines(printed);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("passed  ") || line.starts_with("FAILED  "))
      steps.push_back(line);
  return steps;
}

// The check's download step says which address failed (its password masked), what the web
// server answered and what to do about it, in one line; the program adds nothing to it.
TEST_F(ConfigDownload, TheConnectionCheckTellsWhatTheConfigurationAddressAnswered) {
  const struct {
    int status;
    std::string advice;
  } answers[] = {
      {404, " answered 404 Not Found; check the configuration address in the preferences"},
      {500, " answered 500 Internal Server Error: the web server has a problem; try again later, "
            "or ask its administrator"},
      {301, " answered 301 Moved Permanently: the configuration has moved; enter its new address "
            "in the preferences"},
      {0, "; check the configuration address in the preferences"}};
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer.status);
    HttpTestServer server({.status = answer.status == 404 ? 0 : answer.status});
    ASSERT_TRUE(server.Start());
    const std::string port = std::to_string(server.port());
    StoreAddress("http://folivox:s3cret@127.0.0.1:" + port + "/FolivoPref.xml");
    const std::string shown = "http://folivox:***@127.0.0.1:" + port + "/FolivoPref.xml";
    // Nothing listens at the address any more.
    if (answer.status == 0)
      server.Stop();
    const Ran checked = RunCheck();
    EXPECT_EQ(checked.status, 2);
    EXPECT_EQ(checked.err, "");
    const std::vector<std::string> steps = StepLines(checked.out);
    ASSERT_EQ(steps.size(), 1u) << checked.out;
    EXPECT_EQ(steps[0].rfind("FAILED  Download the configuration from " + shown, 0), 0u)
        << steps[0];
    const std::string said = answer.status == 0 ? "nothing answers at " + shown : shown;
    EXPECT_NE(steps[0].find(said + answer.advice), std::string::npos) << steps[0];
    EXPECT_EQ(checked.out.find("s3cret"), std::string::npos);
    EXPECT_EQ(checked.out.find("GRABURL"), std::string::npos);
  }
}

TEST_F(ConfigDownload, TheConnectionCheckWithoutAnAddressSaysWhereToEnterIt) {
  const Ran checked = RunCheck();
  EXPECT_EQ(checked.status, 2);
  EXPECT_EQ(checked.err, "");
  EXPECT_EQ(StepLines(checked.out),
            std::vector<std::string>{"FAILED  Find the configuration address  0.0 s: no "
                                     "configuration address is set; enter it in the preferences "
                                     "(\"Show preferences...\" in the palette's menu)"});
}

// A check killed while it downloads leaves nothing behind: not in the temporary folder, not in
// the working folder.
TEST_F(ConfigDownload, AKilledConnectionCheckLeavesNoFile) {
  HttpTestServer server(HttpTestServerOptions{.stall = true});
  ASSERT_TRUE(server.Start());
  StoreAddress(server.url("/FolivoPref.xml"));
  std::filesystem::create_directories(fHome.dataDir());
  const auto listing = [](const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::filesystem::path> working = listing(fHome.dataDir());
  const folivox::test::TempDir temporary;
  ASSERT_FALSE(temporary.path().empty());
  const folivox::test::ScopedVariable tmpdir("TMPDIR", temporary.path().c_str());
  std::vector<std::string> words = CheckCommand();
  std::vector<char*> arguments;
  for (std::string& word : words)
    arguments.push_back(word.data());
  arguments.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t check = 0;
  const int spawned = posix_spawn(&check, arguments[0], &quiet, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  ASSERT_EQ(spawned, 0);
  // Killed once it waits for the answer.
  for (int i = 0; i < 400 && server.requestCount() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  const int requests = server.requestCount();
  ::kill(check, SIGKILL);
  ::waitpid(check, nullptr, 0);
  ASSERT_EQ(requests, 1);
  EXPECT_EQ(listing(temporary.path()), std::vector<std::filesystem::path>{});
  EXPECT_EQ(listing(fHome.dataDir()), working);
}

} // namespace
