// Medals, ranks and the hand-over of a finished game to the top lists.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "app/award_pictures.h"
#include "app/game_record.h"
#include "app/online_services.h"

class TGameSession;

inline constexpr int32_t kTopRank = 19;
inline constexpr int32_t kBetterThanBest = 10;

// An award as the message screen shows it.
struct TAwardMessage {
  std::string Picture;
  std::string Title;
  std::string Text;
  std::string Music;  // a piece of the music folder
};

// What the checks need from the program around them.
struct TAwardHost {
  // The text of a "Strings" key of the main archive, "" when it is missing.
  std::function<std::string(const std::string& key)> Text;
  std::function<void(const TAwardMessage&)> ShowAward;
  // The extra life for a medal already held (message 27).
  std::function<void()> ShowExtraLife;
};

// The award check run after every finished level and once more when a game ends. The counters it
// reads are the session's; the score at the previous check is its own and survives a load.
class TAwards {
 public:
  TAwards(TGameSession& session, TAwardHost host, std::string language)
      : session_(session), host_(std::move(host)), language_(std::move(language)) {}

  // `level` is the number of the level just finished, from 0; `final` when the game ends.
  // True when the check gave an award, or (not final) an extra life.
  bool AwardCheck(int32_t level, bool final);
  void HeldMedalBonus(bool final);
  // The award messages; nothing for numbers out of range or a medal or rank without a name.
  void ShowMedal(int32_t number);
  void ShowRank(int32_t number);

  int32_t ScoreAtLevelStart = 0;

 private:
  // The medal's condition from the counters; medal 10 has none of its own.
  bool MedalDue(int32_t medal, int32_t level, int32_t score) const;
  void Show(const char* nameKey, int32_t message, int32_t number, const char* picture);

  TGameSession& session_;
  TAwardHost host_;
  std::string language_;
};

// A finished game as the top lists take it: the player, the subject, the score, and the
// language-independent names of its difficulty, rank and medals (medals in list order, joined by
// commas).
TopListResult TopListResultOf(const TGameRecord& record,
                              const std::function<std::string(const std::string&)>& text);

struct TTopListCalls {
  std::function<bool(int32_t score)> IsLocalTopListScore;
  std::function<void(const TopListResult&)> AddLocalPlayer;
  std::function<void()> ShowLocalTopList;
  // Set only when the player allows results to go to the global top list.
  std::function<void(const TopListResult&)> SendGlobalScore;
};
// Hands a finished game whose score reaches `minScore` to the local top list when the list takes
// it, and to the global one when that call is set; the local list's page is shown the first time
// in a run (`topListShown`). True when added to the local list.
bool SubmitResult(const TGameRecord& record, int32_t minScore, const TTopListCalls& calls,
                  const std::function<std::string(const std::string&)>& text, bool& topListShown);
