// The configuration address as the preferences panel shows and stores it.

#include "InProcessController.h"
#include "TempHome.h"
#include "prefs/PreferenceHooks.h"
#include "publish/ConfigurationAddress.h"
#include "publish/UrlPassword.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Password(const char* url) {
  return GetUrlPassword(PMString(url)).GetUTF8String();
}

// `url` with "{B}" standing for the bullets the panel shows a password as.
std::string WithBullets(std::string url) {
  if (const auto at = url.find("{B}"); at != std::string::npos)
    url.replace(at, 3, kMaskedUrlPassword);
  return url;
}

TEST(UrlPasswordTest, FindsThePasswordAfterTheScheme) {
  EXPECT_EQ(Password("ftp://folivox:s3cret@127.0.0.1:2121/pages"), "s3cret");
  EXPECT_EQ(Password("http://user:pa:ss@host/FolivoPref.xml"), "pa:ss");
  EXPECT_EQ(Password("user:word@host"), "word");
  // The port's colon stands before no '@'.
  EXPECT_EQ(Password("http://host:8080/FolivoPref.xml"), "");
  EXPECT_EQ(Password("http://user@host:8080/FolivoPref.xml"), "");
  EXPECT_EQ(Password(""), "");

  const PMString url("http://user:pw@host/a");
  EXPECT_EQ(SetUrlPassword(url, PMString("new")).GetUTF8String(), "http://user:new@host/a");
  // Eight bullets, whatever the password's length; nothing to mask, nothing masked.
  EXPECT_EQ(MaskUrlPassword(url).GetUTF8String(), WithBullets("http://user:{B}@host/a"));
  EXPECT_EQ(MaskUrlPassword(PMString("http://user:a-much-longer-one@host/a")).GetUTF8String(),
            WithBullets("http://user:{B}@host/a"));
  EXPECT_EQ(std::string(kMaskedUrlPassword), "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022");
  EXPECT_EQ(MaskUrlPassword(PMString("http://host/a")).GetUTF8String(), "http://host/a");
  EXPECT_EQ(MaskUrlPassword(PMString("http://user:@host/a")).GetUTF8String(),
            "http://user:@host/a");
}

class AddressHooks : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fController.Controller());
    ASSERT_EQ(gPreferenceApplyHook, &AddressApplyHook);
    ASSERT_EQ(gPreferenceDisplayHook, &AddressDisplayHook);
    ASSERT_EQ(gPreferenceSecretHook, &AddressShowsPassword);
    gConfigurationAddressChanged = false;
  }

  // What the panel stores when the user confirms `edited`; "(nothing)" for the old value.
  std::string Applied(const char* edited) {
    PMString output;
    switch (gPreferenceApplyHook(PMString("FolivoHTTP:"), fStored, PMString(edited), &output)) {
    case kPreferenceHookKeepValue:
      return edited;
    case kPreferenceHookUseOutput:
      return output.GetUTF8String();
    default:
      return "(nothing)";
    }
  }

  folivox::test::TempHome fHome;
  folivox::test::InProcessController fController{fHome.configDir()};
  const PMString fStored{"http://folivox:s3cret@127.0.0.1/FolivoPref.xml"};
};

TEST_F(AddressHooks, ShownMaskedAndStoredInClear) {
  PMString shown;
  ASSERT_EQ(gPreferenceDisplayHook(PMString("FolivoHTTP:"), fStored, &shown),
            kPreferenceHookUseOutput);
  EXPECT_EQ(shown.GetUTF8String(), WithBullets("http://folivox:{B}@127.0.0.1/FolivoPref.xml"));
  EXPECT_EQ(gPreferenceDisplayHook(PMString("Other:"), fStored, &shown), kPreferenceHookKeepValue);

  testing::internal::CaptureStdout();
  EXPECT_EQ(Applied(shown.GrabCString()), fStored.GetUTF8String());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Password = [http://folivox:***@127.0.0.1/FolivoPref.xml], "
            "[http://folivox:***@127.0.0.1/FolivoPref.xml]\n");
  EXPECT_FALSE(gConfigurationAddressChanged);
}

// The editor shows bullets for a password typed in clear, and the address itself otherwise.
TEST_F(AddressHooks, APasswordIsInClearUnlessItIsTheStoredOneMasked) {
  const struct {
    const char* stored;
    const char* edited;
    bool clear;
  } cases[] = {
      {"http://folivox:s3cret@127.0.0.1/FolivoPref.xml",
       "http://folivox:{B}@example.org/FolivoPref.xml", false},
      {"http://folivox:s3cret@127.0.0.1/FolivoPref.xml",
       "http://folivox:n3w@127.0.0.1/FolivoPref.xml", true},
      // Bullets, but not the panel's: typed, and a password of their own.
      {"http://folivox:s3cret@127.0.0.1/FolivoPref.xml",
       "http://folivox:\u2022\u2022\u2022@127.0.0.1/FolivoPref.xml", true},
      {"http://folivox:s3cret@127.0.0.1/FolivoPref.xml", "http://127.0.0.1:8080/FolivoPref.xml",
       false},
      {"", "http://folivox:{B}@127.0.0.1/FolivoPref.xml", true},
      // Typed so far: a password before its '@', a port before its path.
      {"", "http://folivox:s3c", true},
      {"", "http://127.0.0.1:8080/Fol", false},
      {"", "http://folivox:", false},
      {"http://127.0.0.1/FolivoPref.xml", "http://folivox:{B}@127.0.0.1/FolivoPref.xml", true},
  };
  for (const auto& c : cases) {
    const std::string edited = WithBullets(c.edited);
    EXPECT_EQ(gPreferenceSecretHook(PMString("FolivoHTTP:"), PMString(c.stored), PMString(edited)),
              c.clear)
        << c.stored << " -> " << edited;
  }
  EXPECT_FALSE(gPreferenceSecretHook(PMString("Other:"), PMString(), PMString("ftp://u:pw@h")));
}

TEST_F(AddressHooks, NoteWhetherTheAddressChanged) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(Applied(WithBullets("http://folivox:{B}@example.org/FolivoPref.xml").c_str()),
            "http://folivox:s3cret@example.org/FolivoPref.xml");
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(gConfigurationAddressChanged);

  gConfigurationAddressChanged = false;
  EXPECT_EQ(Applied("http://folivox:typed-anew@127.0.0.1/FolivoPref.xml"),
            "http://folivox:typed-anew@127.0.0.1/FolivoPref.xml");
  EXPECT_TRUE(gConfigurationAddressChanged);
  // What the panel once showed, base64, is no mask any more: it is a password typed anew.
  EXPECT_EQ(Applied("http://folivox:czNjcmV0@127.0.0.1/FolivoPref.xml"),
            "http://folivox:czNjcmV0@127.0.0.1/FolivoPref.xml");

  EXPECT_EQ(Applied(fStored.GrabCString()), "(nothing)");
  EXPECT_TRUE(gConfigurationAddressChanged);

  PMString output;
  EXPECT_EQ(AddressApplyHook(PMString("Other:"), fStored, PMString("x"), &output),
            kPreferenceHookKeepValue);
  gConfigurationAddressChanged = false;
  EXPECT_EQ(AddressApplyHook(PMString("FolivoHTTP:"), PMString(), PMString("x"), &output),
            kPreferenceHookKeepValue);
  EXPECT_TRUE(gConfigurationAddressChanged) << "a first address is a change";
}

} // namespace
