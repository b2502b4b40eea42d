// Strings, streams and alerts: the pieces every plug-in call passes through.

#include <layra/CAlert.h>
#include <layra/FileUtils.h>
#include <layra/PMString.h>
#include <layra/StreamUtil.h>
#include <layra/host/Alerts.h>

#include <gtest/gtest.h>

#include <set>
#include <unistd.h>

namespace {

std::vector<unsigned char> Streamed(PMString text) {
  InterfacePtr<IPMStream> out(StreamUtil::CreateMemoryStreamWrite());
  text.ReadWrite(out);
  return StreamUtil::GetMemoryStreamBytes(out);
}

TEST(PMStringTest, SearchesAndNumbers) {
  PMString url("ftp://user:pass@host/x");
  EXPECT_EQ(url.IndexOfString("@"), 15);
  EXPECT_EQ(url.IndexOfString("#"), -1);
  EXPECT_EQ(url.IndexOfString("/", 7), 20);
  EXPECT_EQ(url.Substring(6, 4).GetUTF8String(), "user");
  std::int32_t error = 0;
  EXPECT_DOUBLE_EQ(PMString(" 0.5 ").GetAsDouble(&error), 0.5);
  EXPECT_EQ(error, 0);
  PMString("1x").GetAsNumber(&error);
  EXPECT_EQ(error, 1);
  PMString scales;
  scales.AppendNumber(0.5);
  scales.Append(" ");
  scales.AppendNumber(1.0);
  scales.Append(" ");
  scales.AppendNumber(2.25);
  EXPECT_EQ(scales.GetUTF8String(), "0.5 1 2.25");
  EXPECT_NE(PMString("Abc").Compare(true, PMString("abc")), 0);
  EXPECT_EQ(PMString("Abc").Compare(false, PMString("abc")), 0);
}

TEST(PMStringTest, StreamsAsUtf16AndBack) {
  std::string longText(300, 'a');
  for (int i = 0; i < 300; ++i)
    longText += "ż";
  // Short and long texts, plain ASCII and not.
  for (const std::string& text : {std::string("Zażółć"), std::string(600, 'a'), longText}) {
    const std::size_t units = PMString(text.c_str()).GetWString().Length();
    const std::vector<unsigned char> bytes = Streamed(PMString(text.c_str()));
    ASSERT_EQ(bytes.size(), 4u + units * 2) << text;
    EXPECT_EQ(bytes[0] | bytes[1] << 8, static_cast<int>(units)) << text;
    PMString back;
    InterfacePtr<IPMStream> in(StreamUtil::CreateMemoryStreamRead(bytes));
    back.ReadWrite(in);
    EXPECT_TRUE(in->IsGood()) << text;
    EXPECT_EQ(back.GetUTF8String(), text);
  }
  // Names written in another encoding come back byte for byte, and no two as one: not even
  // one whose bytes spell the replacement character, nor a cut or forbidden sequence.
  const std::string names[] = {"Gazeta_\xE9.lyd", "Gazeta_\xE8.lyd", "Gazeta_\xEF\xBF\xBD.lyd",
                               "\xE2\x82x\xF0\x9F\x98\x80\xED\xA0\x80\xFF"};
  std::set<std::vector<unsigned char>> distinct;
  for (const std::string& name : names) {
    const std::vector<unsigned char> bytes = Streamed(PMString(name.c_str()));
    distinct.insert(bytes);
    PMString back;
    InterfacePtr<IPMStream> in(StreamUtil::CreateMemoryStreamRead(bytes));
    back.ReadWrite(in);
    EXPECT_EQ(back.GetUTF8String(), name);
  }
  EXPECT_EQ(distinct.size(), std::size(names));
}

TEST(PMStringTest, ImpossibleLengthFailsTheStreamWithoutAllocating) {
  for (std::vector<unsigned char> bytes :
       {std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0x7F, 'a', 0},
        std::vector<unsigned char>{0xFE, 0xFF, 0xFF, 0xFF},
        std::vector<unsigned char>{3, 0, 0, 0, 'a', 0}}) {
    PMString text("kept");
    InterfacePtr<IPMStream> in(StreamUtil::CreateMemoryStreamRead(bytes));
    text.ReadWrite(in);
    EXPECT_FALSE(in->IsGood());
    EXPECT_EQ(text.GetUTF8String(), "kept");
  }
}

TEST(FileStreamTest, ReadMissingFileIsNullAndCopyReplacesWhole) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("layra-files-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  EXPECT_EQ(StreamUtil::CreateFileStreamRead(IDFile(folder / "missing")), nullptr);
  {
    InterfacePtr<IPMStream> out(StreamUtil::CreateFileStreamWrite(IDFile(folder / "a.txt")));
    std::int32_t value = 0x01020304;
    out->XferInt32(value);
  }
  ASSERT_TRUE(FileUtils::CopyFile(IDFile(folder / "a.txt"), IDFile(folder / "b.txt")));
  InterfacePtr<IPMStream> in(StreamUtil::CreateFileStreamRead(IDFile(folder / "b.txt")));
  std::int32_t value = 0;
  in->XferInt32(value);
  EXPECT_EQ(value, 0x01020304);
  EXPECT_EQ(in->RemainingBytes(), 0);
  EXPECT_FALSE(FileUtils::CopyFile(IDFile(folder / "missing"), IDFile(folder / "b.txt")));
  EXPECT_TRUE(FileUtils::DoesFileExist(IDFile(folder / "b.txt")));
  EXPECT_EQ(FileUtils::GetBaseFileName(IDFile(folder / "08_12_05..007_1.xml")).GetUTF8String(),
            "08_12_05..007_1");
  std::filesystem::remove_all(folder);
}

TEST(AlertTest, ScriptedAnswersAreUsedAndRecorded) {
  auto& alerts = layra::Alerts::Instance();
  alerts.ClearLog();
  alerts.QueueAnswers({2, 7});
  EXPECT_EQ(CAlert::ModalAlert(PMString("Question?"), PMString("Yes"), PMString("No"), PMString(),
                               1, kQuestionIcon),
            2);
  // An answer naming no button falls back to the default.
  EXPECT_EQ(CAlert::ModalAlert(PMString("Again?"), PMString("Yes"), PMString("No"), PMString(), 1,
                               kQuestionIcon),
            1);
  CAlert::InformationAlert(PMString("Done"));
  // The host's own call never fails: an alert without buttons gets one to close it.
  EXPECT_EQ(alerts.Show("Bare", {}, 3, kNoIcon), 1);
  ASSERT_EQ(alerts.Log().size(), 4u);
  EXPECT_EQ(alerts.Log()[0].message, "Question?");
  EXPECT_EQ(alerts.Log()[0].buttons, (std::vector<std::string>{"Yes", "No"}));
  EXPECT_EQ(alerts.Log()[0].icon, kQuestionIcon);
  EXPECT_EQ(alerts.Log()[2].buttons, (std::vector<std::string>{"OK"}));
  EXPECT_EQ(alerts.Log()[3].buttons, (std::vector<std::string>{"OK"}));
}

} // namespace
