/*
 * Empties the records of the online-services interface by handing the addresses of their string
 * fields to one helper and clearing the plain numbers separately.
 */
#include "com/internet_game.h"

namespace com {
namespace {
// Takes addresses, not strings, so that each field ends as null and a second call on the same
// record only meets nulls, which SysFreeString accepts.
template <size_t N>
void FreeAll(BSTR* const (&fields)[N]) {
  for (BSTR* f : fields) {
    SysFreeString(*f);
    *f = nullptr;
  }
}
}  // namespace

void FreeRecord(TInternetSetup& r) {
  FreeAll({&r.Host, &r.Version, &r.Language, &r.Product, &r.RegistryKey, &r.GetLastPath, &r.SetNewPath,
           &r.GetUpdatePath, &r.UpdateFolder});
  r.Port = r.Timeout = 0;
}

void FreeRecord(TPlayer& r) {
  FreeAll({&r.Date, &r.Name, &r.Difficulty, &r.Score, &r.Rank, &r.Medals, &r.Subject});
}

void FreeRecord(TLocalTopListSetup& r) {
  FreeAll({&r.HTMLDir, &r.MedalsDir, &r.RanksDir, &r.TemplateDir, &r.LevelDir, &r.MaxCount, &r.FileName,
           &r.ImgHeight, &r.LevelWidth, &r.RanksWidth, &r.MedalWidth, &r.RanksExp, &r.MedalExp, &r.LevelExp});
}

void FreeRecord(TCurrentDownloadStatus& r) {
  FreeAll({&r.CurrentFile, &r.Downloaded, &r.Failed});
  r = TCurrentDownloadStatus{};
}

}  // namespace com
