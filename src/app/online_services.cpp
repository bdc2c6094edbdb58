#include "app/online_services.h"

#include <filesystem>

#include "com/com_create.h"
#include "data/utilities.h"
#include "platform/sys/paths.h"

namespace {

// The library's file name, tried in the program folder when the class is not registered.
constexpr const char* kLibraryFile = "libkolvatra.so";
constexpr const char* kProduct = "tezbrolin";

std::string FieldText(const char16_t* s) { return com::Utf8FromBstr(s); }

// Frees the strings of a record the library filled, whatever happens to the caller.
template <class Record>
struct FilledRecord {
  Record r{};
  FilledRecord() = default;
  FilledRecord(const FilledRecord&) = delete;
  FilledRecord& operator=(const FilledRecord&) = delete;
  ~FilledRecord() { com::FreeRecord(r); }
};

void Replace(BSTR& field, std::string_view text) {
  com::SysFreeString(field);
  field = com::BstrFromUtf8(text);
}

}  // namespace

LocalTopListValues GameLocalTopListValues(const std::string& dataFolder) {
  // Kept enciphered like the program's other built-in names.
  const std::string pictures = DecipherString("13C7CFDDB1B1");
  const std::string size = DecipherString("6932");
  const std::string extension = DecipherString("2AAFCA");
  LocalTopListValues v;
  v.HTMLDir = platform::JoinPath(dataFolder, DecipherString("0ECADC89E2D9B4"));
  v.MedalsDir = v.RanksDir = v.TemplateDir = v.LevelDir = pictures;
  v.MaxCount = DecipherString("68CF");
  v.FileName = DecipherString("2EAADCA9C2D9B49FE5DBAA");
  v.LevelWidth = DecipherString("6C37");
  v.ImgHeight = v.RanksWidth = v.MedalWidth = size;
  v.RanksExp = v.MedalExp = v.LevelExp = extension;
  return v;
}

OnlineServices::~OnlineServices() { Done(); }

bool OnlineServices::Create(const OnlineStartSettings& settings, const UnavailableHandler& onUnavailable) {
  Done();
  std::string failure;
  const HRESULT hr =
      com::CoCreateInstance(CLSID_InternetGame, IID_IInternetGame, online_.Receive(), kLibraryFile);
  if (Failed(hr) || !online_) {
    failure = "the online-services library could not be loaded";
  } else if (WordBool ready = kFalse; Failed(online_->InitInternet(&ready))) {
    failure = "the online services could not start";
  } else {
    // Not ready (unusable network settings) still keeps the local top list.
    FilledRecord<TInternetSetup> setup;
    online_->GetInternetSetup(&setup.r);
    const std::string language = settings.language.size() < 4 ? "0" + settings.language : settings.language;
    Replace(setup.r.Language, language);
    Replace(setup.r.Product, kProduct);
    Replace(setup.r.RegistryKey, "\\SOFTWARE\\" + settings.companyName + "\\" + kProduct + "\\");
    Replace(setup.r.UpdateFolder, platform::JoinPath(settings.programFolder, "UpDate"));
    Replace(setup.r.Version, settings.version);
    // Host stays as the library gave it: its default is the built-in server host setting, which
    // is also what a "HOST" entry in the archive's settings asks for.
    online_->SetInternetSetup(&setup.r);

    const LocalTopListValues& t = settings.topList;
    // The page's folder is the game's to provide; the library only writes into it.
    std::error_code folderError;
    std::filesystem::create_directories(t.HTMLDir, folderError);
    FilledRecord<TLocalTopListSetup> local;
    for (auto [field, text] : {std::pair{&local.r.HTMLDir, &t.HTMLDir},
                               {&local.r.MedalsDir, &t.MedalsDir},
                               {&local.r.RanksDir, &t.RanksDir},
                               {&local.r.TemplateDir, &t.TemplateDir},
                               {&local.r.LevelDir, &t.LevelDir},
                               {&local.r.MaxCount, &t.MaxCount},
                               {&local.r.FileName, &t.FileName},
                               {&local.r.ImgHeight, &t.ImgHeight},
                               {&local.r.LevelWidth, &t.LevelWidth},
                               {&local.r.RanksWidth, &t.RanksWidth},
                               {&local.r.MedalWidth, &t.MedalWidth},
                               {&local.r.RanksExp, &t.RanksExp},
                               {&local.r.MedalExp, &t.MedalExp},
                               {&local.r.LevelExp, &t.LevelExp}})
      Replace(*field, *text);
    online_->SetLocalTopListSetup(&local.r);
    ready_ = true;
  }
  if (!ready_) {
    online_.Reset();
    if (onUnavailable) onUnavailable(failure);
  }
  return ready_;
}

void OnlineServices::Done() {
  if (ready_) online_->DoneInternet();
  ready_ = false;
  online_.Reset();
}

std::optional<TopListEntry> OnlineServices::GetBestLocalPlayer() {
  if (!ready_) return std::nullopt;
  FilledRecord<TPlayer> player;
  WordBool found = kFalse;
  if (Failed(online_->GetBestLocalPlayer(&player.r, &found)) || !found) return std::nullopt;
  const TPlayer& p = player.r;
  return TopListEntry{FieldText(p.Date),  FieldText(p.Name), FieldText(p.Difficulty),
                      FieldText(p.Score), FieldText(p.Rank), FieldText(p.Medals)};
}

bool OnlineServices::IsLocalTopListScore(int32_t score) {
  if (!ready_) return false;
  WordBool qualifies = kFalse;
  return Succeeded(online_->IsLocalTopListScore(score, &qualifies)) && qualifies;
}

namespace {

// Our strings stay ours (the library copies what it keeps); the date is the library's to set.
void FillPlayer(TPlayer& p, const TopListResult& result) {
  Replace(p.Date, "");
  Replace(p.Name, result.name);
  Replace(p.Difficulty, result.difficulty);
  Replace(p.Score, result.score);
  Replace(p.Rank, result.rank);
  Replace(p.Medals, result.medals);
  Replace(p.Subject, result.subject);
}

}  // namespace

void OnlineServices::AddLocalPlayer(const TopListResult& result) {
  if (!ready_) return;
  FilledRecord<TPlayer> player;
  FillPlayer(player.r, result);
  online_->AddLocalPlayer(&player.r);
}

bool OnlineServices::SendGlobalScore(const TopListResult& result) {
  if (!ready_) return false;
  FilledRecord<TPlayer> player;
  FillPlayer(player.r, result);
  WordBool accepted = kFalse;
  return Succeeded(online_->SendGlobalScore(&player.r, &accepted)) && accepted;
}

void OnlineServices::ShowLocalTopList() {
  if (ready_) online_->ShowLocalTopList();
}
