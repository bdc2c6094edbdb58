// The class behind IInternetGame. It has no fields of its own beyond its reference count: all
// state is the library's (see library_state.h), shared by every object.
#pragma once

#include <atomic>

#include "com/internet_game.h"

namespace kolvatra {

class TInternetGame final : public IInternetGame {
 public:
  TInternetGame();

  HRESULT QueryInterface(const GUID* iid, void** out) override;
  uint32_t AddRef() override;
  uint32_t Release() override;

  HRESULT InitInternet(WordBool* ready) override;
  void DoneInternet() override;
  void GetInternetSetup(TInternetSetup* setup) override;
  void SetInternetSetup(const TInternetSetup* setup) override;
  HRESULT GetVersion(BSTR* version) override;
  HRESULT CheckInternet(WordBool* online) override;
  HRESULT GetGlobalLastScore(int32_t* score) override;
  HRESULT SendGlobalScore(const TPlayer* player, WordBool* accepted) override;
  void ShowGlobalTopList() override;
  HRESULT GetUpdateCount(int32_t* count) override;
  HRESULT GetUpdateList(BSTR* list, WordBool skipInstalled, WordBool showPrice, WordBool free,
                        WordBool shareware, WordBool paid, int32_t* count) override;
  HRESULT DownloadFreeUpdates(WordBool skipInstalled, int32_t* count) override;
  HRESULT DownloadUpdates(const char16_t* titles, int32_t* count) override;
  void GetDownloadStatus(TCurrentDownloadStatus* status) override;
  void CancelDownload(WordBool cancel) override;
  void LoadInstalledList(const char16_t* fileName) override;
  void AddInstalled(const char16_t* name, const char16_t* version) override;
  void GetInstalledList(BSTR* names, BSTR* versions) override;
  void GetLocalTopListSetup(TLocalTopListSetup* setup) override;
  void SetLocalTopListSetup(const TLocalTopListSetup* setup) override;
  HRESULT GetLocalLastScore(int32_t* score) override;
  void AddLocalPlayer(const TPlayer* player) override;
  void MakeLocalTopList() override;
  void ShowLocalTopList() override;
  HRESULT GetBestLocalPlayer(TPlayer* player, WordBool* found) override;
  HRESULT IsLocalTopListScore(int32_t score, WordBool* qualifies) override;
  HRESULT GetLocalTopListCount(int32_t* count) override;
  HRESULT GetLocalPlayer(int32_t index, TPlayer* player, WordBool* found) override;

 private:
  ~TInternetGame();
  std::atomic<uint32_t> refs_{1};
};

// Objects and server locks alive; the library may be unloaded when both are zero.
extern std::atomic<int> gServerReferences;

}  // namespace kolvatra
