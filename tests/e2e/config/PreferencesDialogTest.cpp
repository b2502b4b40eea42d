// The preferences dialog of the real plug-in in a real host, used through the host's automation
// as a person uses it, with the configuration served by a real HTTP server.

#include "CapturedOutput.h"
#include "TempHome.h"
#include "TestServers.h"
#include "prefs/ICommonPreferenceData.h"

#include <layra/CmdUtils.h>
#include <layra/host/Automation.h>
#include <layra/host/Host.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace {

using folivox::test::CapturedOutput;
using folivox::test::HttpTestServer;

// Each password occurs only in its address; base64 of "n3w" is "bjN3".
constexpr const char* kStoredPassword = "s3cret";
constexpr const char* kNewPassword = "n3w";

struct DialogCase {
  const char* name;
  std::vector<std::string> steps; // after the dialog is open; the last one closes it
  bool storesNewAddress;
  int undoSteps;
  int downloads; // -1: not asserted
};

class PreferencesDialog : public testing::Test {
protected:
  void SetUp() override {
    setenv("no_proxy", "*", 1);
    for (const char* folder : {"old", "new"})
      ASSERT_TRUE(fServer.PutFile(std::string(folder) + "/FolivoPref.xml", "<CONFIG/>"));
    ASSERT_TRUE(fServer.Start());
    // No address yet: the start-up's download fails and is not tried again in this run.
    fHost = std::make_unique<layra::Host>(layra::HostOptions{
        fHome.configDir() / "layra", {FOLIVOX_PLUGIN_DIR}, 1, layra::AlertAnswer::First});
    fHost->Start();
    // With a document open, closing the dialog settles a changed address at once.
    ASSERT_TRUE(fHost->NewDocument(1, 595, 842).IsValid());
    InterfacePtr<ICommonPreferenceData> store = Store();
    ASSERT_TRUE(store);
    fOldAddress = Address("old", kStoredPassword);
    store->SetValue(PMString("FolivoHTTP"), PMString(fOldAddress));
  }

  InterfacePtr<ICommonPreferenceData> Store() const {
    return InterfacePtr<ICommonPreferenceData>(static_cast<ICommonPreferenceData*>(
        fHost->Workspace().Instantiate(IID_ICOMMONPREFERENCEDATA)));
  }

  std::string Stored() const {
    std::unique_ptr<PMString> value = Store()->GetValue(PMString("FolivoHTTP"));
    return value ? value->GetUTF8String() : "(none)";
  }

  // Runs steps; what they dump is appended to fShown.
  testing::AssertionResult Run(const std::vector<std::string>& steps) {
    std::string text, error;
    for (const std::string& step : steps)
      text += step + "\n";
    std::istringstream file(text);
    std::ostringstream dumps;
    const bool done = layra::RunSteps(file, "steps", dumps, error);
    fShown += dumps.str();
    return done ? testing::AssertionSuccess() : testing::AssertionFailure() << error;
  }

  int UndoSteps() {
    int steps = 0;
    while (steps < 10 && CmdUtils::UndoLast(fHost->Workspace().GetDataBase()))
      ++steps;
    return steps;
  }

  std::string Address(const char* folder, const char* password) const {
    return "http://folivox:" + std::string(password) +
           "@127.0.0.1:" + std::to_string(fServer.port()) + "/" + folder + "/FolivoPref.xml";
  }

  folivox::test::TempHome fHome;
  HttpTestServer fServer;
  std::unique_ptr<layra::Host> fHost;
  std::string fOldAddress;
  std::string fShown;
};

class PreferencesDialogCases : public PreferencesDialog,
                               public testing::WithParamInterface<DialogCase> {};

TEST_P(PreferencesDialogCases, WritesOnlyOnOkWhatTheVisitedRowHoldsAndNeverShowsAPassword) {
  const DialogCase& c = GetParam();
  const std::string newAddress = Address("new", kNewPassword);
  std::vector<std::string> steps = {"action 0x12250D", "dump dialog"};
  for (std::string step : c.steps) {
    if (const auto at = step.find("NEW"); at != std::string::npos)
      step.replace(at, 3, newAddress);
    if (const auto at = step.find("OLD"); at != std::string::npos)
      step.replace(at, 3, fOldAddress);
    steps.push_back(step);
  }
  const std::string closing = steps.back();
  steps.back() = "dump dialog";

  CapturedOutput output;
  ASSERT_TRUE(Run(steps));
  EXPECT_EQ(Stored(), fOldAddress) << "nothing reaches the store before OK";
  ASSERT_TRUE(Run({closing}));
  const std::string printed = output.Take();

  EXPECT_EQ(Stored(), c.storesNewAddress ? newAddress : fOldAddress);
  EXPECT_EQ(UndoSteps(), c.undoSteps);
  if (c.downloads >= 0) {
    EXPECT_EQ(fServer.requestCount(), c.downloads);
  }
  EXPECT_NE(fShown.find("\"http://folivox:czNjcmV0@127.0.0.1:"), std::string::npos) << fShown;
  for (const char* password : {kStoredPassword, kNewPassword}) {
    EXPECT_EQ(fShown.find(password), std::string::npos) << fShown;
    EXPECT_EQ(printed.find(password), std::string::npos) << printed;
  }
}

const DialogCase kDialogCases[] = {
    {"ConfirmWithoutSelecting", {"confirm"}, false, 0, 0},
    {"CancelAfterTyping",
     {"select rows 1 in #0x122503", "type \"NEW\" into #0x122507", "cancel"},
     false,
     0,
     0},
    // The row shows the password masked; the hook turns the masked form back into the stored
    // address, so nothing changed and nothing is downloaded.
    {"SameRowThriceUnchanged",
     {"select rows 1 in #0x122503", "select rows 1 in #0x122503", "select rows 1 in #0x122503",
      "confirm"},
     false,
     1,
     0},
    // The hook stores nothing for an address typed as it is stored.
    {"RetypedAsStored",
     {"select rows 1 in #0x122503", "type \"OLD\" into #0x122507", "confirm"},
     false,
     1,
     -1},
    {"NewAddress",
     {"select rows 1 in #0x122503", "type \"NEW\" into #0x122507", "dump dialog",
      "select rows 1 in #0x122503", "confirm"},
     true,
     1,
     1},
};

INSTANTIATE_TEST_SUITE_P(Cases, PreferencesDialogCases, testing::ValuesIn(kDialogCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferencesDialog, TypingShowsTheNewAddressMaskedInTheRowAtOnce) {
  ASSERT_TRUE(Run({"action 0x12250D", "select rows 1 in #0x122503",
                   "type \"" + Address("new", kNewPassword) + "\" into #0x122507", "dump dialog",
                   "confirm"}));
  EXPECT_NE(fShown.find("text #0x122508 \"http://folivox:bjN3@127.0.0.1:"), std::string::npos)
      << fShown;
  EXPECT_NE(fShown.find("editbox #0x122507 \"•••"), std::string::npos) << fShown;
  EXPECT_EQ(fServer.requestLines().back(), "GET /new/FolivoPref.xml HTTP/1.1");
}

} // namespace
