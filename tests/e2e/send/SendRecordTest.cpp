// What a send tells and keeps around the send itself: its progress, a cancel, the line that
// says how it ended, the send history and the command line's statuses.

#include "LayraRuns.h"
#include "PublishingSetup.h"
#include "RunCommand.h"
#include "TempDir.h"
#include "WholeFile.h"

#include "panel/FolivoTreeInformator.h"
#include "publish/PendingBatches.h"
#include "publish/SendHistory.h"

#include <layra/host/Alerts.h>
#include <layra/host/Progress.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace folivox::test {
namespace {

/** Everything the send showed, and a cancel once it uploads file `cancelAt` (0: never). */
class Watcher : public layra::ProgressPresenter {
public:
  explicit Watcher(int cancelAt = 0)
      : fCancelAt("Uploading file " + std::to_string(cancelAt) + " of") {
    layra::SetProgressPresenter(this);
    layra::ClearResults();
  }
  ~Watcher() override { layra::SetProgressPresenter(nullptr); }
  void Begin(const layra::ProgressState& state) override { Heard(state); }
  void Update(const layra::ProgressState& state) override { Heard(state); }
  void End() override {}
  void Poll() override {
    if (fCancelAt != "Uploading file 0 of" && fLast.starts_with(fCancelAt))
      layra::CancelTask();
  }
  void Result(const layra::ResultRecord&) override {}

  std::vector<std::string> texts;
  std::vector<std::int32_t> done;

private:
  void Heard(const layra::ProgressState& state) {
    texts.push_back(state.title + " | " + state.text);
    done.push_back(state.done);
    fLast = state.text;
  }
  std::string fCancelAt;
  std::string fLast;
};

std::string Outcomes(const SendRecord& record) {
  std::string words;
  for (const SentFile& file : record.files)
    words += std::string(words.empty() ? "" : " ") + OutcomeWord(file.outcome);
  return words;
}

// One page of three variants is four files a send; the server refuses its 7th STOR, which is
// the third file of the second send.
TEST(SendRecord, SentFailedAndCancelledSendsAreToldAndKeptWithoutThePassword) {
  FtpTestServerOptions options;
  options.failStor = 7;
  PublishingSetup setup(options);
  ASSERT_TRUE(setup.Start());
  setup.OpenDocument("08_12_05_012.lyd", 1);
  const std::string password = setup.ftp().password();
  Watcher watcher;
  setup.Send();
  ASSERT_EQ(layra::Results().size(), 1u);
  EXPECT_EQ(layra::Results()[0].outcome, TaskResult::kDone);
  EXPECT_TRUE(layra::Results()[0].line.starts_with("Sent page 12: 4 files, "))
      << layra::Results()[0].line;
  EXPECT_NE(layra::Results()[0].line.find(" to ftp://folivox@127.0.0.1:"), std::string::npos);
  // The progress went forward to its end, saying each phase.
  ASSERT_FALSE(watcher.done.empty());
  EXPECT_TRUE(std::is_sorted(watcher.done.begin(), watcher.done.end()));
  EXPECT_EQ(watcher.done.back(), 3 + 1 + 4);
  const auto said = [&](const std::string& piece) {
    return std::any_of(watcher.texts.begin(), watcher.texts.end(), [&](const std::string& text) {
      return text.find(piece) != std::string::npos;
    });
  };
  EXPECT_TRUE(said("Sending page 12 of 08_12_05_012.lyd | Rendered the previews of page 12"));
  EXPECT_TRUE(said("Wrote the manifest of page 12"));
  EXPECT_TRUE(said("Uploading file 4 of 4: 08_12_05..012_"));

  setup.Send();
  ASSERT_EQ(layra::Alerts::Instance().Log().size(), 1u); // the upload's alert, as always
  EXPECT_EQ(layra::Results()[1].outcome, TaskResult::kFailed);
  EXPECT_TRUE(layra::Results()[1].line.starts_with("Send failed: page 12, file 08_12_05..012_"))
      << layra::Results()[1].line;
  EXPECT_NE(layra::Results()[1].line.find("(2 of 4 files sent)"), std::string::npos);

  Watcher cancelling(3);
  setup.Send();
  ASSERT_EQ(layra::Results().size(), 1u);
  EXPECT_EQ(layra::Results()[0].outcome, TaskResult::kCancelled);
  EXPECT_EQ(layra::Results()[0].line, "Send cancelled: 2 of 4 files sent");
  EXPECT_EQ(layra::Alerts::Instance().Log().size(), 1u) << "a cancel raises no alert";

  const std::vector<SendRecord>& history = SendHistory();
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(history[0].outcome, SendOutcome::kSent);
  EXPECT_EQ(Outcomes(history[0]), "sent sent sent sent");
  EXPECT_EQ(history[1].outcome, SendOutcome::kFailed);
  EXPECT_EQ(Outcomes(history[1]), "sent sent failed unsent");
  EXPECT_EQ(history[2].outcome, SendOutcome::kCancelled);
  EXPECT_EQ(Outcomes(history[2]), "sent sent unsent unsent");
  // The files a cancel did not reach stay for the next send.
  for (const SentFile& file : history[2].files)
    EXPECT_EQ(std::filesystem::exists(setup.workingFolder() / file.name),
              file.outcome == FileOutcome::kUnsent)
        << file.name;
  for (const SendRecord& record : history) {
    EXPECT_EQ(record.document, "08_12_05_012.lyd");
    EXPECT_EQ(record.firstPage, 12);
    EXPECT_TRUE(record.server.starts_with("ftp://folivox@127.0.0.1:")) << record.server;
  }
  const std::string file = ReadWholeFile(SendHistoryFile());
  EXPECT_EQ(file.find(password), std::string::npos);
  for (const std::string& text : watcher.texts)
    EXPECT_EQ(text.find(password), std::string::npos) << text;
  struct stat mode {};
  ASSERT_EQ(::stat(SendHistoryFile().c_str(), &mode), 0);
  EXPECT_EQ(mode.st_mode & 0777, 0600u);
}

// The send before a save says it belongs to the save; one that sends nothing is no fault there.
TEST(SendRecord, ASaveSaysItSentAndADocumentThatIsNoSectionSavesWithoutFault) {
  PublishingSetup setup;
  ASSERT_TRUE(setup.Start());
  Watcher watcher;
  const UIDRef section = setup.OpenDocument("08_12_05_012.lyd", 1);
  ASSERT_TRUE(setup.host().SaveDocument(section));
  const UIDRef other = setup.OpenDocument("notes.lyd", 1);
  ASSERT_TRUE(setup.host().SaveDocument(other));
  ASSERT_EQ(layra::Results().size(), 2u);
  EXPECT_TRUE(layra::Results()[0].line.starts_with("Sent page 12 before saving: 4 files, "))
      << layra::Results()[0].line;
  EXPECT_EQ(layra::Results()[1].line,
            "Nothing sent before saving: the document name \"notes.lyd\" matches no rule of the "
            "configuration");
  EXPECT_EQ(layra::Results()[1].outcome, TaskResult::kDone);
  ASSERT_EQ(SendHistory().size(), 2u);
  EXPECT_TRUE(SendHistory()[0].beforeSave);
}

TEST(SendRecord, ADamagedOrCutLineIsSkippedAndTheFileIsBoundedToTheLastThousand) {
  TempHome home;
  SendRecord record;
  record.document = "tab\there\nand a line feed\\";
  record.files = {{5, "a\tb.jpg", 12, FileOutcome::kSent}};
  for (std::size_t i = 0; i < kSendHistoryLimit + kSendHistoryLimit / 10; ++i) {
    record.when = static_cast<std::int64_t>(i);
    ASSERT_TRUE(AppendSendRecord(record));
  }
  const auto lines = [] {
    const std::string text = ReadWholeFile(SendHistoryFile());
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  };
  EXPECT_EQ(SendHistory().size(), kSendHistoryLimit);
  EXPECT_EQ(lines(), kSendHistoryLimit + kSendHistoryLimit / 10);
  record.when = 5000;
  ASSERT_TRUE(AppendSendRecord(record));
  // One past the slack: cut back in one step to the last thousand, newest last.
  EXPECT_EQ(lines(), kSendHistoryLimit);
  EXPECT_EQ(SendHistory().back().when, 5000);
  EXPECT_EQ(SendHistory().back().document, record.document);
  EXPECT_EQ(SendHistory().back().files[0].name, "a\tb.jpg");
  // A line in the middle damaged, and a last line a crash cut short: both left out, the
  // damaged one counted once, when the start-up cuts the file back.
  std::string text = ReadWholeFile(SendHistoryFile());
  text.replace(text.find("\tnothing\t"), 9, "\tnothnig\t");
  WriteWholeFile(SendHistoryFile(), text + "1\t7\tsent\t0\tcut");
  EXPECT_EQ(SendHistory().size(), kSendHistoryLimit - 1);
  EXPECT_EQ(CutBackSendHistory(), 1u);
  EXPECT_EQ(CutBackSendHistory(), 0u);
  EXPECT_EQ(lines(), kSendHistoryLimit - 1);
  // Runs that each stayed within the slack leave more than the limit: the start-up cuts back.
  for (int i = 0; i < 504; ++i)
    ASSERT_TRUE(AppendSendRecord(record, false));
  EXPECT_EQ(lines(), kSendHistoryLimit + 503);
  CutBackSendHistory();
  EXPECT_EQ(lines(), kSendHistoryLimit);
}

TEST(SendRecord, TheCommandLineShowsProgressOnlyOnATerminalAndExitsWithItsOwnStatuses) {
  FtpTestServerOptions options;
  options.stallStor = 6; // the second send's second file
  PublishingSetup setup(options);
  ASSERT_TRUE(setup.Start());
  setup.OpenDocument("08_12_05_012.lyd", 1);
  setup.OpenDocument("notasection.lyd", 1);
  const std::string section = (setup.home().path() / "08_12_05_012.lyd").string();
  const std::string send = Layra(setup) + " --do 0x122511 ";

  const Ran piped = RunCommand(send + section);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.err.find('\r'), std::string::npos) << "no progress off a terminal";
  EXPECT_NE(piped.err.find("Sent page 12: 4 files, "), std::string::npos) << piped.err;

  // Ctrl+C on the terminal goes to its foreground program.
  const Ran shown =
      RunOnTerminal(send + section + " </dev/null >/dev/null", "Uploading file 2 of 4",
                    [](pid_t program, int) { ::kill(program, SIGINT); });
  EXPECT_EQ(shown.status, 4) << shown.err;
  EXPECT_NE(shown.err.find("\rSending page 12 of 08_12_05_012.lyd [5/8] Uploading file 2 of 4: "),
            std::string::npos)
      << shown.err;
  EXPECT_NE(shown.err.find("Send cancelled: 1 of 4 files sent"), std::string::npos) << shown.err;
  EXPECT_EQ(shown.err.find(setup.ftp().password()), std::string::npos);

  const Ran nothing = RunCommand(send + (setup.home().path() / "notasection.lyd").string());
  EXPECT_EQ(nothing.status, 5) << nothing.err;
  EXPECT_NE(nothing.err.find("Nothing sent: the document name \"notasection.lyd\" matches no "
                             "rule of the configuration"),
            std::string::npos)
      << nothing.err;

  TempDir folder;
  const int listed = std::system((Layra(setup) + " --history 2 </dev/null >" +
                                  (folder.path() / "out").string() + " 2>/dev/null")
                                     .c_str());
  EXPECT_EQ(WEXITSTATUS(listed), 0);
  const std::string history = ReadWholeFile(folder.path() / "out");
  EXPECT_NE(history.find("  nothing  notasection.lyd  0 of 0 files"), std::string::npos) << history;
  EXPECT_EQ(history.find("  sent  08_12_05_012.lyd"), std::string::npos) << "only the last two";
  EXPECT_NE(history.find("  cancelled (3 files pending)  08_12_05_012.lyd  page 12  1 of 4 files"),
            std::string::npos)
      << history;
  // The plug-in's own traces may come between (its update check reports when it is done).
  std::istringstream lines(history);
  int records = 0;
  for (std::string line; std::getline(lines, line);)
    records += line.starts_with("20") && line.find("  08_12_05_") != std::string::npos ? 1 : 0;
  EXPECT_EQ(records, 1) << history;
}

TEST(SendRecord, AKillDuringASendLeavesTheEarlierRecordsReadable) {
  FtpTestServerOptions options;
  options.stallStor = 5; // the first file of the second send
  PublishingSetup setup(options);
  ASSERT_TRUE(setup.Start());
  setup.OpenDocument("08_12_05_012.lyd", 1);
  setup.Send();
  ASSERT_EQ(SendHistory().size(), 1u);
  const std::string before = ReadWholeFile(SendHistoryFile());

  const pid_t child = ::fork();
  if (child == 0) {
    const std::string command = Layra(setup) + " --do 0x122511 " +
                                (setup.home().path() / "08_12_05_012.lyd").string() +
                                " </dev/null >/dev/null 2>&1";
    ::execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), nullptr);
    ::_exit(127);
  }
  // Killed while it waits for the server, in the middle of its send.
  while (setup.ftp().storedPaths().size() < 5)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(ReadWholeFile(SendHistoryFile()), before);
  ASSERT_EQ(SendHistory().size(), 1u);
  EXPECT_EQ(SendHistory()[0].outcome, SendOutcome::kSent);
}

constexpr ActionID kResend{0x122514};

/** The commands the server received from the `from`th on that start with `verb`. */
std::vector<std::string> CommandsFrom(const FtpTestServer& ftp, std::size_t from,
                                      const std::string& verb) {
  std::vector<std::string> found;
  const std::vector<std::string> all = ftp.commands();
  for (std::size_t i = from; i < all.size(); ++i)
    if (all[i].starts_with(verb))
      found.push_back(all[i]);
  return found;
}

/** Where a file goes on the server, below its root: the configuration's folder is "/pages",
 *  and the server reads the empty edition's "//" as one. */
std::string ServerPath(const PendingFile& file) {
  std::string path = "/pages" + file.path;
  for (std::size_t twice; (twice = path.find("//")) != std::string::npos;)
    path.erase(twice, 1);
  return path;
}

std::vector<std::string> ServerPaths(const std::vector<PendingFile>& files) {
  std::vector<std::string> paths;
  for (const PendingFile& file : files)
    paths.push_back(ServerPath(file));
  return paths;
}

// Two pages of three variants: eight files, of which the server refuses the third (page 5's
// third variant). The six left are one batch; the re-send uploads them where and as they
// were to go, with one login, walking into the folder that exists without making it again.
TEST(Resend, TheFilesARefusedSendLeftGoAsTheyWereToWithOneLogin) {
  PublishingSetup setup({.failStor = 3});
  ASSERT_TRUE(setup.Start());
  setup.OpenDocument("08_12_05_005-006.lyd", 2);
  setup.Send();
  const std::vector<PendingBatch> batches = OpenBatches();
  ASSERT_EQ(batches.size(), 1u);
  const std::vector<PendingFile> unsent = UnsentFiles(batches[0]);
  ASSERT_EQ(unsent.size(), 6u);
  EXPECT_EQ(UnsentFilesOfPage("08_12_05_005-006.lyd", 5), 2u);
  EXPECT_EQ(UnsentFilesOfPage("08_12_05_005-006.lyd", 6), 4u);
  ASSERT_EQ(SendHistory().size(), 1u);
  EXPECT_EQ(SendHistory()[0].batch, batches[0].id);
  EXPECT_EQ(BatchNote(SendHistory()[0]), "6 files pending");
  EXPECT_EQ(ReadWholeFile(setup.workingFolder() / kPendingFileName).find(setup.ftp().password()),
            std::string::npos);

  const std::size_t before = setup.ftp().commands().size();
  EXPECT_TRUE(setup.host().PerformAction(kResend));
  const std::vector<std::string> stored = setup.ftp().storedPaths();
  ASSERT_EQ(stored.size(), 3u + 6u);
  EXPECT_EQ(std::vector<std::string>(stored.begin() + 3, stored.end()), ServerPaths(unsent));
  for (const PendingFile& file : unsent)
    EXPECT_TRUE(setup.ftp().ReadFile(ServerPath(file).substr(1))) << file.path;
  EXPECT_EQ(CommandsFrom(setup.ftp(), before, "PASS").size(), 1u);
  // Page 5's folder was made by the send; only page 6's is new.
  EXPECT_EQ(CommandsFrom(setup.ftp(), before, "MKD"), std::vector<std::string>{"MKD 6"});
  EXPECT_TRUE(setup.LeftInWorkingFolder().empty());
  EXPECT_TRUE(OpenBatches().empty());
  ASSERT_EQ(SendHistory().size(), 2u);
  EXPECT_EQ(SendHistory()[1].kind, SendKind::kResend);
  EXPECT_EQ(SendHistory()[1].outcome, SendOutcome::kSent);
  EXPECT_EQ(FilesSent(SendHistory()[1]), 6u);
  EXPECT_EQ(BatchNote(SendHistory()[0]), "unsent files re-sent");
}

// The server hangs up in the middle of the second file and keeps what it had: the re-send
// stores that file again from its first byte.
TEST(Resend, AFileCutOffOnTheServerIsOverwrittenWhole) {
  PublishingSetup setup({.dropStor = 2});
  ASSERT_TRUE(setup.Start());
  setup.OpenDocument("08_12_05_012.lyd", 1);
  setup.Send();
  const std::vector<PendingBatch> batches = OpenBatches();
  ASSERT_EQ(batches.size(), 1u);
  const PendingFile cut = UnsentFiles(batches[0]).at(0);
  const std::string whole = ReadWholeFile(setup.workingFolder() / cut.name);
  const std::string onServer = ServerPath(cut).substr(1);
  ASSERT_TRUE(setup.ftp().ReadFile(onServer));
  ASSERT_LT(setup.ftp().ReadFile(onServer)->size(), whole.size());
  EXPECT_TRUE(setup.host().PerformAction(kResend));
  EXPECT_TRUE(setup.ftp().ReadFile(onServer) == whole);
  EXPECT_TRUE(setup.LeftInWorkingFolder().empty());
}

// `layra --resend` killed while the server keeps it waiting on its third file: the two it
// sent are gone, the four it did not are still pending, and a re-send takes them.
TEST(Resend, AKillDuringAResendLosesNoUnsentFile) {
  PublishingSetup setup({.failStor = 3, .stallStor = 6});
  ASSERT_TRUE(setup.Start());
  setup.OpenDocument("08_12_05_005-006.lyd", 2);
  setup.Send();
  ASSERT_EQ(OpenBatches().size(), 1u);
  const std::vector<PendingFile> unsent = UnsentFiles(OpenBatches()[0]);

  const pid_t child = ::fork();
  if (child == 0) {
    const std::string command = Layra(setup) + " --resend </dev/null >/dev/null 2>&1";
    ::execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), nullptr);
    ::_exit(127);
  }
  while (setup.ftp().storedPaths().size() < 6)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ASSERT_EQ(OpenBatches().size(), 1u);
  const std::vector<PendingFile> left = UnsentFiles(OpenBatches()[0]);
  EXPECT_EQ(ServerPaths(left), ServerPaths({unsent.begin() + 2, unsent.end()}));

  const Ran resent = RunCommand(Layra(setup) + " --resend");
  EXPECT_EQ(resent.status, 0) << resent.err;
  EXPECT_NE(resent.err.find("Re-sent 4 of 4 unsent files of 08_12_05_005-006.lyd"),
            std::string::npos)
      << resent.err;
  EXPECT_TRUE(OpenBatches().empty());
  EXPECT_TRUE(setup.LeftInWorkingFolder().empty());
}

// Files no record describes are never touched, however much they look like a send's or a
// record's: only the start-up removes what a cut-back killed before its rename left.
TEST(Resend, FilesNoRecordDescribesStay) {
  PublishingSetup setup;
  ASSERT_TRUE(setup.Start());
  setup.OpenDocument("08_12_05_012.lyd", 1);
  const auto folder = setup.workingFolder();
  const std::vector<std::string> foreign = {
      // A download's copy being made by another process now.
      ".FolivoPref_.xml.replacing-Zz9Yy8", "08_12_05..012_1796600000-lowquality.jpg",
      "12_03_24.scan.001_2.jpg", "FolivoHistory.txt.Ab12Cd", "notes.txt"};
  for (const std::string& name : foreign) {
    ASSERT_TRUE(WriteWholeFile(folder / name, "bytes"));
    ::chmod((folder / name).c_str(), 0600);
  }
  setup.Send();
  ASSERT_TRUE(WriteWholeFile(folder / ".FolivoHistory.txt.replacing-Ab12Cd", "a killed cut-back"));
  setup.Restart();
  EXPECT_TRUE(setup.host().PerformAction(kResend));
  EXPECT_EQ(setup.LeftInWorkingFolder(), foreign);
}

// Each setup breaks one link (or leaves the folder for the first send to make); the step that
// uses it fails with what to fix, the steps after it do not run, and the configuration file the
// start-up downloaded stays as it was.
TEST(CheckConnection, TheFirstFailingStepSaysWhatToFixAndTheConfigurationFileStays) {
  const auto makeFolder = [](PublishingSetup& setup) {
    std::filesystem::create_directories(setup.ftp().root() / "pages");
  };
  const std::vector<
      std::tuple<const char*, std::function<void(PublishingSetup&)>, std::string, int>>
      cases = {
          {"good", makeFolder, "passed  Leave the server (QUIT)", 0},
          {"wrong password",
           [&](PublishingSetup& setup) {
             makeFolder(setup);
             setup.http().PutFile("FolivoPref.xml",
                                  setup.ConfigurationXml(
                                      {.grabUrl = "ftp://folivox:wrong@127.0.0.1:" +
                                                  std::to_string(setup.ftp().port()) + "/pages"}));
           },
           "the server refused the login for user folivox; check the user and password", 2},
          {"folder to make",
           [&](PublishingSetup& setup) {
             makeFolder(setup);
             setup.http().PutFile("FolivoPref.xml",
                                  setup.ConfigurationXml({.folder = "/pages/2024/05"}));
           },
           "s: /pages/2024/05/ does not exist yet; it will be made at the first send, in "
           "/pages/\npassed  Leave the server (QUIT)",
           0},
          {"no folder", [](PublishingSetup&) {},
           "s: /pages/ does not exist yet; it will be made at the first send, in /\n", 0},
          {"file in the way",
           [](PublishingSetup& setup) {
             ASSERT_TRUE(WriteWholeFile(setup.ftp().root() / "pages", "not a folder"));
           },
           "the folder /pages/ does not exist on the server, or user folivox may not enter it", 2},
          {"404",
           [](PublishingSetup& setup) {
             std::filesystem::remove(setup.http().root() / "FolivoPref.xml");
           },
           "/FolivoPref.xml answered 404 Not Found; check the configuration address in the "
           "preferences\n",
           2},
          {"no configuration",
           [](PublishingSetup& setup) {
             setup.http().PutFile("FolivoPref.xml", "<html><body>Please log in</body></html>");
           },
           "the address answers a page that is no configuration", 2}};
  for (const auto& [name, breakIt, lastLine, status] : cases) {
    SCOPED_TRACE(name);
    PublishingSetup setup;
    ASSERT_TRUE(setup.Start());
    breakIt(setup);
    const std::string kept = ReadWholeFile(setup.workingFolder() / "FolivoPref.xml");
    const Ran checked = RunCommand(Layra(setup) + " --check-connection");
    EXPECT_EQ(checked.status, status) << checked.err;
    EXPECT_EQ(checked.err, "");
    EXPECT_NE(checked.out.find(lastLine), std::string::npos) << checked.out;
    EXPECT_EQ(checked.out.find("FAILED"), checked.out.rfind("FAILED")) << "one failing step";
    EXPECT_EQ(checked.out.find(setup.ftp().password()), std::string::npos);
    EXPECT_EQ(checked.out.find(":wrong@"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(setup.workingFolder() / "FolivoPref.xml"), kept);
    EXPECT_TRUE(CommandsFrom(setup.ftp(), 0, "MKD").empty());
    EXPECT_TRUE(CommandsFrom(setup.ftp(), 0, "STOR").empty());
  }
}

} // namespace
} // namespace folivox::test
