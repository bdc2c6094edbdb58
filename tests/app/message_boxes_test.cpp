/*
 * Checks message texts, button rectangles, window answers and the about text, using an archive
 * built in memory and a display without a screen. Text and Picture encode entries that
 * MessageArchive packs and hands back as a readable resource. The window tests call Start first,
 * since it gives the form its display and archive, then queue answers on that display in the
 * player's place.
 */
#include "app/message_boxes.h"

#include <gtest/gtest.h>

#include "app/main_form.h"
#include "data/bitmap_codec.h"
#include "data/resource_archive.h"
#include "platform/headless/headless_display.h"

namespace {

// Puts the character count in front as four bytes, lowest first: "Exit" becomes 4, 0, 0, 0 and
// then its four letters.
std::vector<uint8_t> Text(const std::string& s) {
  std::vector<uint8_t> bytes(4 + s.size());
  const auto n = static_cast<uint32_t>(s.size());
  for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(n >> (8 * i));
  std::copy(s.begin(), s.end(), bytes.begin() + 4);
  return bytes;
}

std::vector<uint8_t> Picture(int32_t w, int32_t h) {
  TBitmapImage image;
  image.Width = w;
  image.Height = h;
  image.Pixels.assign(static_cast<size_t>(w * h), 0xF81F);
  return EncodeBitmap24(image);
}

// The main archive's message texts and pictures, as small as they can be.
std::unique_ptr<TGPResource> MessageArchive(bool withBoxPicture) {
  TArchiveWriter writer;
  writer.AddEntry("Strings", "Title_Message_10_409", Text("Exit"));
  writer.AddEntry("Strings", "Message_10_409", Text("Leave?"));
  writer.AddEntry("Strings", "Message_26_409", Text("Missing: %s"));
  writer.AddEntry("Strings", "Message_4_409", Text("Level: %s"));
  if (withBoxPicture) writer.AddEntry("BMP", "Acr_MessageBox", Picture(40, 30));
  writer.AddEntry("BMP", "Win_Button_Ok", Picture(20, 40));
  std::vector<uint8_t> positions(kMessagePositionsSize);
  // A rectangle takes 16 bytes, so index 3 starts at byte 48. Setting the lowest byte of a field
  // is enough for 7 and 30.
  positions[16 * 3 + 0] = 7;   // OK's Left
  positions[16 * 3 + 8] = 30;  // OK's Width
  writer.AddEntry("Cfg", "MsgPos", positions);
  return std::make_unique<TGPResource>(std::make_unique<TMemoryStream>(writer.Build()), "main.bif");
}

TEST(MessageString, FormatsWithTheArgumentsOrKeepsTheTextAsItStands) {
  auto archive = MessageArchive(true);
  EXPECT_EQ(MessageString(archive.get(), "Message_%D_%S", 26, "409", {std::string("a.ig")}), "Missing: a.ig");
  // A placeholder without its argument is shown as written.
  EXPECT_EQ(MessageString(archive.get(), "Message_%D_%S", 4, "409"), "Level: %s");
  // No entry ends in 407; a missing entry gives an empty text, just as a null archive does.
  EXPECT_EQ(MessageString(archive.get(), "Message_%D_%S", 26, "407"), "");
  EXPECT_EQ(MessageString(nullptr, "Message_%D_%S", 26, "409"), "");
}

TEST(MessagePositions, ReadsTheThirteenRectanglesOfMsgPos) {
  auto archive = MessageArchive(true);
  std::array<TRect, 13> rects;
  ASSERT_TRUE(ReadMessagePositions(*archive, rects));
  // Left 7 plus width 30 gives the right edge 37; top and height stayed zero.
  EXPECT_EQ(rects[3], (TRect{7, 0, 37, 0}));
  EXPECT_EQ(rects[0], (TRect{}));
}

class WindowMessage : public ::testing::Test {
 protected:
  void Start(bool withBoxPicture) {
    auto display = std::make_unique<platform::HeadlessDisplay>("t", 800, 600, "");
    // Taken before the move: the form owns the display afterwards, and headless_ only borrows it.
    headless_ = display.get();
    form_.DXDrawGP = std::move(display);
    form_.Archive = MessageArchive(withBoxPicture);
  }
  TDlg_Tezbrolin form_;
  platform::HeadlessDisplay* headless_ = nullptr;
};

TEST_F(WindowMessage, AnswersFromTheInputScriptOrWithTheButtonsItOffers) {
  Start(true);
  struct Case {
    int scripted;  // 0: nothing scripted
    int buttons;
    int answer;
  };
  const Case cases[] = {
      {2, 1, 2},  {1, 1, 1}, {0, 1, 1},  // OK and Cancel offered: OK
      {0, 0, 1},                         // OK only
      {0, -1, 0},                        // no button: nothing can answer
  };
  for (const Case& c : cases) {
    // Each window has to use up its scripted answer, or a leftover would upset a later case that
    // scripts none.
    if (c.scripted != 0) headless_->PushMessageAnswer(c.scripted);
    EXPECT_EQ(form_.ShowWindowMessage(10, 10, {}, c.buttons), c.answer) << c.scripted << " " << c.buttons;
  }
}

TEST_F(WindowMessage, ShowsNothingWithoutItsPicture) {
  Start(false);
  headless_->PushMessageAnswer(1);
  // The archive lacks Acr_MessageBox, so the result is 0 although an answer of 1 is waiting.
  EXPECT_EQ(form_.ShowWindowMessage(10, 10, {}, 1), 0);
  // The scripted answer is still there for the next window that can be shown.
  EXPECT_EQ(headless_->TakeMessageAnswer(), 1);
}

TEST(AboutText, ListsNameVersionAndCopyrightWithEmptyLinesBetween) {
  TDlg_Tezbrolin form;
  form.VersionInfo.ProductName = "Tezbrolin";
  form.VersionInfo.ProductVersion = "1.2";
  form.VersionInfo.LegalCopyright = "(c) us";
  std::vector<std::string> lines;
  form.AboutText(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"Tezbrolin", "", "Version 1.2", "", "(c) us", "", ""}));
}

}  // namespace
