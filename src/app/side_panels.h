#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TGPInterface;
class TGPKernel;
class TGPPanel;
class TGPText;

// The best entry of the local top list, as the player gauge shows it.
struct TBestPlayer {
  std::string Name;
  std::string Score;
};

// What the player gauge shows: the best player of the local top list when the online services
// are there, else the name of the one playing.
struct TPlayerDisplaySource {
  bool OnlineReady = false;
  std::function<std::optional<TBestPlayer>()> BestLocalPlayer;
  std::string PlayerName;
};

// The side panels of the game screen, built once per game: one panel per panel record of the
// game record, its gauges from the subject's panel script or, without one, a fixed set per panel
// class. Every gauge belongs to the kernel.
class TSidePanels {
 public:
  TSidePanels(TGPKernel& kernel, TPlayerDisplaySource player) : kernel_(kernel), player_(std::move(player)) {}

  // `script` is the subject's "Script_Interface" text split into lines, or nullptr when the game
  // has none; the lines it uses are taken out of it.
  void BuildSidePanels(const std::vector<int32_t>& panelClasses, std::vector<std::string>* script);
  // The next unused line of the script for that panel class, taken out of the script.
  static std::optional<std::string> NextPanelLine(std::vector<std::string>& script, int32_t panelClass);
  void RunPanelLine(TGPPanel& panel, const std::string& line);

  void BuildDataText(TGPPanel& panel, const std::string& line);
  void BuildText(TGPPanel& panel, const std::string& line);
  void BuildProgress(TGPPanel& panel, const std::string& line);
  void BuildIcon(TGPPanel& panel, const std::string& line);
  void BuildCount(TGPPanel& panel, const std::string& line);
  void BuildCountArray(TGPPanel& panel, const std::string& line);
  void PlayerDisplay(TGPText& text);

  // The level line in the player's language, for the built-in panel and for a script's level
  // gauge that gives no format of its own.
  std::string LevelFormat = "Level %D";

 private:
  void BuildBuiltInPanel(TGPPanel& panel);

  TGPKernel& kernel_;
  TPlayerDisplaySource player_;
};

// The icon's class list of a script line ("Correspondence[23, 24, 25]"); nullopt when the line
// has none or it cannot be read, so the icon keeps its map.
std::optional<std::vector<int32_t>> ReadCorrespondence(const std::string& line);
