/*
 * Decides after a level which rank or medal the player gets, shows it, and passes a finished
 * game's result to the top lists. AwardCheck compares the session's counters with the subject's
 * thresholds, writes the rank and medal fields, and then resets the per-level counters, so it has
 * to run once per level. Messages go out through host callbacks, and an award is recorded even
 * when nothing can be shown.
 */
#include "app/awards.h"

#include <bitset>

#include "app/game_session.h"
#include "data/format.h"
#include "engine/data_fields.h"
#include "engine/game_values.h"
#include "engine/orders.h"

namespace {

// Reads the field afresh on each call, so it sees medals set earlier in the same check. `medal`
// must be within 0..255, as test throws beyond the bitset's size.
bool MedalHeld(int32_t medal) {
  std::bitset<256> members;
  GetFieldMembers(GameFields().MedalsField, members);
  return members.test(static_cast<size_t>(medal));
}

// Builds text keys: "Medal", 3 and an empty language give "Medal_3"; with language "xx" the key is
// "Medal_3_xx".
std::string Key(const char* name, int32_t number, const std::string& language) {
  return std::string(name) + "_" + std::to_string(number) + (language.empty() ? "" : "_" + language);
}

// The order in which medals are looked at; the first that is due ends the check.
constexpr int32_t kMedalOrder[] = {1, 2, 4, 7, 5, 8, 6, 3, 9};
constexpr int32_t kStepAhead = 6;

}  // namespace

// Medals 1 and 7 need more than their threshold, while 2 to 6 are due on reaching it.
bool TAwards::MedalDue(int32_t medal, int32_t level, int32_t score) const {
  const TGameValues& v = GameValues();
  const TGameSession& s = session_;
  switch (medal) {
    case 1:
      return score - ScoreAtLevelStart > v.SS;
    case 2:
      return s.LevelsWithoutLoss >= v.CCP;
    case 3:
      return s.GildedCannonBalls >= v.SGCB;
    case 4:
      return s.BallKills + s.OtherKills >= v.FH;
    case 5:
      return v.ExtraLivesEarned >= v.TL;
    case 6:
      return level >= v.SA;
    case 7:
      return s.FamousHunter > v.SKB;
    case 8:
      // A level without a single bounce does not count: with UF at 5, only 1 to 5 bounces earn the
      // medal.
      return BatState().BounceCount >= 1 && BatState().BounceCount <= v.UF;
    case 9:
      return s.CleanSheet;
    default:
      return false;
  }
}

bool TAwards::AwardCheck(int32_t level, bool final) {
  TGameFields& f = GameFields();
  TGameValues& v = GameValues();
  bool awarded = false;
  const int32_t score = IntegerOf(f.ScoreField);

  // A rank step every SizeLevel levels. A subject that sets SizeLevel to 0 or below has no rank
  // steps (the rule would divide by it).
  if (level >= 1 && v.SizeLevel > 0 && (level + 1) % v.SizeLevel == 0) {
    // With SizeLevel 5 this is reached at levels 4, 9, 14 and so on. A rank step uses up the
    // level's award, so no medal is looked at.
    const int32_t rank = IntegerOf(f.RankField);
    if (rank >= kTopRank) {
      if (MedalHeld(kBetterThanBest)) {
        HeldMedalBonus(final);
      } else {
        SetFieldValue(f.MedalsField, kBetterThanBest);
        ShowMedal(kBetterThanBest);
      }
    } else {
      SetFieldValue(f.RankField, rank + 1);
      ShowRank(rank + 1);
    }
    awarded = true;
  }

  if (level > 0 && !awarded) {
    for (int32_t medal : kMedalOrder) {
      if (!MedalDue(medal, level, score)) continue;
      const bool held = MedalHeld(medal);
      // The step-ahead medal comes once; once held it does not stop the later medals.
      if (medal == kStepAhead && held) continue;
      if (held) {
        HeldMedalBonus(final);
      } else {
        SetFieldValue(f.MedalsField, medal);
        ShowMedal(medal);
      }
      // Counters that run across levels restart once their medal is dealt with, or it would be due
      // again at the next check. This follows the bonus on purpose of order: the extra life given
      // for an already held medal 5 is wiped from ExtraLivesEarned too.
      if (medal == 2) session_.LevelsWithoutLoss = 0;
      if (medal == 7) session_.FamousHunter = 0;
      if (medal == 5) v.ExtraLivesEarned = 0;
      awarded = true;
      break;
    }
  }

  // The score becomes the baseline for medal 1 at the next check. LevelsWithoutLoss goes up even
  // after its reset above, so it leaves this check as 1 in that case.
  ScoreAtLevelStart = score;
  ++session_.LevelsWithoutLoss;
  BatState().BounceCount = 0;
  session_.GildedCannonBalls = 0;
  session_.BallKills = 0;
  session_.OtherKills = 0;
  return awarded;
}

// The life also counts towards medal 5. On the final check nothing is given, though AwardCheck
// still returns true.
void TAwards::HeldMedalBonus(bool final) {
  if (final) return;
  TGameFields& f = GameFields();
  SetFieldValue(f.LivesField, IntegerOf(f.LivesField) + 1);
  ++GameValues().ExtraLivesEarned;
  if (host_.ShowExtraLife) host_.ShowExtraLife();
}

void TAwards::Show(const char* nameKey, int32_t message, int32_t number, const char* picture) {
  // Both callbacks are needed; an award whose name has no text is not shown either.
  if (!host_.Text || !host_.ShowAward) return;
  const std::string name = host_.Text(Key(nameKey, number, language_));
  if (name.empty()) return;
  TAwardMessage m;
  m.Picture = picture;
  const std::string pattern = host_.Text(Key("Message", message, language_));
  m.Text = name;
  // Without a message pattern the bare name is the text.
  if (!pattern.empty()) {
    try {
      m.Text = Format(pattern, {name});
    } catch (const EFormatError&) {
      m.Text = pattern;  // a pattern that does not fit is shown as it stands
    }
  }
  m.Title = host_.Text(Key("Title_Message", message, language_));
  m.Music = "Message_" + std::to_string(message) + ".mid";
  host_.ShowAward(m);
}

void TAwards::ShowMedal(int32_t number) {
  // Numbers start at 1 and the array at 0, so medal 1 takes entry 0.
  if (number < 1 || number > static_cast<int32_t>(kMedalPictures.size())) return;
  Show("Medal", 7, number, kMedalPictures[static_cast<size_t>(number - 1)]);
}

void TAwards::ShowRank(int32_t number) {
  if (number < 1 || number > static_cast<int32_t>(kRankPictures.size())) return;
  Show("Rank", 8, number, kRankPictures[static_cast<size_t>(number - 1)]);
}

TopListResult TopListResultOf(const TGameRecord& record,
                              const std::function<std::string(const std::string&)>& text) {
  // `text` must hold a callable, since calling an empty std::function throws. The keys carry no
  // language suffix.
  TopListResult r;
  r.name = record.PlayerName;
  r.subject = record.SubjectTitle;
  r.score = std::to_string(record.Score);
  r.difficulty = text(Key("Name_Difficulty", static_cast<int32_t>(record.Difficulty), ""));
  r.rank = text(Key("Name_Rank", record.Rank, ""));
  for (uint8_t medal : record.MedalList) {
    if (medal == TGameRecord::kUnusedMarker) continue;
    // The comma goes in before every name but the first, giving "a,b" with none at the end.
    if (!r.medals.empty()) r.medals += ",";
    r.medals += text(Key("Name_Medals", medal, ""));
  }
  return r;
}

// Returns true only when the score enters the local list; the global score may have been sent even
// when it returns false.
bool SubmitResult(const TGameRecord& record, int32_t minScore, const TTopListCalls& calls,
                  const std::function<std::string(const std::string&)>& text, bool& topListShown) {
  if (record.Score < minScore) return false;
  const TopListResult result = TopListResultOf(record, text);
  if (calls.SendGlobalScore) calls.SendGlobalScore(result);
  if (!calls.IsLocalTopListScore || !calls.IsLocalTopListScore(record.Score)) return false;
  if (calls.AddLocalPlayer) calls.AddLocalPlayer(result);
  // The caller keeps topListShown between calls, so the list opens once however many results are
  // submitted.
  if (!topListShown && calls.ShowLocalTopList) {
    calls.ShowLocalTopList();
    topListShown = true;
  }
  return true;
}
