#pragma once
#include <string>

// The fixed messages the program shows in a platform message box when the machine or its files
// do not let the game run. Title and text are kept enciphered and deciphered only when shown.
struct TSystemMessage {
  std::string Caption;
  std::string Text;
};

constexpr int kSystemMessageCount = 19;

// Entry `index` with `argument` put in its text. An index out of the table gives "Message" and
// "Error"; an entry that cannot be deciphered or formatted keeps its title with the text "Error".
TSystemMessage SystemMessageText(int index, const std::string& argument);

// The fonts folder holds no font file, so every text would stay blank: said once at start,
// naming the folder, and the game goes on.
TSystemMessage MissingFontsMessage(const std::string& folder);

// The settings of this run could not be written at shutdown: said before the program ends.
TSystemMessage SettingsNotWrittenMessage(const std::string& archive, const std::string& why);
