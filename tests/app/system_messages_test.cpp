/*
 * Checks the table of system messages by index: that its entries are readable and take their
 * argument, that some share a caption or text, and that an index outside the table gives a fixed
 * pair.
 */
#include "app/system_messages.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemMessages, EveryEntryDeciphersAndTakesItsArgument) {
  for (int i = 0; i < kSystemMessageCount; ++i) {
    const TSystemMessage m = SystemMessageText(i, "tezbrolin.bif");
    EXPECT_FALSE(m.Caption.empty()) << i;
    // Message and Error are the pair returned for an index outside the table, so either one here
    // would mean the entry was not found.
    EXPECT_NE(m.Caption, "Message") << i;
    EXPECT_NE(m.Text, "Error") << i;
    EXPECT_EQ(m.Text.find('%'), std::string::npos) << i;
  }
  EXPECT_NE(SystemMessageText(0, "tezbrolin.bif").Text.find("tezbrolin.bif"), std::string::npos);
  EXPECT_NE(SystemMessageText(2, "BIF").Text.find("(BIF)"), std::string::npos);
}

TEST(SystemMessages, SharedTitlesAndRepeatedEntries) {
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(SystemMessageText(i, "").Caption, SystemMessageText(0, "").Caption);
  EXPECT_EQ(SystemMessageText(13, "").Text, SystemMessageText(14, "").Text);
  EXPECT_EQ(SystemMessageText(17, "").Text, SystemMessageText(18, "").Text);
  EXPECT_NE(SystemMessageText(7, "").Text, SystemMessageText(8, "").Text);
}

TEST(SystemMessages, OutOfTableGivesMessageError) {
  for (int index : {19, 100, -1}) {
    const TSystemMessage m = SystemMessageText(index, "x");
    EXPECT_EQ(m.Caption, "Message");
    EXPECT_EQ(m.Text, "Error");
  }
}

}  // namespace
