// The game's side of the online-services library: creates its object by class identifier at
// start-up, sets it up, hands finished games to the local top list and shuts it down. The library
// is optional; without it every call here does nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "com/com_ptr.h"
#include "com/internet_game.h"

// The fourteen values of the local top list setup, in the library's order.
struct LocalTopListValues {
  std::string HTMLDir, MedalsDir, RanksDir, TemplateDir, LevelDir, MaxCount, FileName, ImgHeight, LevelWidth,
      RanksWidth, MedalWidth, RanksExp, MedalExp, LevelExp;
};

// What the main form knows at start-up.
struct OnlineStartSettings {
  std::string language;        // the game's language code, "409"
  std::string programFolder;   // the folder of the program file
  std::string companyName;     // the maker, for the registry key
  std::string version;         // CurrentVersion
  LocalTopListValues topList;  // usually GameLocalTopListValues(the user data folder)
};

// One finished game as the top list keeps it; texts as the game shows them.
struct TopListResult {
  std::string name, difficulty, score, rank, medals, subject;
};

struct TopListEntry {
  std::string date, name, difficulty, score, rank, medals;
};

// The game's own local top list setup: the page in the top list folder of `dataFolder`, the user's
// own, since the program folder may be read-only and is shared by every user.
LocalTopListValues GameLocalTopListValues(const std::string& dataFolder);

class OnlineServices {
 public:
  // Called with a reason when the library is missing or cannot be set up; the main form shows
  // window message 14 from it.
  using UnavailableHandler = std::function<void(const std::string& reason)>;

  OnlineServices() = default;
  OnlineServices(const OnlineServices&) = delete;
  OnlineServices& operator=(const OnlineServices&) = delete;
  ~OnlineServices();  // Done()

  // CreateOnlineServices: false (and the handler called) when the services are not available.
  bool Create(const OnlineStartSettings& settings, const UnavailableHandler& onUnavailable);
  bool Ready() const { return ready_; }  // OnlineReady
  // DoneInternet when ready, then the object is released. Safe to call twice.
  void Done();

  // The top list calls of the game; each does nothing (or answers "no") when not Ready.
  std::optional<TopListEntry> GetBestLocalPlayer();
  bool IsLocalTopListScore(int32_t score);
  void AddLocalPlayer(const TopListResult& result);
  // The global top list over the network; true when the server took the result.
  bool SendGlobalScore(const TopListResult& result);
  void ShowLocalTopList();  // also the main menu's top list button

 private:
  com::ComPtr<IInternetGame> online_;
  bool ready_ = false;
};
