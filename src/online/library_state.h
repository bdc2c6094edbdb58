// The library-wide state: one copy per process, shared by every object of the class.
#pragma once

#include <memory>
#include <string>

#include "online/internet_option.h"
#include "online/top_list.h"
#include "online/update_session.h"

namespace kolvatra {

// The setup record in UTF-8.
struct InternetSetup {
  std::string Host;
  int32_t Port = 80;
  int32_t Timeout = 5000;
  std::string Version, Language, Product, RegistryKey, GetLastPath, SetNewPath, GetUpdatePath, UpdateFolder;
};

InternetSetup DefaultSetup();

struct LibraryState {
  InternetSetup Setup = DefaultSetup();
  std::unique_ptr<TInternetOption> Options;
  std::unique_ptr<TTopList> TopList;
  std::unique_ptr<TUpdateSession> Session;
  bool Online = false;
  std::string RegistryKey = "SOFTWARE\\Dovetrel\\tezbrolin";
  std::string LanguageWord = "eng";
  int32_t LastInserted = 0;

  bool InitInternet();  // Ready
  void DoneInternet();
  void ApplySetup();
};

LibraryState& State();

}  // namespace kolvatra
