#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/game_record.h"
#include "app/key_table.h"
#include "engine/events.h"
#include "engine/kernel.h"
#include "levels/level_records.h"

class TGPNation;
class TGPResource;
class TGPObject;
struct TGPGObj_1;
struct TStructureOfLevel_1;

// Input states of the play keys (the rows of the key assignment table).
enum TPlayState : uint8_t {
  psUp = 0,
  psDown = 1,
  psLeft = 2,
  psRight = 3,
  psFire = 4,
  psSecondFire = 5,
  psPause = 6,
  psOptions = 7,
  psQuit = 9,
  psSaveGame = 11,
  psEndGame = 10,
  psScreenshot = 13,
  psBack = 14,
  psHelp = 15,
  psConfirm = 16,
};

// What the session needs from the program around it: the real window, or the headless runner.
// Every member may stay empty; the session then goes on as the comments say.
struct TSessionHost {
  // An in-game message by number with its picture and arguments. OnOk runs when the player
  // confirms it, OnHide when it goes away. Without a message screen the host confirms at once.
  std::function<void(int32_t number, int32_t image, const std::vector<std::string>& args,
                     std::function<void()> onOk, std::function<void()> onHide)>
      ShowGameMessage;
  // A fatal system message (mode -1 ends the program).
  std::function<void(int32_t mode, int32_t index, const std::string& argument)> ShowSystemMessage;
  std::function<void()> ClipCursor;
  std::function<void()> ReleaseCursor;
  std::function<void()> CloseProgram;
  // The file name of the music now playing.
  std::function<std::string()> CurrentMusic;
  // The medal and rank check after a level; true when it showed an award message.
  std::function<bool(int32_t level, bool final)> AwardCheck;
  // Hands the finished game to the top lists.
  std::function<void()> SubmitResult;
  // The mouse-capture setting: the pointer steers the bat.
  std::function<bool()> MouseCapture;
  // Puts the game's side panels beside the field: the game record's panel list, and the subject
  // archive that may hold a panel script (nullptr for a plain level file).
  std::function<void(const TRecordInterfaceGame& game, TGPResource* archive)> BuildPanels;
};

// One game: a subject played level after level by one player at one difficulty, and the play
// rules that run while a level is on. The kernel's events and the objects' handlers lead here.
class TGameSession : public TObject {
 public:
  TGameSession(TGPKernel& kernel, std::string resourceFolder, TSessionHost host);
  ~TGameSession() override;
  TGameSession(const TGameSession&) = delete;
  TGameSession& operator=(const TGameSession&) = delete;

  // Puts the session's handlers on the kernel (done by the constructor).
  void InstallKernelEvents();

  // Game and level flow.
  void StartNewGame();
  // The game reads the input from now on, with fresh flow flags; new and loaded games both begin
  // so.
  void BeginPlay();
  // Fills the game record for a subject file of the resource folder and starts it at once, as
  // the new-game screen does after the player chose.
  void PlaySubject(const std::string& subjectFile, int32_t difficulty, const std::string& player);
  // Opens the subject (a level stream or an ".ig" archive) and sets up its game: level stream,
  // picture set, map, data fields and side panels.
  void CreateGames(const std::string& name);
  // Throws away the game loaded, if any.
  void DestroyGames();
  void OnGPNewLife(TObject* sender);
  void OnGPEndLife(TObject* sender);
  void OnGPNextLevel(TObject* sender);
  void OnGPLastLevel(TObject* sender);
  void OnGPSortNation(TObject* sender);
  void StartLevel(int32_t number, bool quiet);
  // Builds a level from its record (StartLevel reads it from the level stream).
  void PlayLevel(std::unique_ptr<TStructureOfLevel_1> record, int32_t number, bool quiet);
  void LoseLife(bool countIt);
  void EndGameToMenu();
  void ReleaseTables();
  void ApplyClassRecord(TGPNation* nation, TGPObject* object);

  // Play rules.
  void PlayInput(TObject* sender, TDXInputStates& keys);
  // Results: 0 hidden, 1 shown, 255 ignored.
  int32_t ToggleMainScreen(const std::string& name);
  int32_t ToggleSubScreen(const std::string& name);
  // A screen was opened from play and the game waits under it.
  bool PlayUnderScreen() const;
  // Closes a screen opened from play: the game goes on with the music it had.
  void ReturnToPlay(const std::string& screen);
  void WorldStep(TObject* sender);
  void CheckVelocity(double& value, TObject* sender, TVelocityAxis axis);
  void ObjectReleased(TObject* sender);
  bool BricksLeft(TObject* except) const;
  void LevelCleared();
  bool OnlyFixedBricksLeft() const;
  void NetSetKind(TObject* sender, int32_t value);
  void BallSplit(TObject* sender, TObject* dest, std::span<const int32_t> idKinds,
                 std::span<const int32_t> idClasses);
  void BallFollow(TObject* sender);
  void BrickHit(TObject* sender);
  void BrickRehit(TObject* sender, bool vibrating, int32_t& hitCount, uint8_t newValue);
  // Orders the bat's effects so that they draw in a fixed order.
  void OnSort_Effect_Rocet(TGPStructure* item, TListStructure* list);
  // Saves the drawn frame as a bitmap in the screenshot folder.
  void TakeScreenshot();
  // A key went down (from the window's events): a tap shorter than a tick still counts as held
  // on the next tick.
  void KeyPressed(uint16_t key);

  TGPKernel& Kernel;
  TSessionHost Host;
  std::string ResourceFolder;
  // The game being played: what a saved game stores and what the top lists are told.
  TGameRecord Record;
  // The subject list of the new-game screen; nullptr while that screen is closed.
  const void* SubjectList = nullptr;
  std::string SubjectPath;
  std::unique_ptr<TStructureOfLevel_1> CurrentLevel;
  TGPNation* TargetNation = nullptr;
  int32_t StartLevelNumber = 0;
  bool MenuDuringPlay = false;
  bool ScreenshotsEnabled = true;
  std::string ScreenshotFolder;
  std::string WelcomeText;
  // The player's language ("407", "409", "419"), for the subject's level names.
  std::string Language = "409";
  int32_t FrameCounter = 0;
  TDXInputStates PendingKeys;
  std::string LastMusic;
  // Three key codes for each of the 36 input states (Windows virtual-key codes, 0 = none).
  TKeyTable KeyAssignList = DefaultKeyTable();
  bool JoystickEnabled = true;

  // Counters of the rules.
  int32_t BrickCheckCounter = 0;
  int32_t AutoLaunchCounter = 0;
  int64_t LastScreenToggle = -1;
  uint8_t KeyStep = 1;

  // Counters the awards read.
  int32_t LevelsWithoutLoss = 0;
  bool CleanSheet = false;
  int32_t GildedCannonBalls = 0;
  int32_t FamousHunter = 0;
  int32_t BallKills = 0;
  int32_t OtherKills = 0;
  // Levels cleared in this game, for the runner and the top lists.
  int32_t LevelsCleared = 0;
  bool GameOver = false;

 private:
  // The input states held now on the keyboard and the joystick.
  TDXInputStates ReadDevices();
  void CreateLevelObjects(const TStructureOfLevel_1& level);
  void PlaceBat(const TStructureOfLevel_1& level);
  void PlaceBalls(const TStructureOfLevel_1& level);
  void SpawnTarget();
  // Moving targets are tougher by 2 for each difficulty step above the first.
  int32_t TargetToughnessBonus() const;
  void ChargeSpecialWeapon(TGPObject& bat, bool secondFire);
  int32_t ToggleScreen(const std::string& name, bool main);
  TGPObject* Player() const { return Kernel.Player; }
  // Queues a sound of the whole game (no sender).
  void GameSound(uint16_t number);
  void ShowMessage(int32_t number, int32_t image, const std::vector<std::string>& args,
                   std::function<void()> onOk, std::function<void()> onHide);

  // The end of the level is queued once, however many rules find it cleared in one tick.
  bool levelEndQueued_ = false;
  std::bitset<256> tapped_;
  // The key handler that was there before the game (the menus'), given back when it ends.
  TDXKeyDown menuInput_;
  std::vector<std::unique_ptr<TStructureOfLevel_1>> retiredLevels_;
};

// The difficulty of a new or loaded game and its speed caps: difficulty 1 to 3 takes its
// "SpeedDifficulty" pair, any other value (5, 20).
void ApplyDifficultySpeedCaps(int32_t difficulty);

// Applies a level record's values to an object; with `link`, the object keeps the record as
// the one that placed it.
void ApplyLevelRecord(TGPObject& object, const TGPGObj_1& record, bool link);
