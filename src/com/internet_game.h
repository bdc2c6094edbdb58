// The online-services interface that crosses between the game (or any other program) and the
// library libkolvatra.so. Field order, widths and method order are the binary contract.
#pragma once

#include <cstdint>

#include "com/bstr.h"
#include "com/unknown.h"

using WordBool = int16_t;  // true is -1
constexpr WordBool kTrue = -1;
constexpr WordBool kFalse = 0;

inline constexpr GUID CLSID_InternetGame = {
    0x7FB3E3A1, 0x829C, 0x11D3, {0x80, 0x32, 0x00, 0xA0, 0xC9, 0x41, 0xA5, 0x6C}};
inline constexpr GUID IID_IInternetGame = {
    0x4D7ED800, 0x82BC, 0x11D3, {0x80, 0x32, 0x00, 0xA0, 0xC9, 0x41, 0xA5, 0x6C}};

struct TInternetSetup {
  BSTR Host;
  int32_t Port;
  int32_t Timeout;  // milliseconds
  BSTR Version;
  BSTR Language;  // Windows language code, "0409"
  BSTR Product;
  BSTR RegistryKey;
  BSTR GetLastPath;
  BSTR SetNewPath;
  BSTR GetUpdatePath;
  BSTR UpdateFolder;
};

// Date, Name, Difficulty, Score, Rank, Medals, Subject.
struct TPlayer {
  BSTR Date;
  BSTR Name;
  BSTR Difficulty;
  BSTR Score;
  BSTR Rank;
  BSTR Medals;
  BSTR Subject;
};

struct TLocalTopListSetup {
  BSTR HTMLDir;
  BSTR MedalsDir;
  BSTR RanksDir;
  BSTR TemplateDir;
  BSTR LevelDir;
  BSTR MaxCount;
  BSTR FileName;
  BSTR ImgHeight;
  BSTR LevelWidth;
  BSTR RanksWidth;
  BSTR MedalWidth;
  BSTR RanksExp;
  BSTR MedalExp;
  BSTR LevelExp;
};

struct TCurrentDownloadStatus {
  BSTR CurrentFile;
  int32_t CurrentIndex;
  int32_t FileCount;
  int32_t CurrentSize;
  int32_t CurrentReceived;
  int32_t TotalSize;
  int32_t TotalReceived;
  int32_t DownloadedCount;
  BSTR Downloaded;  // one file name per line
  BSTR Failed;
};

// Status methods return an HRESULT and answer through their last parameter; the others return
// nothing. Out records are filled completely and whatever they held before is not freed, so
// callers pass zeroed records and free the strings they get.
struct IInternetGame : IUnknown {
  virtual HRESULT InitInternet(WordBool* ready) = 0;
  virtual void DoneInternet() = 0;
  virtual void GetInternetSetup(TInternetSetup* setup) = 0;
  virtual void SetInternetSetup(const TInternetSetup* setup) = 0;
  virtual HRESULT GetVersion(BSTR* version) = 0;
  virtual HRESULT CheckInternet(WordBool* online) = 0;
  virtual HRESULT GetGlobalLastScore(int32_t* score) = 0;
  virtual HRESULT SendGlobalScore(const TPlayer* player, WordBool* accepted) = 0;
  virtual void ShowGlobalTopList() = 0;
  virtual HRESULT GetUpdateCount(int32_t* count) = 0;
  virtual HRESULT GetUpdateList(BSTR* list, WordBool skipInstalled, WordBool showPrice, WordBool free,
                                WordBool shareware, WordBool paid, int32_t* count) = 0;
  virtual HRESULT DownloadFreeUpdates(WordBool skipInstalled, int32_t* count) = 0;
  virtual HRESULT DownloadUpdates(const char16_t* titles, int32_t* count) = 0;
  virtual void GetDownloadStatus(TCurrentDownloadStatus* status) = 0;
  virtual void CancelDownload(WordBool cancel) = 0;
  virtual void LoadInstalledList(const char16_t* fileName) = 0;
  virtual void AddInstalled(const char16_t* name, const char16_t* version) = 0;
  virtual void GetInstalledList(BSTR* names, BSTR* versions) = 0;
  virtual void GetLocalTopListSetup(TLocalTopListSetup* setup) = 0;
  virtual void SetLocalTopListSetup(const TLocalTopListSetup* setup) = 0;
  virtual HRESULT GetLocalLastScore(int32_t* score) = 0;
  virtual void AddLocalPlayer(const TPlayer* player) = 0;
  virtual void MakeLocalTopList() = 0;
  virtual void ShowLocalTopList() = 0;
  virtual HRESULT GetBestLocalPlayer(TPlayer* player, WordBool* found) = 0;
  virtual HRESULT IsLocalTopListScore(int32_t score, WordBool* qualifies) = 0;
  virtual HRESULT GetLocalTopListCount(int32_t* count) = 0;
  virtual HRESULT GetLocalPlayer(int32_t index, TPlayer* player, WordBool* found) = 0;

 protected:
  ~IInternetGame() = default;
};

static_assert(sizeof(TInternetSetup) == 80 && sizeof(TPlayer) == 56 && sizeof(TLocalTopListSetup) == 112 &&
              sizeof(TCurrentDownloadStatus) == 56);

namespace com {
// Frees every string of a record the library filled and zeroes it for reuse.
void FreeRecord(TInternetSetup& r);
void FreeRecord(TPlayer& r);
void FreeRecord(TLocalTopListSetup& r);
void FreeRecord(TCurrentDownloadStatus& r);
}  // namespace com
