#include "app/system_messages.h"

#include <exception>

#include "data/format.h"
#include "data/utilities.h"

namespace {

struct TEnciphered {
  const char* Caption;
  const char* Text;
};

// Titles shared by several entries, and the texts that repeat.
constexpr const char* kTitleResources = "0EC0D8D5BBAEC0C0C891597DACC1DFB9B0CCDDA1";
constexpr const char* kTitleGame = "0EC0D8D5BBAEC0C0C8";
constexpr const char* kTitleMedia = "0EC0D8D5BBAEC0C0C8915962CBD2ACCF9AFDA2C8DDA8DCAED7B5";
constexpr const char* kTitleSound = "0EC0D8D5BBAEC0C0C891597CA7D9ACCF";
constexpr const char* kTextMediaMissing =
    "1B92ECCFD2ACCF9AFDA2C8DDA8DCBEE295DBAE96EED5ABCB96E7C8D7A2D698E4DDE880C3D9B3D9A8CC94EADEE79FA8C38C1AA0CD"
    "9D";
constexpr const char* kTextInternal = "13C4DFA2D4D9ACDAED92B4C5D6BEE9";

constexpr TEnciphered kTable[kSystemMessageCount] = {
    // 0: the main archive or a subject archive cannot be opened.
    {kTitleResources,
     "0ECDCA96FBA4D1DFB9B0CCDDF260ECA4C0CCD8A6864CA1F09EB9A0C5C2D8E1BDBCF26EDCA0CCCED2E588DEE782D9E0B9B2AFCFD"
     "DB1A68B4D"
     "A7B7AAD7B9A58208C8D8B4D0D2A18B07DFB6E68ED5ABCB96E8C9D5AFDCE5"},
    // 1: an archive lacks a part (not shown by the game).
    {kTitleResources, "0ECDCA96FBA4D1DFB9B0CCDDF260ECA4C0CCD8A6864CA1F094BDE884C0C8DFA1DAADCEC2D0EC"},
    // 2: the screen layouts are missing or cannot be built.
    {kTitleResources,
     "0ECDCA96FAA3D2CAD3A8D8E0AEBCAEDEA2C2850EDCEB87DFB6E69BA4D1DFB9B0CCDDF260ECA4C0CCD8A68641C2B5F12608DCA28"
     "604C3D9B3"
     "D9A8CC94EADEE78FD6A7CFDDB1A68B"},
    // 3: a subject's level file reports an error.
    {kTitleResources,
     "0ECDCA96E5CEC0D6AA8D11ACC2C892EECA93F7DFB6E69AB5D0D5B4A1D4915A45B8EED9A0C5C2D8E1BDBCF273D4A3C68B"},
    // 4: a help file cannot be opened.
    {kTitleResources, "0ECDCA96E1C2CADDE78DDCA2C892E2C1F0A5C2D8E1BDBCF26EDCA0CCCED2FF217A45"},
    // 5: not shown by the game.
    {kTitleGame, "1BDCEB86D8AECEB1CAD5BCA4C68502D4C5D6BEE784CFDBA5C0DDACD6EB"},
    // 6: the display cannot be prepared.
    {"0EC0D8D5BBAEC0C0C891596BDEA1C0C1CACB",
     "0ECDCA96EDDAB9B0C1CACB9AF2A1F0A5C2D8E1BDBCF271DDACC2D0CCA2C28501CADEE78FC5D8B9ADC0CC9A"},
    // 7: too little memory.
    {"0EC0D8D5BBAEC0C0C8915962CBDBA1DEBE",
     "0ECDCA96EED5ABCB96E7C8D7A2D698ECC295EBCAD7B9B4914E3FA604CFD1A5C4DEB6D0B19012AA93EECBDBA1DEBEEC"},
    // 8: a slow processor (warning).
    {"0EC0D8D5BBAEC0C0C891597FB9AECFDDA1C3DFBE",
     "0ECDC6C1900DB5D6AFDDA1C3DFBEE782D9E0AEA4C6DBA1D08F0FAFD2AC8B07DFB6E68ED5ABCB96E7C8D7A2D683587DABCEC39AF"
     "CABCB9AFF"
     "A2D8E1ADBCAC8B00DDA5C3D8A9CBD6EC"},
    // 9: not shown by the game.
    {kTitleGame, kTextInternal},
    // 10: the screen is too small.
    {kTitleGame,
     "0ECDCA96FAA3D2CAD3A88B1EBBB5CCE1BDBCF260EAE58BCAD7B9B491473343D37B9BA545C7DB63DAB2DCBEBEE884C08B00D9BCD"
     "AF8"},
    // 11: too few colours on the display.
    {kTitleGame,
     "0ECDCA96EDDAB9B0C1CACB9AFCBFB5CCE1ACA0CADBE484D295EBCAD7B9B4914E3CA301C8D2C698FDA2D497FBAAD2DCBEE3"},
    // 12: the display settings changed while running.
    {kTitleGame,
     "0ECDCA96EDDAB9B0C1CACB9AE2D5B6C1DAA4CCC798E5CECCA6860AD8A4C8CCD1A68B4DA3BFB6E68ED5ABCB96FEADC2C18B1DA2D"
     "BE486C4C6"
     "DFAD9C"},
    // 13, 14: a media library is missing or too old.
    {kTitleMedia, kTextMediaMissing},
    {kTitleMedia, kTextMediaMissing},
    // 15, 16: an old sound library (warnings).
    {kTitleSound,
     "0ECDCA96FAAFD9ACCF97E7C6D0CDA8DCBEE288D598ECD8EB9CA0CD93F5D0B0DCA1C9C290587EA7D9ACCFC498E0CBCB9AFFA2D8E"
     "1AFA7CEC3"
     "9AF2AFDEB5DCB1B4DDB294"},
    {kTitleSound,
     "0ECDCA96FAAFD9ACCF97E7C6D0CDA8DCBEE288D598E2C0CDD6B497FFAFD2AC8B01D4A1CFC1C7CBD8AFD2A29EA06E4CB10CA7D9A"
     "CCF97E2D9"
     "E0AEBFADDAA6C0C0C68508CAD5EB"},
    // 17, 18: not shown by the game.
    {kTitleGame, kTextInternal},
    {kTitleGame, kTextInternal},
};

}  // namespace

TSystemMessage SystemMessageText(int index, const std::string& argument) {
  if (index < 0 || index >= kSystemMessageCount) return {"Message", "Error"};
  TSystemMessage m;
  try {
    m.Caption = DecipherString(kTable[index].Caption);
  } catch (const std::exception&) {
    m.Caption = "Message";
  }
  try {
    m.Text = Format(DecipherString(kTable[index].Text), {argument});
  } catch (const std::exception&) {
    m.Text = "Error";
  }
  return m;
}

TSystemMessage MissingFontsMessage(const std::string& folder) {
  return {SystemMessageText(0, "").Caption,
          "No font file was found in " + folder +
              ", so the game's texts cannot be shown. Please install the game again."};
}

TSystemMessage SettingsNotWrittenMessage(const std::string& archive, const std::string& why) {
  return {SystemMessageText(5, "").Caption,
          "The settings of this game could not be written to " + archive + ": " + why + "."};
}
