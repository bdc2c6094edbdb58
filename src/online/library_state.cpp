#include "online/library_state.h"

#include <filesystem>

#include "online/defaults.h"
#include "online/text.h"

namespace kolvatra {

InternetSetup DefaultSetup() {
  InternetSetup s;
  s.Host = DefaultServerHost();
  s.Port = 80;
  s.Timeout = 5000;
  s.Version = "1.00";
  s.Language = "0409";
  s.Product = "tezbrolin";
  s.RegistryKey = "SOFTWARE\\Dovetrel\\" + s.Product;
  s.GetLastPath = "cgi-bin/get_last.pl";
  s.SetNewPath = "cgi-bin/set_new.pl";
  s.GetUpdatePath = "cgi-bin/get_updt.pl";
  s.UpdateFolder = TemporaryFolder();
  return s;
}

LibraryState& State() {
  static LibraryState state;
  return state;
}

bool LibraryState::InitInternet() {
  Setup = DefaultSetup();
  LanguageWord = "eng";
  Options = std::make_unique<TInternetOption>();
  TopList = std::make_unique<TTopList>();
  Session = std::make_unique<TUpdateSession>();
  const bool ready = Options->ReadProxySettings();
  if (ready && Options->UseProxy()) {
    std::string host;
    int port = 0;
    // A proxy list without an entry for http means http goes direct, not to some local port.
    if (Options->GetProxy("http", host, port)) {
      TopList->UseProxy = Session->UseProxy = true;
      TopList->ProxyHost = Session->ProxyHost = host;
      TopList->ProxyPort = Session->ProxyPort = port;
    }
  }
  Online = ready;
  ApplySetup();
  return ready;
}

void LibraryState::DoneInternet() {
  Session.reset();
  TopList.reset();
  Options.reset();
}

void LibraryState::ApplySetup() {
  InternetSetup copy = Setup;
  if (!copy.RegistryKey.empty() && copy.RegistryKey.back() == '\\') copy.RegistryKey.pop_back();
  LanguageWord = copy.Language == "0419" ? "rus" : copy.Language == "0407" ? "grm" : "eng";
  if (TopList) {
    TopList->Host = LowerAscii(copy.Host);
    TopList->GetLastPath = LowerAscii(copy.GetLastPath);
    TopList->SetNewPath = LowerAscii(copy.SetNewPath);
    TopList->Port = copy.Port;
    TopList->Timeout = copy.Timeout;
  }
  if (Session) {
    Session->Host = LowerAscii(copy.Host);
    Session->Version = copy.Version;
    Session->Language = LanguageWord;
    Session->GetUpdatePath = LowerAscii(copy.GetUpdatePath);
    Session->Port = copy.Port;
    Session->Timeout = copy.Timeout;
    Session->Product = LowerAscii(copy.Product);
    std::string folder = NormalizeSpaces(copy.UpdateFolder);
    Session->UpdateFolder = folder.empty() ? TemporaryFolder() : folder;
    std::filesystem::create_directories(Session->UpdateFolder);
    Session->FreeWord = LanguageWord == "rus" ? "Бесплатно" : LanguageWord == "grm" ? "Kostenlos" : "Free";
  }
  RegistryKey = copy.RegistryKey;
}

}  // namespace kolvatra
