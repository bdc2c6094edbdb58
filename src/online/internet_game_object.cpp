/*
 * Implements the COM object through which a game uses the online library: setup, global scores,
 * updates and the local top list. The object itself holds little more than its reference count;
 * the work is done on the shared State(), its TopList and Session, and on a LocalTopList built for
 * each call. Methods check their pointers, convert between BSTR and UTF-8 text, and run their work
 * inside Status() or Plain(), which keep exceptions from reaching the caller. State() may have no
 * TopList or Session, so each use tests for them first and gives a neutral answer when they are
 * absent.
 */
#include "online/internet_game_object.h"

#include "com/bstr.h"
#include "online/failure.h"
#include "online/library_state.h"
#include "online/local_top_list.h"
#include "online/text.h"
#include "platform/sys/registry.h"
#include "platform/sys/shell_open.h"

namespace kolvatra {

// Number of TInternetGame objects alive, kept by the constructor and destructor and independent of
// the references held on each object.
std::atomic<int> gServerReferences{0};

namespace {

using com::BstrFromUtf8;
using com::Utf8FromBstr;

constexpr WordBool Word(bool b) { return b ? kTrue : kFalse; }

// Status methods: any exception becomes the returned failure code.
template <class F>
HRESULT Status(F&& body) {
  try {
    body();
    return S_OK;
  } catch (...) {
    return CurrentFailure();
  }
}

// For methods without a status: the failure is reported under the method's name, and the caller
// sees no sign of it.
template <class F>
void Plain(const char* method, F&& body) {
  try {
    body();
  } catch (...) {
    ReportCurrentFailure(method);
  }
}

// Built anew for each call, so it works with the registry key that State() holds at that moment.
LocalTopList TopList() { return LocalTopList(State().RegistryKey, State().LastInserted); }

// Filled by position, so the order here must match the declaration of PlayerText: two swapped
// strings would still compile.
PlayerText FromRecord(const TPlayer& p) {
  return {Utf8FromBstr(p.Date), Utf8FromBstr(p.Name),   Utf8FromBstr(p.Difficulty), Utf8FromBstr(p.Score),
          Utf8FromBstr(p.Rank), Utf8FromBstr(p.Medals), Utf8FromBstr(p.Subject)};
}

// Fills every field; what the record held before belongs to the caller and is left alone.
void ToRecord(const PlayerText& p, TPlayer& r) {
  // The new record is complete before it is assigned, so a conversion that throws leaves the
  // caller's record as it was.
  r = TPlayer{BstrFromUtf8(p.Date), BstrFromUtf8(p.Name),   BstrFromUtf8(p.Difficulty), BstrFromUtf8(p.Score),
              BstrFromUtf8(p.Rank), BstrFromUtf8(p.Medals), BstrFromUtf8(p.Subject)};
}

// The subject is left empty, since nothing is taken for it from a local list entry.
PlayerText FromEntry(const std::string& line) {
  const TLocalPlayer e = ParseEntry(line);
  return {e.Date, e.Name, e.Difficulty, e.Score, e.Rank, e.Medals, ""};
}

// The fields of the local setup record, in the order of LocalSetupField.
template <class Record>
auto SetupFields(Record& r) {
  return std::array{&r.HTMLDir,    &r.MedalsDir, &r.RanksDir,  &r.TemplateDir, &r.LevelDir,
                    &r.MaxCount,   &r.FileName,  &r.ImgHeight, &r.LevelWidth,  &r.RanksWidth,
                    &r.MedalWidth, &r.RanksExp,  &r.MedalExp,  &r.LevelExp};
}

}  // namespace

TInternetGame::TInternetGame() { ++gServerReferences; }
TInternetGame::~TInternetGame() { --gServerReferences; }

// Both accepted interfaces yield the same pointer, with a reference added that the caller must
// release. On refusal the out pointer is null, and a null iid is answered like an unknown
// interface.
HRESULT TInternetGame::QueryInterface(const GUID* iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!iid || !(*iid == IID_IUnknown || *iid == IID_IInternetGame)) return E_NOINTERFACE;
  AddRef();
  *out = static_cast<IInternetGame*>(this);
  return S_OK;
}

uint32_t TInternetGame::AddRef() { return ++refs_; }

uint32_t TInternetGame::Release() {
  // The count is kept in a local because the member no longer exists once the object has deleted
  // itself.
  const uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT TInternetGame::InitInternet(WordBool* ready) {
  if (!ready) return E_POINTER;
  return Status([&] { *ready = Word(State().InitInternet()); });
}

void TInternetGame::DoneInternet() {
  Plain("DoneInternet", [] { State().DoneInternet(); });
}

void TInternetGame::GetInternetSetup(TInternetSetup* setup) {
  if (!setup) return;
  Plain("GetInternetSetup", [&] {
    // The fields go by position, so this list, the one in SetInternetSetup and the declarations of
    // both structures must keep the same order.
    const InternetSetup& s = State().Setup;
    *setup = TInternetSetup{BstrFromUtf8(s.Host),
                            s.Port,
                            s.Timeout,
                            BstrFromUtf8(s.Version),
                            BstrFromUtf8(s.Language),
                            BstrFromUtf8(s.Product),
                            BstrFromUtf8(s.RegistryKey),
                            BstrFromUtf8(s.GetLastPath),
                            BstrFromUtf8(s.SetNewPath),
                            BstrFromUtf8(s.GetUpdatePath),
                            BstrFromUtf8(s.UpdateFolder)};
  });
}

void TInternetGame::SetInternetSetup(const TInternetSetup* setup) {
  if (!setup) return;
  Plain("SetInternetSetup", [&] {
    InternetSetup& s = State().Setup;
    // All strings are converted before the assignment, so a failing conversion leaves the old
    // setup in force and ApplySetup() is not reached.
    s = InternetSetup{Utf8FromBstr(setup->Host),
                      setup->Port,
                      setup->Timeout,
                      Utf8FromBstr(setup->Version),
                      Utf8FromBstr(setup->Language),
                      Utf8FromBstr(setup->Product),
                      Utf8FromBstr(setup->RegistryKey),
                      Utf8FromBstr(setup->GetLastPath),
                      Utf8FromBstr(setup->SetNewPath),
                      Utf8FromBstr(setup->GetUpdatePath),
                      Utf8FromBstr(setup->UpdateFolder)};
    // Has to follow the assignment, as it works from the new setup.
    State().ApplySetup();
  });
}

HRESULT TInternetGame::GetVersion(BSTR* version) {
  if (!version) return E_POINTER;
  return Status([&] { *version = BstrFromUtf8("1.1"); });
}

HRESULT TInternetGame::CheckInternet(WordBool* online) {
  if (!online) return E_POINTER;
  // The server is asked only when the library is online and a TopList exists; otherwise the answer
  // is false with S_OK.
  return Status([&] {
    const LibraryState& st = State();
    *online = Word(st.Online && st.TopList && st.TopList->CheckInternet());
  });
}

HRESULT TInternetGame::GetGlobalLastScore(int32_t* score) {
  if (!score) return E_POINTER;
  return Status([&] {
    const LibraryState& st = State();
    if (st.Online && st.TopList) *score = st.TopList->GetLast();  // off: the caller's value stays
  });
}

// Being offline is not a failure: the call returns S_OK with accepted set to false. The caller
// therefore has to look at both values.
HRESULT TInternetGame::SendGlobalScore(const TPlayer* player, WordBool* accepted) {
  if (!player || !accepted) return E_POINTER;
  return Status([&] {
    LibraryState& st = State();
    if (!st.Online || !st.TopList) {
      *accepted = kFalse;
      return;
    }
    std::string email;
    platform::Registry reg;
    // Without the key the address stays empty and the score is still sent. A registry exception,
    // however, ends the call before anything goes out.
    if (reg.OpenKey("\\" + st.RegistryKey, false)) email = reg.ReadString("PlayerEmail");
    // Date and name are converted with the rest of the record but not passed on; the new entry is
    // identified by the email address instead.
    const PlayerText p = FromRecord(*player);
    *accepted = Word(st.TopList->SendNew(
        TNewPlayer{email, p.Difficulty, p.Score, p.Rank, NormalizeSpaces(p.Medals), p.Subject}));
  });
}

void TInternetGame::ShowGlobalTopList() {
  // Opens the page with the platform's document handler and does not depend on the online state or
  // on a TopList.
  Plain("ShowGlobalTopList", [] {
    platform::OpenDocument("http://" + State().Setup.Host +
                           "/cgi-bin/get_top.pl?lng=" + State().LanguageWord);
  });
}

HRESULT TInternetGame::GetUpdateCount(int32_t* count) {
  if (!count) return E_POINTER;
  // A count of -1 means that no list could be asked for, which keeps it apart from a list with 0
  // updates.
  return Status([&] {
    LibraryState& st = State();
    *count = st.Online && st.Session ? st.Session->FetchList() : -1;
  });
}

HRESULT TInternetGame::GetUpdateList(BSTR* list, WordBool skipInstalled, WordBool showPrice, WordBool free,
                                     WordBool shareware, WordBool paid, int32_t* count) {
  if (!list || !count) return E_POINTER;
  return Status([&] {
    std::vector<std::string> lines;
    // Stays -1, with an empty list, when there is no session. The online state is not tested here,
    // unlike in GetUpdateCount.
    int32_t n = -1;
    if (const auto& session = State().Session) {
      // One bit for each kind of price: free and paid without shareware gives 1 | 4 = 5, and no
      // flag at all gives 0.
      const int mask = (free ? 1 : 0) | (shareware ? 2 : 0) | (paid ? 4 : 0);
      n = session->ListOffered(lines, skipInstalled != 0, showPrice != 0, mask);
    }
    *list = BstrFromUtf8(JoinLines(lines));
    *count = n;
  });
}

HRESULT TInternetGame::DownloadFreeUpdates(WordBool skipInstalled, int32_t* count) {
  if (!count) return E_POINTER;
  // Offline gives 0 here, not the -1 of GetUpdateCount and DownloadUpdates, so a caller cannot
  // tell it from a run that downloaded nothing.
  return Status([&] {
    LibraryState& st = State();
    *count = st.Online && st.Session ? st.Session->DownloadFree(skipInstalled != 0) : 0;
  });
}

HRESULT TInternetGame::DownloadUpdates(const char16_t* titles, int32_t* count) {
  if (!count) return E_POINTER;
  return Status([&] {
    LibraryState& st = State();
    // The order matters: the session must be known to exist before its connection is asked for.
    if (!st.Online || !st.Session || !st.Session->HasConnection()) {
      *count = -1;
      return;
    }
    // Titles arrive as one text with a title on each line. The count is read from the report after
    // the download call has returned.
    st.Session->DownloadByTitles(SplitLines(Utf8FromBstr(titles)));
    *count = st.Session->Report().status.DownloadedCount;
  });
}

void TInternetGame::GetDownloadStatus(TCurrentDownloadStatus* status) {
  if (!status) return;
  Plain("GetDownloadStatus", [&] {
    // Without a session this default report is what the caller receives. The figures and both file
    // lists come from a single Report() call, so they describe the same moment.
    DownloadReport r;
    if (const auto& session = State().Session) r = session->Report();
    const TRcvdStatus& s = r.status;
    *status = TCurrentDownloadStatus{BstrFromUtf8(s.CurrentFile),
                                     s.CurrentIndex,
                                     s.FileCount,
                                     s.CurrentSize,
                                     s.CurrentReceived,
                                     s.TotalSize,
                                     s.TotalReceived,
                                     s.DownloadedCount,
                                     BstrFromUtf8(JoinLines(r.downloaded)),
                                     BstrFromUtf8(JoinLines(r.failed))};
  });
}

void TInternetGame::CancelDownload(WordBool cancel) {
  Plain("CancelDownload", [&] {
    // The flag is passed through, so a false value reaches the session as well.
    if (const auto& session = State().Session) session->Cancel(cancel != 0);
  });
}

void TInternetGame::LoadInstalledList(const char16_t* fileName) {
  Plain("LoadInstalledList", [&] {
    if (const auto& session = State().Session) session->LoadInstalled(Utf8FromBstr(fileName));
  });
}

void TInternetGame::AddInstalled(const char16_t* name, const char16_t* version) {
  Plain("AddInstalled", [&] {
    // Name and version are joined into one line, each followed by a double bar: "Forest" and "1.2"
    // become "Forest||1.2||". With no session the entry is dropped silently.
    if (const auto& session = State().Session)
      session->AddInstalled(Utf8FromBstr(name) + "||" + Utf8FromBstr(version) + "||");
  });
}

void TInternetGame::GetInstalledList(BSTR* names, BSTR* versions) {
  if (!names || !versions) return;
  Plain("GetInstalledList", [&] {
    // Two parallel lists: line i of the versions belongs to line i of the names. Without a session
    // both are empty.
    std::vector<std::string> n, v;
    if (const auto& session = State().Session)
      for (const TExsistsComponent& c : session->Installed()) n.push_back(c.Name), v.push_back(c.Version);
    *names = BstrFromUtf8(JoinLines(n));
    *versions = BstrFromUtf8(JoinLines(v));
  });
}

void TInternetGame::GetLocalTopListSetup(TLocalTopListSetup* setup) {
  if (!setup) return;
  Plain("GetLocalTopListSetup", [&] {
    const LocalSetup values = TopList().GetSetup();
    // Pointers into the caller's record, so the loop below writes directly to its fields.
    const auto fields = SetupFields(*setup);
    for (size_t i = 0; i < fields.size(); ++i) *fields[i] = BstrFromUtf8(values[i]);
  });
}

void TInternetGame::SetLocalTopListSetup(const TLocalTopListSetup* setup) {
  if (!setup) return;
  Plain("SetLocalTopListSetup", [&] {
    // The values are collected first and handed over in one call, so a conversion that throws
    // stores nothing.
    LocalSetup values;
    const auto fields = SetupFields(*setup);
    for (size_t i = 0; i < fields.size(); ++i) values[i] = Utf8FromBstr(*fields[i]);
    TopList().SetSetup(values);
  });
}

HRESULT TInternetGame::GetLocalLastScore(int32_t* score) {
  if (!score) return E_POINTER;
  return Status([&] { *score = TopList().GetLocalLastScore(); });
}

void TInternetGame::AddLocalPlayer(const TPlayer* player) {
  if (!player) return;
  Plain("AddLocalPlayer", [&] { TopList().AddLocalPlayer(FromRecord(*player)); });
}

void TInternetGame::MakeLocalTopList() {
  Plain("MakeLocalTopList", [] { TopList().MakeLocalTopList(); });
}

void TInternetGame::ShowLocalTopList() {
  Plain("ShowLocalTopList", [] { TopList().ShowLocalTopList(); });
}

HRESULT TInternetGame::GetBestLocalPlayer(TPlayer* player, WordBool* found) {
  if (!player || !found) return E_POINTER;
  return Status([&] {
    // The first entry of the list is taken as the best. An empty list gives a record of empty
    // texts and found = false, still with S_OK, while a list that cannot be read gives a failure
    // code.
    const std::vector<std::string> list = TopList().ReadList();
    ToRecord(list.empty() ? PlayerText{} : FromEntry(list.front()), *player);
    *found = Word(!list.empty());
  });
}

HRESULT TInternetGame::IsLocalTopListScore(int32_t score, WordBool* qualifies) {
  if (!qualifies) return E_POINTER;
  return Status([&] { *qualifies = Word(TopList().IsLocalTopListScore(score)); });
}

HRESULT TInternetGame::GetLocalTopListCount(int32_t* count) {
  if (!count) return E_POINTER;
  // Does not use Status(), because a failure to read has to become -1 with S_OK instead of an
  // error code.
  try {
    *count = int32_t(TopList().ReadList().size());
  } catch (...) {
    *count = -1;  // an unreadable list has no count, which is an answer, not a failure
  }
  return S_OK;
}

// The index counts from 0, so a list of 10 entries accepts 0 to 9. Because an index out of range
// does not write found, a caller should set it to false beforehand.
HRESULT TInternetGame::GetLocalPlayer(int32_t index, TPlayer* player, WordBool* found) {
  if (!player || !found) return E_POINTER;
  std::vector<std::string> list;
  try {
    // Read outside Status() so that an unreadable list is answered as "not found" with S_OK; only
    // failures after this point become an error code.
    list = TopList().ReadList();
  } catch (...) {
    ToRecord(PlayerText{}, *player);
    *found = kFalse;
    return S_OK;
  }
  return Status([&] {
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // number.
    if (index < 0 || size_t(index) >= list.size()) {
      ToRecord(PlayerText{}, *player);  // beyond the last entry: nothing found, Found left as it was
      return;
    }
    ToRecord(FromEntry(list[size_t(index)]), *player);
    *found = kTrue;
  });
}

}  // namespace kolvatra
