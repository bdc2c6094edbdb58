// The local top list: the best results of this computer, kept in the registry store under the
// game's key, and the HTML page that shows them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kolvatra {

// The fourteen setup values, in the order of their record and named as their registry values.
enum LocalSetupField {
  lsHTMLDir,
  lsMedalsDir,
  lsRanksDir,
  lsTemplateDir,
  lsLevelDir,
  lsMaxCount,
  lsFileName,
  lsImgHeight,
  lsLevelWidth,
  lsRanksWidth,
  lsMedalWidth,
  lsRanksExp,
  lsMedalExp,
  lsLevelExp,
  lsFieldCount
};
using LocalSetup = std::array<std::string, lsFieldCount>;
extern const std::array<const char*, lsFieldCount> kLocalSetupNames;

// A player as it crosses the interface (the seven wide strings, here in UTF-8).
struct PlayerText {
  std::string Date, Name, Difficulty, Score, Rank, Medals, Subject;
};

// One line of the list: "Name|Score|Rank|Difficulty|Medals|Date|".
struct TLocalPlayer {
  std::string Name, Score, Rank, Difficulty, Medals, Date;
};
TLocalPlayer ParseEntry(const std::string& line);
int32_t EntryScore(const std::string& line);  // 0 when the line has no whole score

class LocalTopList {
 public:
  // `registryKey`: the game's key without a trailing backslash; `lastInserted` lives as long as
  // the library.
  LocalTopList(std::string registryKey, int32_t& lastInserted);

  LocalSetup GetSetup();
  void SetSetup(const LocalSetup& setup);
  int32_t GetLocalLastScore();
  std::vector<std::string> ReadList();

  void AddLocalPlayer(const PlayerText& player);
  void MakeLocalTopList();
  void ShowLocalTopList();
  bool IsLocalTopListScore(int32_t score);

 private:
  // Builds the page of `list` and replaces the file.
  void WritePage(const LocalSetup& setup, const std::vector<std::string>& list);

  std::string key_;
  int32_t& lastInserted_;
};

}  // namespace kolvatra
