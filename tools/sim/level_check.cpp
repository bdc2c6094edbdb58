#include "sim/level_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "data/random.h"

namespace {

// Ticks an attempt at a level gets before it counts as not cleared, and the fresh games a round
// gets: the autopilot is no perfect player, and a level it loses once to an unlucky prize is
// still a level that can be cleared.
constexpr int64_t kLevelTickLimit = 60000;
constexpr int32_t kLevelAttempts = 3;
// Rounds per level, each with its own seed: one game is at the mercy of the prizes that fall
// (an exit token ends a level at once), the median of five is not.
constexpr int32_t kRounds = 5;
// A lost life weighs like this many ticks of play, a game lost like the ticks it was given.
constexpr int64_t kTicksPerLife = 3000;

template <typename T>
T Median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::vector<double> Ranks(const std::vector<double>& v) {
  std::vector<size_t> order(v.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return v[a] < v[b]; });
  std::vector<double> ranks(v.size());
  for (size_t i = 0; i < order.size();) {
    size_t j = i;
    while (j + 1 < order.size() && v[order[j + 1]] == v[order[i]]) ++j;
    for (size_t k = i; k <= j; ++k) ranks[order[k]] = (static_cast<double>(i + j) / 2) + 1;
    i = j + 1;
  }
  return ranks;
}

TLevelResult PlayLevel(TSimulation& sim, int32_t level, uint32_t seed) {
  TLevelResult result;
  result.Level = level;
  int32_t roundsCleared = 0;
  std::vector<int64_t> ticks, difficulty;
  for (int32_t round = 0; round < kRounds; ++round) {
    SetRandomSeed(seed + static_cast<uint32_t>(round));
    int64_t spent = 0;
    int32_t lost = 0;
    int32_t attempt = 0;
    while (attempt < kLevelAttempts && (attempt == 0 || sim.LevelsCleared() == 0)) {
      // Each attempt is a new game that starts at the level, once the last one's messages
      // (awards, the end of the game) have been read.
      sim.AnswerMessages(kLevelTickLimit);
      sim.StartGame(level);
      ++attempt;
      const int64_t start = sim.Ticks();
      while (sim.LevelsCleared() == 0 && !sim.GameEnded() && sim.Ticks() - start < kLevelTickLimit)
        sim.Tick(nullptr);
      lost += sim.LivesLost();
      spent += sim.Ticks() - start;
    }
    const bool cleared = sim.LevelsCleared() > 0;
    roundsCleared += cleared ? 1 : 0;
    result.LivesLost += lost;
    result.Attempts += attempt;
    ticks.push_back(spent);
    difficulty.push_back(spent + kTicksPerLife * lost);
  }
  // A level counts as cleared when the autopilot clears it in most rounds: one round's three
  // games lost to unlucky prizes do not make it a level nobody can clear.
  result.Cleared = 2 * roundsCleared > kRounds;
  result.Ticks = Median(ticks);
  result.Difficulty = Median(difficulty);
  return result;
}

}  // namespace

double RankCorrelation(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size() || a.size() < 2) return 0;
  const std::vector<double> ra = Ranks(a), rb = Ranks(b);
  const double mean = (static_cast<double>(a.size()) + 1) / 2;
  double sab = 0, saa = 0, sbb = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    sab += (ra[i] - mean) * (rb[i] - mean);
    saa += (ra[i] - mean) * (ra[i] - mean);
    sbb += (rb[i] - mean) * (rb[i] - mean);
  }
  return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0;
}

void CheckLevels(TSimulation& sim, uint32_t seed) {
  std::vector<double> numbers, difficulty;
  int32_t count = 1;
  int32_t cleared = 0;
  for (int32_t level = 0; level < count; ++level) {
    const TLevelResult r = PlayLevel(sim, level, seed);
    count = sim.LevelCount();
    cleared += r.Cleared ? 1 : 0;
    numbers.push_back(level);
    difficulty.push_back(static_cast<double>(r.Difficulty));
    std::printf(
        "{\"level\": %d, \"cleared\": %s, \"ticks\": %lld, \"lives_lost\": %d, \"attempts\": %d, "
        "\"difficulty\": %lld}\n",
        level, r.Cleared ? "true" : "false", static_cast<long long>(r.Ticks), r.LivesLost, r.Attempts,
        static_cast<long long>(r.Difficulty));
  }
  std::printf("{\"levels\": %d, \"cleared\": %d, \"rank_correlation\": %.3f}\n", count, cleared,
              RankCorrelation(numbers, difficulty));
}
